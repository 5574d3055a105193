#pragma once

class wxBoxSizer;
class wxSlider;
class wxStaticText;
class wxWindow;

// The red, green and blue rows that the colour and the properties dialogs
// share: a label and a 0 to 255 slider each.
struct ColourControls
{
    wxStaticText* rouge_label;
    wxStaticText* vert_label;
    wxStaticText* bleu_label;
    wxSlider* rouge;
    wxSlider* vert;
    wxSlider* bleu;
};

// Creates the three labels, then the three sliders: creation order is the
// keyboard order.
ColourControls CreateColourControls(wxWindow* parent);

// Puts each label and its slider into its row and the rows into `column`.
void LayoutColourRows(wxBoxSizer* column, wxBoxSizer* rouge_row, wxBoxSizer* vert_row,
                      wxBoxSizer* bleu_row, const ColourControls& controls);
