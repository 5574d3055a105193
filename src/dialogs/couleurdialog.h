#pragma once

#include <wx/dialog.h>

class wxBoxSizer;
class wxStaticText;
class wxSlider;
class wxButton;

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
    wxBoxSizer* sizer = nullptr;
    wxBoxSizer* sizer_rows = nullptr;
    wxBoxSizer* sizer_rouge = nullptr;
    wxBoxSizer* sizer_vert = nullptr;
    wxBoxSizer* sizer_bleu = nullptr;
    wxStaticText* text_title = nullptr;
    wxStaticText* text_rouge = nullptr;
    wxStaticText* text_vert = nullptr;
    wxStaticText* text_bleu = nullptr;
    wxSlider* slider_rouge = nullptr;
    wxSlider* slider_vert = nullptr;
    wxSlider* slider_bleu = nullptr;
    wxButton* button_ok = nullptr;

    wxDECLARE_EVENT_TABLE();
};
