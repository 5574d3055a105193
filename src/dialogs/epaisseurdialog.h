#pragma once

#include <wx/dialog.h>

class wxSlider;

// Chooses the current line thickness, 1 to 10. OK ends the modal loop with
// the slider's position as the return code, not with wxID_OK.
class EpaisseurDialog : public wxDialog
{
public:
    EpaisseurDialog(wxWindow* parent, int id, const wxString& title);

    wxSlider* GetItemSlider() const { return slider_trait; }

    void OnOk(wxCommandEvent& event);

private:
    wxSlider* slider_trait = nullptr;

    wxDECLARE_EVENT_TABLE();
};
