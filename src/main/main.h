#pragma once

#include <string>

#include <wx/app.h>

class CMainFrame;

class MyApp : public wxApp
{
public:
    bool OnInit() override;
    // The drawing named on the command line, opened once the window is up.
    void SetDrawingAtStart(const std::string& path) { drawing_at_start = path; }

private:
    CMainFrame* main_frame = nullptr;
    std::string drawing_at_start;
};

wxDECLARE_APP(MyApp);
