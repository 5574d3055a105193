#pragma once

#include <wx/dialog.h>

class wxBoxSizer;

// Shows the program's version above an OK button; nothing is read back.
class VersionDialog : public wxDialog
{
public:
    VersionDialog(wxWindow* parent, int id, const wxString& title);

private:
    wxBoxSizer* sizer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
