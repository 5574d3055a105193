// The floor program: the bare window of floorframe.h and nothing else.

#include <wx/app.h>

#include "floorframe.h"

class FloorApp : public wxApp
{
public:
    bool OnInit() override
    {
        (new FloorFrame)->Show(true);
        return true;
    }
};

wxIMPLEMENT_APP(FloorApp);
