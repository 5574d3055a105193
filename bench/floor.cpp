// The floor program: the bare window of floorframe.h and nothing else; with
// --scene, its canvas also draws the benchmarks' start-up drawing from its
// first frame on (the control for Kavoru started with that drawing).

#include <wx/app.h>

#include "floorframe.h"

class FloorApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new FloorFrame;
        if (argc > 1 && argv[1] == "--scene")
            frame->GetCanvas()->SetScene(DrawStartupScene);
        frame->Show(true);
        return true;
    }
};

wxIMPLEMENT_APP(FloorApp);
