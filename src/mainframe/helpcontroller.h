#pragma once

#include <wx/html/helpctrl.h>

// The help controller, with a help window laid out for Kavoru's French
// help book before it is shown.
class HelpController : public wxHtmlHelpController
{
public:
    HelpController();

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override;
};
