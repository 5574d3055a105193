#pragma once

// Identifiers of the dialogs' controls. ID_LABEL serves every static label;
// the colour sliders of the colour and properties dialogs share theirs.
enum DialogControlId
{
    ID_LABEL = 10000,
    ID_SLIDER_TRAIT = 10001,
    ID_LIST_TRI = 10003,
    ID_BTN_TRI_PROP = 10004,
    ID_BTN_TRI_SUPPR = 10005,
    ID_TEXT_NOM = 10006,
    ID_SPIN_TRAIT = 10007,
    ID_SLIDER_ROUGE = 10008,
    ID_SLIDER_VERT = 10009,
    ID_SLIDER_BLEU = 10010,
    ID_BTN_TRI_UP = 10011,
    ID_BTN_TRI_DOWN = 10012
};
