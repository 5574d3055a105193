#pragma once

#include <wx/dialog.h>

// Shows the program's version above an OK button; nothing is read back.
class VersionDialog : public wxDialog
{
public:
    VersionDialog(wxWindow* parent, int id, const wxString& title);

private:
    wxDECLARE_EVENT_TABLE();
};
