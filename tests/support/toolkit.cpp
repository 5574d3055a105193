/*
 * Brings wxWidgets up on the X display with an application object that opens no window, and takes
 * it down again; StopToolkit relies on StartToolkit having succeeded.
 */
#include "toolkit.h"

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "startup/startup.h"

namespace
{
// The program's own application object builds its window in OnInit; here
// the caller builds it.
class BareApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

bool StartToolkit(int& argc, char** argv, const char* hint)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::fprintf(stderr, "No X display (DISPLAY is not set): %s\n", hint);
        return false;
    }
    PrepareToolkit(new BareApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "The toolkit could not start on display %s.\n", display);
        return false;
    }
    // SetActiveTarget hands back the previous target, which is the caller's to delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

void StopToolkit()
{
    // OnExit goes first, since wxEntryCleanup destroys the application object.
    wxTheApp->OnExit();
    wxEntryCleanup();
}
