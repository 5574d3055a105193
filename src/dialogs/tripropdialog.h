#pragma once

#include <wx/dialog.h>

class wxTextCtrl;
class wxSpinCtrl;
class wxSlider;

// Edits one triangle's name, outline thickness and colour. The main window
// fills it before each showing and reads it back after wxID_OK. It opens
// with the focus in the name field and the name selected.
class TriPropDialog : public wxDialog
{
public:
    TriPropDialog(wxWindow* parent, int id, const wxString& title);

    wxTextCtrl* GetItemNom() const { return ctrl_nom; }
    wxSpinCtrl* GetItemSpin() const { return spin_trait; }
    wxSlider* GetItemRouge() const { return slider_rouge; }
    wxSlider* GetItemVert() const { return slider_vert; }
    wxSlider* GetItemBleu() const { return slider_bleu; }

    void OnInitDialog(wxInitDialogEvent& event);

private:
    wxTextCtrl* ctrl_nom = nullptr;
    wxSpinCtrl* spin_trait = nullptr;
    wxSlider* slider_rouge = nullptr;
    wxSlider* slider_vert = nullptr;
    wxSlider* slider_bleu = nullptr;

    wxDECLARE_EVENT_TABLE();
};
