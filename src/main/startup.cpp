#include "main/startup.h"

#include <wx/app.h>
#include <wx/html/helpctrl.h>

#include "main/datafolder.h"
#include "main/desktopidentity.h"
#include "main/french.h"
#include "mainframe/mainframe.h"

void PrepareToolkit(wxApp* app)
{
    wxApp::SetInstance(app);
    UseFrench();
    NameTheProgram();
}

CMainFrame* StartKavoru(const StartOptions& options, wxString& error)
{
    auto* frame = new CMainFrame("Kavoru", wxPoint(50, 50), wxSize(500, 500));
    const wxString dataFolder = LoadHelpBook(*frame->GetHelp());
    if (dataFolder.empty())
    {
        error = "Cannot initialize the help system, aborting.";
        frame->Destroy();
        return nullptr;
    }
    frame->SetDataFolder(dataFolder);
    frame->CreateMyToolbar();
    // Looking the icon up in the desktop's icon theme takes longer than
    // drawing the window; the window manager shows it as soon as it is set.
    frame->AfterFirstFrame(SetWindowIcon);
    switch (options.dialogs)
    {
    case DialogBuild::AfterFirstFrame:
        // Nothing in the dialogs or the context menus can be reached before
        // the window's first frame, and GTK takes a while to build them: they
        // come just after that frame, or sooner if a command needs them.
        frame->AfterFirstFrame([frame] { frame->CreateMyDialogs(); });
        break;
    case DialogBuild::Now:
        frame->CreateMyDialogs();
        break;
    case DialogBuild::OnFirstUse:
        break;
    }
    if (options.show)
        frame->Show(true);
    if (!options.drawing.empty())
        frame->CallAfter(&CMainFrame::OpenDrawingAtStart, options.drawing);
    return frame;
}
