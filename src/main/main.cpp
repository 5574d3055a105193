#include "main/main.h"

#include <cstdio>

#include <wx/html/helpctrl.h>
#include <wx/log.h>

#include "mainframe/mainframe.h"

wxIMPLEMENT_APP(MyApp);

bool MyApp::OnInit()
{
    main_frame = new CMainFrame("Kavoru", wxPoint(50, 50), wxSize(500, 500));
    if (!main_frame->GetHelp()->Initialize("HELP"))
    {
        static const char message[] = "Cannot initialize the help system, aborting.";
        // The error box tells a desktop user; standard error tells a terminal.
        std::fprintf(stderr, "%s\n", message);
        wxLogError(message);
        main_frame->Destroy();
        return false;
    }
    main_frame->CreateMyToolbar();
    main_frame->CreateMyDialogs();
    main_frame->Show(true);
    return true;
}
