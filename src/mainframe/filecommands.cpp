#include "mainframe/mainframe.h"

// The file commands are not built yet: they only stop drawing.

void CMainFrame::CreateFileDialogs() {}

void CMainFrame::OnNew(wxCommandEvent&) { UnDraw(); }
void CMainFrame::OnOpen(wxCommandEvent&) { UnDraw(); }
void CMainFrame::OnSave(wxCommandEvent&) { UnDraw(); }
