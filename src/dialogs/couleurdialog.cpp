/*
 * Lays out the colour chooser: a title, the shared colour rows and OK. The constructor keeps just
 * the three slider pointers, for the getters; the values stay in the sliders, so they can be read
 * once the modal loop has ended, as long as the dialog object exists.
 */
#include "dialogs/couleurdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "dialogs/finishdialog.h"
#include "dialogs/colourrows.h"
#include "dialogs/dialogids.h"
#include "platform/accessible.h"

// Empty, yet required by the class's wxDECLARE_EVENT_TABLE; OK is left to wxDialog.
wxBEGIN_EVENT_TABLE(CouleurDialog, wxDialog)
wxEND_EVENT_TABLE()

CouleurDialog::CouleurDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    auto* sizer_rows = new wxBoxSizer(wxVERTICAL);
    auto* sizer_rouge = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_vert = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_bleu = new wxBoxSizer(wxHORIZONTAL);

    auto* text_title = new wxStaticText(this, ID_LABEL, "Choisir les composantes de la couleur",
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    const ColourControls colour = CreateColourControls(this);
    slider_rouge = colour.rouge;
    slider_vert = colour.vert;
    slider_bleu = colour.bleu;
    auto* button_ok = new wxButton(this, wxID_OK, "OK");

    sizer->Add(text_title, 0, wxALL, 5);
    sizer->Add(sizer_rows, 0, wxALL, 5);
    sizer->Add(button_ok, 0, wxALL | wxALIGN_CENTRE, 5);

    LayoutColourRows(sizer_rows, sizer_rouge, sizer_vert, sizer_bleu, colour);

    // Fit measures what the sizers hold, so this comes after the rows are filled.
    FinishDialog(*this, sizer);
    button_ok->SetDefault();
}
