/*
 * Builds the three colour rows in two steps: CreateColourControls makes the labels and sliders as
 * children of the dialog, then LayoutColourRows places those same controls in sizers the caller
 * allocated. The struct passed between them owns nothing; the parent window destroys the controls.
 */
#include "dialogs/colourrows.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "dialogs/dialogids.h"
#include "platform/accessible.h"

namespace
{
// FromUTF8 because the labels hold a no-break space, two bytes in UTF-8, which a conversion by the
// current locale could garble.
wxStaticText* Label(wxWindow* parent, const char* text)
{
    return new wxStaticText(parent, ID_LABEL, wxString::FromUTF8(text), wxDefaultPosition, wxDefaultSize,
                            wxALIGN_CENTRE);
}

wxSlider* Slider(wxWindow* parent, int id)
{
    return new wxSlider(parent, id, 1, 0, 255, wxDefaultPosition, wxSize(100, -1),
                        wxSL_HORIZONTAL);
}
} // namespace

ColourControls CreateColourControls(wxWindow* parent)
{
    ColourControls c{};
    c.rouge_label = Label(parent, "Rouge\u00a0: ");
    c.vert_label = Label(parent, "Vert\u00a0: ");
    c.bleu_label = Label(parent, "Bleu\u00a0: ");
    c.rouge = Slider(parent, ID_SLIDER_ROUGE);
    c.vert = Slider(parent, ID_SLIDER_VERT);
    c.bleu = Slider(parent, ID_SLIDER_BLEU);
    // Each slider by its own label, whatever GTK guesses from the layout.
    NameAfterLabel(*c.rouge, *c.rouge_label);
    NameAfterLabel(*c.vert, *c.vert_label);
    NameAfterLabel(*c.bleu, *c.bleu_label);
    return c;
}

void LayoutColourRows(wxBoxSizer* column, wxBoxSizer* rouge_row, wxBoxSizer* vert_row,
                      wxBoxSizer* bleu_row, const ColourControls& controls)
{
    // Add hands each row over to `column`, which deletes it along with itself.
    column->Add(rouge_row, 0, wxALL, 5);
    column->Add(vert_row, 0, wxALL, 5);
    column->Add(bleu_row, 0, wxALL, 5);

    // The green and blue sliders sit 16 pixels from their labels, the red 5.
    rouge_row->Add(controls.rouge_label, 0, wxLEFT | wxRIGHT, 5);
    rouge_row->Add(controls.rouge, 0, wxLEFT | wxRIGHT, 5);
    vert_row->Add(controls.vert_label, 0, wxLEFT | wxRIGHT, 5);
    // The border counts on both sides: 32 pixels beyond the slider's own width here, against 10
    // for the red one.
    vert_row->Add(controls.vert, 0, wxLEFT | wxRIGHT, 16);
    bleu_row->Add(controls.bleu_label, 0, wxLEFT | wxRIGHT, 5);
    bleu_row->Add(controls.bleu, 0, wxLEFT | wxRIGHT, 16);
}
