#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "drawingfile/drawingfile.h"
#include "mainframe/mainframe.h"

namespace
{
drawingfile::Rgb ToRgb(const wxColour& colour)
{
    return {colour.Red(), colour.Green(), colour.Blue()};
}

drawingfile::TriangleData ToData(const Triangle& triangle)
{
    drawingfile::TriangleData data;
    data.name = triangle.GetNom().utf8_string();
    for (int corner = 1; corner <= 3; ++corner)
    {
        const wxPoint p = triangle.GetPoint(corner);
        data.corners[corner - 1] = {p.x, p.y};
    }
    data.colour = ToRgb(triangle.GetColor());
    data.thickness = triangle.GetThickness();
    return data;
}

std::unique_ptr<Triangle> ToTriangle(const drawingfile::TriangleData& data)
{
    auto triangle = std::make_unique<Triangle>();
    triangle->SetNom(data.name.c_str());
    for (int corner = 1; corner <= 3; ++corner)
        triangle->SetPoint(corner, data.corners[corner - 1].x, data.corners[corner - 1].y);
    triangle->SetColor(data.colour.red, data.colour.green, data.colour.blue);
    triangle->SetThickness(data.thickness);
    return triangle;
}

std::string FileSystemPath(const wxString& path)
{
    return std::string(path.fn_str());
}
} // namespace

// Each dialog is kept once made, so that it opens again in the folder and
// with the name of its own last accepted use.
wxFileDialog* CMainFrame::GetDlgOpen()
{
    if (!dlg_open)
        dlg_open = new wxFileDialog(this, "Choisir un fichier", "", "", "*.tri", wxFD_OPEN);
    return dlg_open;
}

wxFileDialog* CMainFrame::GetDlgSave()
{
    if (!dlg_save)
        dlg_save = new wxFileDialog(this, "Enregister un fichier", "", "", "*.tri",
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dlg_save;
}

void CMainFrame::ShowFileError(const wxString& text)
{
    wxMessageDialog message(this, text, "Erreur", wxOK | wxICON_ERROR | wxCENTRE);
    message.ShowModal();
}

void CMainFrame::OnNew(wxCommandEvent&)
{
    UnDraw();
    // The records leave the scene: nothing refers to them any more.
    for (auto& slot : triangles)
        slot.reset();
    num_tri = 0;
    MiseAJour();
    Actualiser();
}

void CMainFrame::OnOpen(wxCommandEvent&)
{
    UnDraw();
    wxFileDialog* dialog = GetDlgOpen();
    if (dialog->ShowModal() != wxID_OK)
        return;
    OpenDrawing(dialog->GetPath());
}

void CMainFrame::OpenDrawing(const wxString& path)
{
    drawingfile::Drawing drawing;
    switch (drawingfile::Load(FileSystemPath(path), drawing))
    {
    case drawingfile::LoadResult::CannotOpen:
        ShowFileError("Le fichier " + path + " est introuvable.");
        return;
    case drawingfile::LoadResult::Malformed:
        ShowFileError("Le fichier " + path + " n'est pas un dessin valide.");
        return;
    case drawingfile::LoadResult::Ok:
        break;
    }
    SetDrawing(drawing);
    MiseAJour();
    Actualiser();
}

void CMainFrame::OpenDrawingAtStart(const wxString& path)
{
    UnDraw();
    OpenDrawing(path);
    const wxString folder = wxPathOnly(path);
    if (wxDirExists(folder))
        GetDlgOpen()->SetDirectory(folder);
}

void CMainFrame::OnSave(wxCommandEvent&)
{
    UnDraw();
    wxFileDialog* dialog = GetDlgSave();
    if (dialog->ShowModal() != wxID_OK)
        return;
    const wxString path = dialog->GetPath();
    if (!drawingfile::Save(FileSystemPath(path), GetDrawing()))
        ShowFileError("Le fichier " + path + " n'est pas enregistrable.");
}

drawingfile::Drawing CMainFrame::GetDrawing() const
{
    drawingfile::Drawing drawing;
    drawing.background = ToRgb(bg_color);
    for (int i = 0; i < num_tri; ++i)
        drawing.triangles.push_back(ToData(*triangles[i]));
    return drawing;
}

// Replaces the count, the background and the first slots; the slots above
// the new count keep what they held.
void CMainFrame::SetDrawing(const drawingfile::Drawing& drawing)
{
    num_tri = static_cast<int>(drawing.triangles.size());
    SetBgColor(drawing.background.red, drawing.background.green, drawing.background.blue);
    for (int i = 0; i < num_tri; ++i)
        triangles[i] = ToTriangle(drawing.triangles[i]);
}
