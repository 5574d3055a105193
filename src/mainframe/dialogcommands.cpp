#include "mainframe/mainframe.h"

// The dialogs are not built yet: their commands only stop drawing.

void CMainFrame::CreateDialogs() {}

void CMainFrame::OnTrait(wxCommandEvent&) { UnDraw(); }
void CMainFrame::OnColor(wxCommandEvent&) { UnDraw(); }
void CMainFrame::OnBgColor(wxCommandEvent&) { UnDraw(); }
void CMainFrame::OnManage(wxCommandEvent&) { UnDraw(); }
void CMainFrame::OnVersion(wxCommandEvent&) { UnDraw(); }
void CMainFrame::ShowTriProp(int) {}
