#include "startup/startup.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/log.h>

#include "drafts/drafts.h"
#include "drawingfile/drawingfile.h"
#include "platform/datafolder.h"
#include "platform/desktopidentity.h"
#include "platform/french.h"
#include "mainframe/keptdrawing.h"
#include "mainframe/mainframe.h"

namespace
{
bool start_ended = false;
} // namespace

void PrepareToolkit(wxApp* app)
{
    wxApp::SetInstance(app);
    UseFrench();
    NameTheProgram();
}

CMainFrame* StartKavoru(const StartOptions& options, wxString& error)
{
    const wxString dataFolder = FindHelpBook();
    if (dataFolder.empty())
    {
        error = kNoHelpBook;
        return nullptr;
    }
    auto* frame = new CMainFrame("Kavoru", wxPoint(50, 50), wxSize(500, 500));
    frame->SetDataFolder(dataFolder);
    // A book that is there but cannot be read is found only when it is read,
    // once the window is up: the start ends then.
    frame->OnHelpBookUnreadable([frame] { EndStart(*frame, kNoHelpBook); });
    frame->CreateMyToolbar();
    if (options.keepDrawing)
        frame->GetKeptDrawing().Start(drafts::StateFolder());
    wxString refusal;
    if (!options.drawing.empty())
        refusal = frame->OpenDrawingAtStart(options.drawing);
    if (options.keepDrawing)
    {
        if (options.drawing.empty())
            frame->GetKeptDrawing().BringBack();
        else
            frame->GetKeptDrawing().TellOfWaiting();
    }
    // In this order: the toolkit's texts are French before anything shows
    // them, and Ctrl-H, or any command, that comes first does its part itself.
    frame->AfterFirstFrame(LoadToolkitFrench);
    frame->AfterFirstFrame([frame] { frame->LoadHelpBookOnce(); });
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
    if (!refusal.empty())
        frame->AfterFirstFrame([frame, refusal] { frame->ShowFileError(refusal); });
    else if (!options.drawing.empty())
    {
        // Looked for once the window shows, which it does not wait for.
        const std::string path = options.drawing;
        frame->AfterFirstFrame([frame, path] {
            frame->TellLeftBackups(path, wxString::FromUTF8(drawingfile::TextAsUtf8(path)));
        });
    }
    if (options.show)
        frame->Show(true);
    return frame;
}

void ReportStartError(const wxString& error)
{
    std::fprintf(stderr, "%s\n", error.utf8_str().data());
    LoadToolkitFrench();
    wxLogError("%s", error);
}

void EndStart(CMainFrame& frame, const wxString& error)
{
    start_ended = true;
    // The box comes before the window goes.
    ReportStartError(error);
    wxLog::FlushActive();
    frame.Destroy();
}

bool StartEnded()
{
    return start_ended;
}
