#include "dialogs/couleurdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "dialogs/cancelonclose.h"
#include "dialogs/dialogids.h"

wxBEGIN_EVENT_TABLE(CouleurDialog, wxDialog)
wxEND_EVENT_TABLE()

CouleurDialog::CouleurDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    sizer = new wxBoxSizer(wxVERTICAL);
    sizer_rows = new wxBoxSizer(wxVERTICAL);
    sizer_rouge = new wxBoxSizer(wxHORIZONTAL);
    sizer_vert = new wxBoxSizer(wxHORIZONTAL);
    sizer_bleu = new wxBoxSizer(wxHORIZONTAL);

    text_title = new wxStaticText(this, ID_LABEL, "Choisir les composantes de la couleur",
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    text_rouge = new wxStaticText(this, ID_LABEL, "Rouge : ", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE);
    text_vert = new wxStaticText(this, ID_LABEL, "Vert : ", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE);
    text_bleu = new wxStaticText(this, ID_LABEL, "Blue : ", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE);
    slider_rouge = new wxSlider(this, ID_SLIDER_ROUGE, 1, 0, 255, wxDefaultPosition,
                                wxSize(100, -1), wxSL_HORIZONTAL);
    slider_vert = new wxSlider(this, ID_SLIDER_VERT, 1, 0, 255, wxDefaultPosition,
                               wxSize(100, -1), wxSL_HORIZONTAL);
    slider_bleu = new wxSlider(this, ID_SLIDER_BLEU, 1, 0, 255, wxDefaultPosition,
                               wxSize(100, -1), wxSL_HORIZONTAL);
    button_ok = new wxButton(this, wxID_OK, "OK");

    sizer->Add(text_title, 0, wxALL, 5);
    sizer->Add(sizer_rows, 0, wxALL, 5);
    sizer->Add(button_ok, 0, wxALL | wxALIGN_CENTRE, 5);

    sizer_rows->Add(sizer_rouge, 0, wxALL, 5);
    sizer_rows->Add(sizer_vert, 0, wxALL, 5);
    sizer_rows->Add(sizer_bleu, 0, wxALL, 5);

    // The green and blue sliders sit 16 pixels from their labels, the red 5.
    sizer_rouge->Add(text_rouge, 0, wxLEFT | wxRIGHT, 5);
    sizer_rouge->Add(slider_rouge, 0, wxLEFT | wxRIGHT, 5);
    sizer_vert->Add(text_vert, 0, wxLEFT | wxRIGHT, 5);
    sizer_vert->Add(slider_vert, 0, wxLEFT | wxRIGHT, 16);
    sizer_bleu->Add(text_bleu, 0, wxLEFT | wxRIGHT, 5);
    sizer_bleu->Add(slider_bleu, 0, wxLEFT | wxRIGHT, 16);

    SetAutoLayout(true);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);

    CancelOnCloseAndEscape(*this);
}
