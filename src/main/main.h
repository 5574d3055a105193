#pragma once

#include <wx/app.h>
#include <wx/string.h>

class CMainFrame;

class MyApp : public wxApp
{
public:
    bool OnInit() override;
    // The drawing named on the command line, opened once the window is up.
    void SetDrawingAtStart(const wxString& path) { drawing_at_start = path; }

private:
    CMainFrame* main_frame = nullptr;
    wxString drawing_at_start;
};

wxDECLARE_APP(MyApp);
