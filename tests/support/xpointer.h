#pragma once

// The real pointer, moved and its left button pressed through the X server's
// XTest extension on the toolkit's own connection, as a user's hand would.

#include <wx/gdicmn.h>

class wxWindow;

// Moves the pointer over a pixel of the window (window coordinates) and
// returns once the window has handled the move (at once if the pointer is
// there already), then settles. GTK hands pointer moves on at its next
// frame: they are waited for, not only flushed.
[[nodiscard]] bool PointerTo(wxWindow& window, const wxPoint& pixel);

// Presses (or releases) the left button where the pointer is, and returns
// once the window has handled it, then settles.
[[nodiscard]] bool LeftButton(wxWindow& window, bool down);

// Releases the left button if it is down: a test that stopped in the middle
// of a drag leaves the next one a pointer as a user's hand would.
void ReleaseLeftButton();
