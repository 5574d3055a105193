#pragma once

// Real key presses and wheel turns sent through the X server's XTest extension on the
// toolkit's own connection: the same input as wxUIActionSimulator's, without
// the pauses that it takes after every key.

#include <vector>

#include <wx/defs.h>
#include <wx/gdicmn.h>

class wxWindow;
typedef struct _GtkWidget GtkWidget;

struct Keystroke
{
    int code;                  // a WXK_ code, or a letter
    int modifiers = wxMOD_NONE; // wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT
};

// A key pressed `times` times in a row.
struct RepeatedKey
{
    int code;
    int modifiers = wxMOD_NONE;
    int times = 1;
};

// The keystrokes that `keys` stand for, in their order.
inline std::vector<Keystroke> Keystrokes(const std::vector<RepeatedKey>& keys)
{
    std::vector<Keystroke> presses;
    for (const RepeatedKey& key : keys)
        presses.insert(presses.end(), key.times, Keystroke{key.code, key.modifiers});
    return presses;
}

// Gives the keyboard to `window`'s top-level window, presses and releases
// each key with its modifiers, and returns once each has been handled
// (Settle). False if a key has no key on the server's keyboard, or the
// toolkit never settled.
[[nodiscard]] bool PressKeys(wxWindow& window, const std::vector<Keystroke>& keys);
// The same into a window of GTK's own (a message box, a file chooser), given
// by its top-level widget, which must be shown.
[[nodiscard]] bool PressKeys(GtkWidget* toplevel, const std::vector<Keystroke>& keys);

// Moves the pointer to a point of the screen and turns the wheel there by
// `notches` (up when positive) with the modifiers held, then settles. False
// if a modifier has no key, or the toolkit never settled.
[[nodiscard]] bool TurnWheel(const wxPoint& screen, int notches, int modifiers = wxMOD_NONE);
