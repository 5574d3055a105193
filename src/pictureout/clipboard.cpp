// Ctrl-Shift-C: the drawing's picture on the clipboard.

#include <string>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "export/imagefile.h"
#include "export/render.h"
#include "mainframe/mainframe.h"
#include "pictureout/pictureout.h"

namespace
{
// The picture's bytes, offered under a MIME type of their own.
wxCustomDataObject* Offered(const char* mimeType, const std::string& bytes)
{
    auto* data = new wxCustomDataObject(wxDataFormat(mimeType));
    data->SetData(bytes.size(), bytes.data());
    return data;
}
} // namespace

bool PictureOut::Copy()
{
    const drawing::Drawing drawing = frame.GetDrawing();
    const exportimage::View view = PictureView(drawing);
    std::string png;
    std::string svg;
    if (exportimage::EncodePicture(exportimage::Format::Png, drawing, view, png) != 0 ||
        exportimage::EncodePicture(exportimage::Format::Svg, drawing, view, svg) != 0)
    {
        frame.ShowFileError(wxString::FromUTF8("Le dessin n'a pas pu être copié\u00a0: son image n'a pas pu être faite."));
        return false;
    }
    // Both at once: the program that pastes takes the one it prefers.
    auto* both = new wxDataObjectComposite;
    both->Add(Offered("image/png", png), true);
    both->Add(Offered("image/svg+xml", svg));
    const wxClipboardLocker clipboard;
    // The clipboard takes the data, whatever SetData answers.
    if (!clipboard)
        delete both;
    if (!clipboard || !wxTheClipboard->SetData(both))
    {
        frame.ShowFileError(wxString::FromUTF8("Le dessin n'a pas pu être copié\u00a0: le presse-papiers est occupé."));
        return false;
    }
    copied = true;
    return true;
}
