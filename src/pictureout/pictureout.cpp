#include "pictureout/pictureout.h"

#include <cerrno>
#include <iterator>
#include <string>

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include <cairo.h>

#include "drawingfile/drawingfile.h"
#include "export/imagefile.h"
#include "export/render.h"
#include "filemessages/filemessages.h"
#include "mainframe/mainframe.h"
#include "platform/filesystempath.h"
#include "platform/french.h"
#include "safefile/safefile.h"

namespace
{
// The chooser's types, in its order.
struct PictureType
{
    exportimage::Format format;
    const char* extension;
    const char* filter; // UTF-8
};
const PictureType kTypes[] = {
    {exportimage::Format::Png, "png", "Image PNG (*.png)|*.png"},
    {exportimage::Format::Svg, "svg", "Image SVG (*.svg)|*.svg"},
    {exportimage::Format::Pdf, "pdf", "Document PDF (*.pdf)|*.pdf"},
};
constexpr int kTypeCount = static_cast<int>(std::size(kTypes));

wxString Wildcard()
{
    wxString wildcard;
    for (const PictureType& type : kTypes)
        wildcard += (wildcard.empty() ? "" : "|") + wxString::FromUTF8(type.filter);
    return wildcard;
}

// The index of the type that a path's extension names, or -1.
int TypeOfPath(const wxString& path)
{
    exportimage::Format format;
    if (!exportimage::FormatFromPath(path.utf8_string(), format))
        return -1;
    for (int i = 0; i < kTypeCount; ++i)
    {
        if (kTypes[i].format == format)
            return i;
    }
    return -1;
}

// Cairo could not make the picture: as kavoru-export says it, lack of
// memory in the words of any lack of memory, anything else in Cairo's.
std::string PictureNotMade(const std::string& path, int status)
{
    if (status == CAIRO_STATUS_NO_MEMORY)
        return filemessages::SaveRefusal(path, {safefile::Problem::Other, ENOMEM});
    return filemessages::SaveRefusal(path, safefile::Problem::NoProblem) + ' ' +
           filemessages::PictureLibraryFailed(status, exportimage::CairoSaid(status));
}
} // namespace

exportimage::View PictureView(const drawing::Drawing& drawing)
{
    return exportimage::GrownView(drawing, exportimage::kCanvasWidth, exportimage::kCanvasHeight);
}

PictureOut::~PictureOut()
{
    // A copy outlives the program where the desktop's clipboard manager takes it.
    if (copied)
        wxTheClipboard->Flush();
}

wxString PictureOut::StartFolder() const
{
    if (!last_folder.empty())
        return last_folder;
    const std::string& drawing = frame.GetDrawingPath();
    if (!drawing.empty())
    {
        wxFileName name(wxString(drawing.c_str(), *wxConvFileName));
        name.MakeAbsolute();
        if (wxDirExists(name.GetPath()))
            return name.GetPath();
    }
    return wxGetCwd();
}

wxString PictureOut::PictureStem() const
{
    const std::string& drawing = frame.GetDrawingPath();
    if (drawing.empty())
        return "dessin";
    return wxFileName(wxString::FromUTF8(drawingfile::TextAsUtf8(drawing))).GetName();
}

bool PictureOut::ChoosePicture(wxString& path, int& type)
{
    LoadToolkitFrench();
    // As the drawing's choosers: a new one for each showing, the last one
    // kept until then, since GTK's chooser may still be reading its folder
    // once it is closed.
    if (chooser)
        chooser->Destroy();
    chooser = new wxFileDialog(&frame, "Exporter une image", StartFolder(),
                               PictureStem() + "." + kTypes[last_type].extension, Wildcard(),
                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    chooser->SetFilterIndex(last_type);
    if (chooser->ShowModal() != wxID_OK)
        return false;
    path = chooser->GetPath();
    type = TypeOfPath(path);
    if (type < 0)
    {
        // The type chosen decides, and the name gets its extension; the
        // chooser asked about the name as typed, not about this one.
        type = chooser->GetFilterIndex();
        if (type < 0 || type >= kTypeCount)
            type = 0;
        path += wxString(".") + kTypes[type].extension;
        if (!frame.ConfirmReplace(path, "Exporter une image"))
            return false;
    }
    last_type = type;
    last_folder = wxFileName(path).GetPath();
    return true;
}

void PictureOut::Export()
{
    frame.UnDraw();
    wxString path;
    int type = 0;
    if (!ChoosePicture(path, type))
        return;
    const drawing::Drawing drawing = frame.GetDrawing();
    std::string bytes;
    if (const int status = exportimage::EncodePicture(kTypes[type].format, drawing, PictureView(drawing), bytes);
        status != 0)
    {
        frame.ShowFileError(wxString::FromUTF8(PictureNotMade(path.utf8_string(), status)));
        return;
    }
    const safefile::Result written = safefile::Replace(FileSystemPath(path), bytes, frame.GetDrawingFileId());
    if (!written)
        frame.ShowFileError(wxString::FromUTF8(filemessages::SaveRefusal(path.utf8_string(), written)));
    frame.TellLeftBackups(FileSystemPath(path), path);
}
