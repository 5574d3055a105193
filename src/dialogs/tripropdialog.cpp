#include "dialogs/tripropdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/finishdialog.h"
#include "dialogs/colourrows.h"
#include "dialogs/dialogids.h"
#include "dialogs/thickness.h"
#include "drawingfile/drawingfile.h"
#include "platform/accessible.h"

wxBEGIN_EVENT_TABLE(TriPropDialog, wxDialog)
    EVT_INIT_DIALOG(TriPropDialog::OnInitDialog)
wxEND_EVENT_TABLE()

TriPropDialog::TriPropDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    auto* sizer_body = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_ident = new wxBoxSizer(wxVERTICAL);
    auto* sizer_colour = new wxBoxSizer(wxVERTICAL);
    auto* sizer_rouge = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_vert = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_bleu = new wxBoxSizer(wxHORIZONTAL);

    // Creation order is the keyboard order, so OK comes first.
    auto* button_ok = new wxButton(this, wxID_OK, "OK");
    const ColourControls colour = CreateColourControls(this);
    slider_rouge = colour.rouge;
    slider_vert = colour.vert;
    slider_bleu = colour.bleu;
    auto* text_ident = new wxStaticText(this, ID_LABEL, "Identifiant des triangles", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE);
    ctrl_nom = new wxTextCtrl(this, ID_TEXT_NOM, "Triangle 1", wxDefaultPosition,
                              wxSize(100, -1), 0);
    // No longer than a drawing file may hold.
    ctrl_nom->SetMaxLength(drawingfile::kMaxNameLength);
    auto* text_trait = new wxStaticText(this, ID_LABEL, "Epaisseur du trait", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE);
    spin_trait = new wxSpinCtrl(this, ID_SPIN_TRAIT, wxEmptyString, wxDefaultPosition,
                                wxSize(40, -1), wxSP_ARROW_KEYS, kMinThickness, kMaxThickness, 0);
    NameAfterLabel(*ctrl_nom, *text_ident);
    NameAfterLabel(*spin_trait, *text_trait);
    // GTK 3 sets both arrows beside the entry and cannot draw them in 40
    // pixels; there the field takes the least width that still shows the largest.
    const int least = spin_trait->GetSizeFromTextSize(spin_trait->GetTextExtent(wxString::Format("%d", kMaxThickness)).x).x;
    if (least > 40)
        spin_trait->SetMinSize(wxSize(least, -1));

    sizer->Add(sizer_body, 0, wxALL | wxALIGN_CENTRE, 5);
    sizer->Add(button_ok, 0, wxALL | wxALIGN_CENTRE, 5);

    // wxALIGN_RIGHT would mean nothing along a horizontal row, and wxWidgets
    // 3.2 asserts on it there; the column still sits at the bottom.
    sizer_body->Add(sizer_ident, 0, wxALL, 5);
    sizer_body->Add(sizer_colour, 0, wxALL | wxALIGN_BOTTOM, 5);

    sizer_ident->Add(text_ident, 0, wxALL, 5);
    sizer_ident->Add(ctrl_nom, 0, wxALL, 5);
    sizer_ident->Add(text_trait, 0, wxALL, 5);
    sizer_ident->Add(spin_trait, 0, wxALL, 5);

    LayoutColourRows(sizer_colour, sizer_rouge, sizer_vert, sizer_bleu, colour);

    FinishDialog(*this, sizer);
    button_ok->SetDefault();
}

void TriPropDialog::OnInitDialog(wxInitDialogEvent& event)
{
    // The dialog is mostly opened to rename a triangle: start there, ready
    // to type over the name. The keyboard order stays the creation order.
    event.Skip();
    ctrl_nom->SetFocus();
    ctrl_nom->SelectAll();
}
