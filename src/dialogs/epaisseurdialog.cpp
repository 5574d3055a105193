/*
 * Offers a slider and OK, and hands the choice back as ShowModal's return value: with the slider
 * at 4, OK returns 4. Cancelling returns wxID_CANCEL, 5101, well outside the slider's range, so a
 * caller can tell the two apart.
 */
#include "dialogs/epaisseurdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "dialogs/finishdialog.h"
#include "dialogs/dialogids.h"
#include "dialogs/thickness.h"
#include "platform/accessible.h"

// This table is searched before wxDialog's own, so OnOk replaces the default handling of OK, which
// would return wxID_OK whatever the slider shows.
wxBEGIN_EVENT_TABLE(EpaisseurDialog, wxDialog)
    EVT_BUTTON(wxID_OK, EpaisseurDialog::OnOk)
wxEND_EVENT_TABLE()

EpaisseurDialog::EpaisseurDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    auto* text_title = new wxStaticText(this, ID_LABEL, wxString::FromUTF8("Choisir l'épaisseur du trait"),
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    // The first kMinThickness is the starting position, the second the lower end.
    slider_trait = new wxSlider(this, ID_SLIDER_TRAIT, kMinThickness, kMinThickness, kMaxThickness,
                                wxDefaultPosition, wxSize(100, -1), wxSL_AUTOTICKS | wxSL_LABELS);
    auto* button_ok = new wxButton(this, wxID_OK, "OK");
    NameAfterLabel(*slider_trait, *text_title);

    sizer->Add(text_title, 0, wxALL, 5);
    sizer->Add(slider_trait, 0, wxALL | wxALIGN_CENTRE, 2);
    sizer->Add(button_ok, 0, wxALL | wxALIGN_CENTRE, 5);

    FinishDialog(*this, sizer);
    button_ok->SetDefault();
}

void EpaisseurDialog::OnOk(wxCommandEvent&)
{
    // Not skipped: the return code is the thickness itself.
    EndModal(slider_trait->GetValue());
}
