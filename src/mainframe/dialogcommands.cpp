/*
 * Runs the main window's modal dialogs, from loading their controls to applying the answer. The
 * dialogs are kept and shown again, so the handlers that edit a value load it before ShowModal;
 * otherwise the controls would still hold what the last use left. Values are written back only
 * when the dialog is accepted. One colour dialog serves both the current colour and the
 * background, which makes that loading essential.
 */
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "dialogs/couleurdialog.h"
#include "dialogs/epaisseurdialog.h"
#include "dialogs/trianglesdialog.h"
#include "dialogs/tripropdialog.h"
#include "dialogs/thickness.h"
#include "dialogs/versiondialog.h"
#include "mainframe/mainframe.h"

namespace
{
void LoadColour(const wxColour& colour, wxSlider& red, wxSlider& green, wxSlider& blue)
{
    red.SetValue(colour.Red());
    green.SetValue(colour.Green());
    blue.SetValue(colour.Blue());
}
} // namespace

// Each dialog is a child of the frame, which destroys it along with its other children, so nothing
// here deletes these pointers.
void CMainFrame::CreateDialogs()
{
    dlg_version = new VersionDialog(this, -1, "Version");
    dlg_epaisseur = new EpaisseurDialog(this, -1, "Epaisseur");
    dlg_couleur = new CouleurDialog(this, -1, "Couleur");
    dlg_triangles = new TrianglesDialog(this, -1, "Gestion des triangles");
    dlg_triprop = new TriPropDialog(this, -1, wxString::FromUTF8("Propriétés du triangle"));
}

void CMainFrame::OnTrait(wxCommandEvent&)
{
    UnDraw();
    // Must come before the first use of a dialog pointer, since the dialogs may not have been
    // built yet at start-up.
    CreateMyDialogs();
    dlg_epaisseur->GetItemSlider()->SetValue(cur_trait);
    // OK returns the slider's position; the close box and Escape return
    // wxID_CANCEL, which lies outside the range.
    const int result = dlg_epaisseur->ShowModal();
    if (result >= kMinThickness && result <= kMaxThickness)
        SetCurTrait(result);
}

void CMainFrame::OnColor(wxCommandEvent&)
{
    UnDraw();
    CreateMyDialogs();
    LoadColour(cur_color, *dlg_couleur->GetItemRouge(), *dlg_couleur->GetItemVert(),
               *dlg_couleur->GetItemBleu());
    if (dlg_couleur->ShowModal() != wxID_OK)
        return;
    SetCurColor(dlg_couleur->GetItemRouge()->GetValue(), dlg_couleur->GetItemVert()->GetValue(),
                dlg_couleur->GetItemBleu()->GetValue());
}

void CMainFrame::OnBgColor(wxCommandEvent&)
{
    UnDraw();
    CreateMyDialogs();
    LoadColour(bg_color, *dlg_couleur->GetItemRouge(), *dlg_couleur->GetItemVert(),
               *dlg_couleur->GetItemBleu());
    if (dlg_couleur->ShowModal() == wxID_OK)
    {
        SetBgColor(dlg_couleur->GetItemRouge()->GetValue(), dlg_couleur->GetItemVert()->GetValue(),
                   dlg_couleur->GetItemBleu()->GetValue());
        // Comes after SetBgColor, so that the drawing already has its new background, and only on
        // OK: a cancel is not a change.
        DrawingChanged();
    }
    Actualiser();
}

// The index must be that of an existing triangle. OnTriProp passes sel_tri, which qualifies
// because the triangle menu opens only when the click gave something other than -1.
void CMainFrame::ShowTriProp(int index)
{
    UnDraw();
    CreateMyDialogs();
    Triangle& triangle = *triangles[index];
    dlg_triprop->GetItemSpin()->SetValue(triangle.GetThickness());
    LoadColour(triangle.GetColor(), *dlg_triprop->GetItemRouge(), *dlg_triprop->GetItemVert(),
               *dlg_triprop->GetItemBleu());
    dlg_triprop->GetItemNom()->SetValue(triangle.GetNom());

    if (dlg_triprop->ShowModal() == wxID_OK)
    {
        triangle.SetThickness(dlg_triprop->GetItemSpin()->GetValue());
        triangle.SetColor(dlg_triprop->GetItemRouge()->GetValue(),
                          dlg_triprop->GetItemVert()->GetValue(),
                          dlg_triprop->GetItemBleu()->GetValue());
        // An empty name would be saved as an empty line, which the reader
        // skips, shifting the rest of the file: keep the previous name.
        const wxString name = dlg_triprop->GetItemNom()->GetValue();
        if (!name.empty())
            triangle.SetNom(name);
        DrawingChanged();
    }
    Actualiser();
}

void CMainFrame::OnManage(wxCommandEvent&)
{
    UnDraw();
    CreateMyDialogs();
    dlg_triangles->Initialiser();
    // The result is not read, so the refresh below follows however the dialog was closed.
    dlg_triangles->ShowModal();
    Actualiser();
}

void CMainFrame::OnVersion(wxCommandEvent&)
{
    UnDraw();
    CreateMyDialogs();
    dlg_version->ShowModal();
}
