#include "mainframe/mainframe.h"

// The context menus are not built yet: a right click only stops drawing.

void CMainFrame::CreateContextMenus() {}

void CMainFrame::PopupMenu(wxMouseEvent&)
{
    UnDraw();
}

void CMainFrame::OnTriProp(wxCommandEvent&) {}
void CMainFrame::OnTriUp(wxCommandEvent&) {}
void CMainFrame::OnTriDown(wxCommandEvent&) {}
void CMainFrame::OnTriSuppr(wxCommandEvent&) {}
