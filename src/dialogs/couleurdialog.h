#pragma once

#include <wx/dialog.h>

class wxSlider;

// Composes a colour from three 0-255 sliders, read in red, green, blue order
// by the main window after the dialog ends with wxID_OK.
class CouleurDialog : public wxDialog
{
public:
    CouleurDialog(wxWindow* parent, int id, const wxString& title);

    wxSlider* GetItemRouge() const { return slider_rouge; }
    wxSlider* GetItemVert() const { return slider_vert; }
    wxSlider* GetItemBleu() const { return slider_bleu; }

private:
    wxSlider* slider_rouge = nullptr;
    wxSlider* slider_vert = nullptr;
    wxSlider* slider_bleu = nullptr;

    wxDECLARE_EVENT_TABLE();
};
