#pragma once

#include <wx/app.h>

class CMainFrame;

class MyApp : public wxApp
{
public:
    bool OnInit() override;

private:
    CMainFrame* main_frame = nullptr;
};

wxDECLARE_APP(MyApp);
