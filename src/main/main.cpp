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
    // Nothing in the dialogs or the context menus can be reached before the
    // window's first frame, and GTK takes a while to build them: they come
    // just after that frame, or sooner if a command needs them.
    main_frame->CreateMyDialogsAfterFirstFrame();
    main_frame->Show(true);
    return true;
}
