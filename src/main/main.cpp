#include "main/main.h"

#include <cstdio>

#include <wx/html/helpctrl.h>
#include <wx/init.h>
#include <wx/log.h>

#include "main/commandline.h"
#include "main/datafolder.h"
#include "main/french.h"
#include "mainframe/mainframe.h"

// The command line is read before the toolkit starts, since GTK needs a
// display: --help and --version must work without one.
wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    // The application object comes first: the toolkit finds its catalogs
    // through it. GTK itself only starts in wxEntry.
    auto* app = new MyApp;
    wxApp::SetInstance(app);
    UseFrench();
    const CommandLine command = ParseCommandLine(argc, argv);
    if (!command.start)
    {
        wxApp::SetInstance(nullptr);
        delete app;
        return command.status;
    }
    app->SetDrawingAtStart(command.drawing);
    return wxEntry(argc, argv);
}

bool MyApp::OnInit()
{
    main_frame = new CMainFrame("Kavoru", wxPoint(50, 50), wxSize(500, 500));
    if (!LoadHelpBook(*main_frame->GetHelp()))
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
    if (!drawing_at_start.empty())
        main_frame->CallAfter(&CMainFrame::OpenDrawingAtStart, drawing_at_start);
    return true;
}
