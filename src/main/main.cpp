#include "main/main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "main/commandline.h"
#include "startup/startup.h"
#include "mainframe/mainframe.h"

// The command line is read before the toolkit starts, since GTK needs a
// display: --help and --version must work without one.
wxIMPLEMENT_APP_NO_MAIN(MyApp);

namespace
{
// Set once the toolkit has reached the display and starts the program.
bool toolkit_started = false;

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Whether GDK_BACKEND lets GDK try this backend ("x11", "wayland").
bool BackendAllowed(const char* backend)
{
    const char* allowed = Variable("GDK_BACKEND");
    if (!allowed)
        return true;
    const std::string list = std::string(",") + allowed + ",";
    return list.find(std::string(",") + backend + ",") != std::string::npos ||
           list.find(",*,") != std::string::npos;
}

// Why GTK found no display, in the user's words, in one line. The OpenGL
// canvas draws through GLX, so Kavoru needs an X11 display, which a Wayland
// session gives through XWayland: a Wayland display alone is not enough,
// however well it answers.
std::string NoDisplayMessage()
{
    const char* display = Variable("DISPLAY");
    const char* waylandDisplay = Variable("WAYLAND_DISPLAY");
    std::string why;
    if (!BackendAllowed("x11"))
        why = std::string("GDK_BACKEND=") + Variable("GDK_BACKEND") + " n'autorise pas X11";
    else if (display)
        why = std::string("l'affichage DISPLAY=") + display + " ne répond pas";
    else if (waylandDisplay)
        why = std::string("la variable DISPLAY n'est pas définie, et l'affichage Wayland WAYLAND_DISPLAY=") +
              waylandDisplay + " seul ne suffit pas";
    else
        why = "la variable DISPLAY n'est pas définie";
    return "Kavoru a besoin d'un affichage X11 (XWayland dans une session Wayland)\u00a0: " + why + ".\n";
}
} // namespace

int main(int argc, char** argv)
{
    // GTK itself only starts in wxEntry.
    auto* app = new MyApp;
    PrepareToolkit(app);
    const CommandLine command = ParseCommandLine(argc, argv);
    if (!command.start)
    {
        wxApp::SetInstance(nullptr);
        delete app;
        return command.status;
    }
    app->SetDrawingAtStart(command.drawing);
    // The toolkit gets the program's name alone. The parser above has read
    // every argument, and refused any option of GTK's own; and the toolkit
    // would hold the start on a warning box for an argument that is not text
    // in the locale's encoding, as a file name may be.
    int toolkitArgc = std::min(argc, 1);
    // Without a display the toolkit would report its failure in a message
    // box, which needs that very display: its messages are held back until
    // it has started, and the failure is told here in one line.
    wxLog::EnableLogging(false);
    const int status = wxEntry(toolkitArgc, argv);
    if (!toolkit_started)
    {
        std::fputs(NoDisplayMessage().c_str(), stderr);
        return 1;
    }
    return status;
}

bool MyApp::OnInit()
{
    toolkit_started = true;
    wxLog::EnableLogging(true);
    StartOptions options;
    options.drawing = drawing_at_start;
    options.keepDrawing = true;
    wxString error;
    main_frame = StartKavoru(options, error);
    if (!main_frame)
    {
        ReportStartError(error);
        return false;
    }
    return true;
}

int MyApp::OnRun()
{
    const int status = wxApp::OnRun();
    return StartEnded() ? EXIT_FAILURE : status;
}
