#pragma once

#include <wx/dnd.h>

class CMainFrame;

// Files dropped on the main window from the file manager.
class DrawingDropTarget : public wxFileDropTarget
{
public:
    explicit DrawingDropTarget(CMainFrame& frame) : frame_(frame) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    CMainFrame& frame_;
};
