#include <wx/menu.h>

#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

void CMainFrame::CreateContextMenus()
{
    auto* file = new wxMenu;
    file->Append(ID_OPEN, "Ouvrir");
    file->Append(ID_SAVE, "Enregistrer");

    auto* manage = new wxMenu;
    manage->Append(ID_MANAGE, "Gestion des triangles");
    manage->Append(ID_BGCOLOR, "Couleur du fond");

    auto* current = new wxMenu;
    current->Append(ID_TRAIT, "Epaisseur courante");
    current->Append(ID_COLOR, "Couleur courante");

    menu_fond = std::make_unique<wxMenu>();
    menu_fond->Append(ID_POPUP_FILE, "Fichier", file);
    menu_fond->Append(ID_POPUP_MANAGE, "Gestion", manage);
    menu_fond->Append(ID_POPUP_CURRENT, "Valeurs courantes", current);
    // Then kept in step by MiseAJour; the scene may already hold triangles
    // when the menus are built after start-up.
    menu_fond->Enable(ID_MANAGE, num_tri > 0);

    menu_tri = std::make_unique<wxMenu>();
    menu_tri->Append(ID_TRI_PROP, wxString::FromUTF8("Propriétés"));
    menu_tri->Append(ID_TRI_UP, "Reculer");
    menu_tri->Append(ID_TRI_DOWN, "Avancer");
    menu_tri->Append(ID_TRI_SUPPR, "Supprimer");
}

void CMainFrame::PopupMenu(wxMouseEvent& event)
{
    PopupMenuAt(event.GetPosition());
}

void CMainFrame::PopupMenuAt(const wxPoint& pixel)
{
    UnDraw();
    CreateMyDialogs();

    const wxPoint scene = canvas->ToScene(pixel);
    sel_tri = IsOnTriangle(scene.x, scene.y);

    // The frame places its popups in its own client coordinates, whose origin
    // need not be the canvas's (a toolbar may sit inside the client area):
    // translate so that the menu opens right at the pixel.
    const wxPoint where = ScreenToClient(canvas->ClientToScreen(pixel));
    if (sel_tri == -1)
    {
        wxFrame::PopupMenu(menu_fond.get(), where);
        return;
    }
    menu_tri->Enable(ID_TRI_UP, true);
    menu_tri->Enable(ID_TRI_DOWN, true);
    if (sel_tri == 0)
        menu_tri->Enable(ID_TRI_UP, false);
    if (sel_tri == num_tri - 1)
        menu_tri->Enable(ID_TRI_DOWN, false);
    wxFrame::PopupMenu(menu_tri.get(), where);
}

void CMainFrame::OnTriProp(wxCommandEvent&)
{
    ShowTriProp(sel_tri);
}

void CMainFrame::OnTriUp(wxCommandEvent&)
{
    UpTriangle(sel_tri);
    Actualiser();
}

void CMainFrame::OnTriDown(wxCommandEvent&)
{
    DownTriangle(sel_tri);
    Actualiser();
}

void CMainFrame::OnTriSuppr(wxCommandEvent&)
{
    SupprTri(sel_tri);
}
