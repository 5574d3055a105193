#include "main/main.h"

#include <algorithm>
#include <cstdio>

#include <wx/init.h>
#include <wx/log.h>

#include "main/commandline.h"
#include "main/startup.h"
#include "mainframe/mainframe.h"

// The command line is read before the toolkit starts, since GTK needs a
// display: --help and --version must work without one.
wxIMPLEMENT_APP_NO_MAIN(MyApp);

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
    return wxEntry(toolkitArgc, argv);
}

bool MyApp::OnInit()
{
    StartOptions options;
    options.drawing = drawing_at_start;
    wxString error;
    main_frame = StartKavoru(options, error);
    if (!main_frame)
    {
        // The error box tells a desktop user; standard error tells a terminal.
        std::fprintf(stderr, "%s\n", error.utf8_str().data());
        wxLogError("%s", error);
        return false;
    }
    return true;
}
