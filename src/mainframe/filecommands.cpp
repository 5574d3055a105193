#include <sys/stat.h>

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>

#include "drawingfile/drawingfile.h"
#include "filemessages/filemessages.h"
#include "safefile/leftovers.h"
#include "platform/filesystempath.h"
#include "platform/french.h"
#include "platform/recentfiles.h"
#include "mainframe/keptdrawing.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
// A name typed with no extension gets the filter's, as the toolkit's save
// dialogs do on other systems, so that the open chooser lists the file; a
// name with another extension is kept as typed.
wxString WithDrawingExtension(const wxString& path)
{
    const wxFileName name(path);
    if (name.HasExt() || name.GetName().empty())
        return path;
    return path + ".tri";
}

// A name the open chooser's filter shows: GTK's chooser, asked to select a
// file that its filter hides, drops the filter and lists every file.
bool ShownByFilter(const wxString& name)
{
    return name.EndsWith(".tri");
}
} // namespace

// Each dialog opens in the folder, and with the file name, of its own last
// accepted use; before any, in the working directory with no name.
wxFileDialog* CMainFrame::MakeFileDialog(bool save)
{
    LoadToolkitFrench();
    FileChoice& choice = save ? save_choice : open_choice;
    if (choice.folder.empty())
        choice.folder = wxGetCwd();
    if (save)
        return new wxFileDialog(this, "Enregistrer un fichier", choice.folder, choice.name, "*.tri",
                                wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return new wxFileDialog(this, "Choisir un fichier", choice.folder,
                            ShownByFilter(choice.name) ? choice.name : wxString(), "*.tri", wxFD_OPEN);
}

// GTK's chooser does not keep its place once hidden: it comes back in its
// start-up place (the recent files, or the working directory), and while
// hidden it goes on listing a folder as it was when it last read it, so that
// a file made since cannot be chosen in it. Each showing therefore gets a new
// chooser, made from the last accepted choice. Gives the path chosen, or
// false when the dialog is cancelled.
bool CMainFrame::ChooseFile(bool save, wxString& path)
{
    wxFileDialog*& dialog = save ? dlg_save : dlg_open;
    if (dialog)
        dialog->Destroy();
    dialog = MakeFileDialog(save);
    if (dialog->ShowModal() != wxID_OK)
        return false;
    path = dialog->GetPath();
    const wxFileName chosen(path);
    FileChoice& choice = save ? save_choice : open_choice;
    choice.folder = chosen.GetPath();
    choice.name = chosen.GetFullName();
    return true;
}

void CMainFrame::ShowFileError(const wxString& text)
{
    LoadToolkitFrench();
    wxMessageDialog message(this, text, "Erreur", wxOK | wxICON_ERROR | wxCENTRE);
    message.ShowModal();
}

void CMainFrame::TellLeftBackups(const std::string& path, const wxString& shown)
{
    std::vector<std::string> backups = safefile::LeftBackups(path);
    for (std::string& backup : backups)
        backup = drawingfile::TextAsUtf8(backup);
    const std::string notice = filemessages::LeftBackupsNotice(shown.utf8_string(), backups);
    if (notice.empty())
        return;
    LoadToolkitFrench();
    wxMessageDialog message(this, wxString::FromUTF8(notice), wxString::FromUTF8("Sauvegarde laissée"),
                            wxOK | wxICON_INFORMATION | wxCENTRE);
    message.ShowModal();
}

void CMainFrame::OnNew(wxCommandEvent&)
{
    UnDraw();
    kept->Leaving();
    // The records leave the scene: nothing refers to them any more.
    for (auto& slot : triangles)
        slot.reset();
    num_tri = 0;
    MiseAJour();
    DrawingChanged();
    // A new drawing starts at the opening view, which repaints.
    canvas->ResetView();
}

void CMainFrame::OnOpen(wxCommandEvent&)
{
    UnDraw();
    wxString path;
    if (!ChooseFile(false, path))
        return;
    OpenDrawing(path);
}

void CMainFrame::OpenDrawing(const wxString& path)
{
    LoadDrawing(FileSystemPath(path), path);
}

void CMainFrame::LoadDrawing(const std::string& path, const wxString& shown)
{
    const wxString refusal = ReadDrawing(path, shown);
    if (!refusal.empty())
        ShowFileError(refusal);
    else
        TellLeftBackups(path, shown);
}

wxString CMainFrame::ReadDrawing(const std::string& path, const wxString& shown)
{
    const std::string text = shown.utf8_string();
    drawing::Drawing drawing;
    safefile::FileId read;
    const safefile::Result loaded = drawingfile::Load(path, drawing, &read);
    if (!loaded)
        return wxString::FromUTF8(filemessages::OpenRefusal(text, loaded));
    kept->Leaving();
    drawing_path = path;
    drawing_id = read;
    SetDrawing(drawing);
    MiseAJour();
    // A drawing just read is in its file: no copy of it is kept.
    kept->Saved(GetDrawing());
    DrawingChanged();
    // An opened drawing is seen at the opening view, which repaints.
    canvas->ResetView();
    return wxString();
}

wxString CMainFrame::OpenDrawingAtStart(const std::string& path)
{
    UnDraw();
    const wxString refusal = ReadDrawing(path, wxString::FromUTF8(drawingfile::TextAsUtf8(path)));
    // The drawing the program starts with is where the way back ends.
    history.Reset(GetDrawing());
    // As if "Ouvrir" had chosen it and "Enregistrer" had last saved it: both
    // choosers start from it, so that Ctrl-S and Enter offer to replace it.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return refusal;
    const std::string folderBytes = path.substr(0, slash == 0 ? 1 : slash);
    const std::string nameBytes = path.substr(slash + 1);
    // The chooser takes its folder as a file name, any bytes; but its name
    // field is text, which a name that is not UTF-8 would not come back from.
    const wxString folder(folderBytes.c_str(), *wxConvFileName);
    if (FileSystemPath(folder) != folderBytes || !wxDirExists(folder))
        return refusal;
    const wxString name = wxString::FromUTF8(nameBytes);
    const FileChoice choice{folder, FileSystemPath(name) == nameBytes ? name : wxString()};
    open_choice = choice;
    save_choice = choice;
    return refusal;
}

bool CMainFrame::ConfirmReplace(const wxString& path, const wxString& title)
{
    if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        return true;
    LoadToolkitFrench();
    const wxString question = wxString::Format(
        wxString::FromUTF8("Un fichier nommé « %s » existe déjà. Voulez-vous le remplacer\u00a0?"),
        wxFileName(path).GetFullName());
    // "Remplacer" is the default, as in the chooser's own question: Enter
    // replaces.
    wxMessageDialog ask(this, question, title, wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
    ask.SetYesNoLabels("Remplacer", "Annuler");
    return ask.ShowModal() == wxID_YES;
}

bool CMainFrame::CompleteSavePath(wxString& path)
{
    const wxString completed = WithDrawingExtension(path);
    if (completed == path)
        return true;
    // The chooser asked about the name as typed, not about this one.
    if (!ConfirmReplace(completed, "Enregistrer un fichier"))
        return false;
    path = completed;
    save_choice.name = wxFileName(completed).GetFullName();
    return true;
}

void CMainFrame::NoteDrawingFile(const std::string& path)
{
    // The file just written, through the links that led to it.
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return;
    drawing_path = path;
    drawing_id = safefile::FileId::Of(status);
}

void CMainFrame::OnSave(wxCommandEvent&)
{
    UnDraw();
    wxString path;
    if (!ChooseFile(true, path))
        return;
    const wxString typed = path;
    if (!CompleteSavePath(path))
        return;
    const drawing::Drawing drawing = GetDrawing();
    const safefile::Result saved = drawingfile::Save(FileSystemPath(path), drawing);
    if (!saved)
    {
        ShowFileError(wxString::FromUTF8(filemessages::SaveRefusal(path.utf8_string(), saved)));
    }
    else
    {
        kept->Saved(drawing);
        NoteDrawingFile(FileSystemPath(path));
    }
    // The chooser put the name as typed on the desktop's recent files.
    if (saved && path != typed)
        RecordSavedUnder(FileSystemPath(typed), FileSystemPath(path));
    TellLeftBackups(FileSystemPath(path), path);
}
