#pragma once

#include <string>

#include <wx/app.h>

class CMainFrame;

class MyApp : public wxApp
{
public:
    bool OnInit() override;
    int OnRun() override;
    // The drawing named on the command line, shown in the window's first frame.
    void SetDrawingAtStart(const std::string& path) { drawing_at_start = path; }

private:
    CMainFrame* main_frame = nullptr;
    std::string drawing_at_start;
};

wxDECLARE_APP(MyApp);
