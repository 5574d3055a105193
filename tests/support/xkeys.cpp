/*
 * Feeds key presses and wheel turns to the X server as fake XTest events, then has Settle wait for
 * the toolkit to handle them. Both entry points turn toolkit codes into the server's keycodes and
 * check them before pressing anything. Modifiers go down first and come up last, in reverse order.
 * The wxWindow form of PressKeys only finds the top-level widget and passes it on.
 */
#include "xkeys.h"

#include <cstdlib>
#include <initializer_list>

#include <wx/toplevel.h>
#include <wx/window.h>

#include "eventwait.h"

// After the toolkit's headers: Xlib's macros clash with their names.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
Display* ToolkitDisplay()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// The modifier keys held for a press or a wheel turn, outermost first.
std::vector<KeyCode> ModifierKeys(Display* x, int modifiers)
{
    // The table's order is the order of pressing: Shift, then Control, then Alt, whatever the bits
    // in the mask.
    const struct
    {
        int modifier;
        KeySym key;
    } modifierKeys[] = {{wxMOD_SHIFT, XK_Shift_L}, {wxMOD_CONTROL, XK_Control_L}, {wxMOD_ALT, XK_Alt_L}};
    std::vector<KeyCode> held;
    for (const auto& m : modifierKeys)
    {
        // A modifier missing from the server's keyboard stays in the list as keycode 0, which the
        // callers look for.
        if (modifiers & m.modifier)
            held.push_back(XKeysymToKeycode(x, m.key));
    }
    return held;
}

// Names the key to press, not the character to type: Shift comes only from the keystroke's
// modifiers. On a US keyboard, '+' without wxMOD_SHIFT therefore types '='.
KeySym ToKeySym(int code)
{
    switch (code)
    {
    case WXK_LEFT: return XK_Left;
    case WXK_RIGHT: return XK_Right;
    case WXK_UP: return XK_Up;
    case WXK_DOWN: return XK_Down;
    case WXK_NUMPAD_LEFT: return XK_KP_Left;
    case WXK_NUMPAD_RIGHT: return XK_KP_Right;
    case WXK_NUMPAD_UP: return XK_KP_Up;
    case WXK_NUMPAD_DOWN: return XK_KP_Down;
    case WXK_NUMPAD_ENTER: return XK_KP_Enter;
    case WXK_SPACE: return XK_space;
    case WXK_RETURN: return XK_Return;
    case WXK_ESCAPE: return XK_Escape;
    case WXK_TAB: return XK_Tab;
    case WXK_HOME: return XK_Home;
    case WXK_END: return XK_End;
    case WXK_DELETE: return XK_Delete;
    case WXK_BACK: return XK_BackSpace;
    case WXK_MENU: return XK_Menu;
    case WXK_F10: return XK_F10;
    case '=': return XK_equal;
    case '-': return XK_minus;
    case '+': return XK_plus;
    }
    if (code >= '0' && code <= '9')
        return XK_0 + (code - '0');
    if (code >= 'a' && code <= 'z')
        return XK_a + (code - 'a');
    // Capitals share the small letters' keys: 'C' gives XK_a + 2, which is XK_c.
    if (code >= 'A' && code <= 'Z')
        return XK_a + (code - 'A');
    return NoSymbol;
}
} // namespace

bool PressKeys(wxWindow& window, const std::vector<Keystroke>& keys)
{
    return PressKeys(wxGetTopLevelParent(&window)->GetHandle(), keys);
}

bool PressKeys(GtkWidget* toplevel, const std::vector<Keystroke>& keys)
{
    Display* const x = ToolkitDisplay();
    // As wxUIActionSimulator does: with no window manager, nothing else
    // gives the window the keyboard.
    GdkWindow* const top = gtk_widget_get_window(toplevel);
    // The X server refuses the focus to a window that is not viewable, so the top level must
    // already be on the screen.
    XSetInputFocus(x, GDK_WINDOW_XID(top), RevertToPointerRoot, CurrentTime);
    for (const Keystroke& press : keys)
    {
        std::vector<KeyCode> held = ModifierKeys(x, press.modifiers);
        held.push_back(XKeysymToKeycode(x, ToKeySym(press.code)));
        // Checked before the first press, so that a missing key leaves no modifier held down.
        // Keystrokes earlier in the list have already been sent by then.
        for (KeyCode code : held)
        {
            if (code == 0)
                return false;
        }
        for (KeyCode code : held)
            XTestFakeKeyEvent(x, code, True, CurrentTime);
        // The key itself was added last, so it comes up first: Shift and Control with Z go down as
        // Shift, Control, Z and come up as Z, Control, Shift.
        for (auto code = held.rbegin(); code != held.rend(); ++code)
            XTestFakeKeyEvent(x, *code, False, CurrentTime);
        // Each key is handled before the next, as a user's would be.
        if (!Settle())
            return false;
    }
    return true;
}

bool TurnWheel(const wxPoint& screen, int notches, int modifiers)
{
    Display* const x = ToolkitDisplay();
    const std::vector<KeyCode> held = ModifierKeys(x, modifiers);
    for (KeyCode code : held)
    {
        if (code == 0)
            return false;
    }
    // The wheel acts on the window under the pointer, so the move comes first; -1 stands for the
    // screen the pointer is on.
    XTestFakeMotionEvent(x, -1, screen.x, screen.y, CurrentTime);
    for (KeyCode code : held)
        XTestFakeKeyEvent(x, code, True, CurrentTime);
    // Buttons 4 and 5 are the wheel's notches up and down.
    const unsigned int button = notches > 0 ? 4 : 5;
    // Each notch is a full press and release: -3 clicks button 5 three times, and 0 clicks
    // nothing.
    for (int turned = 0; turned < std::abs(notches); ++turned)
    {
        XTestFakeButtonEvent(x, button, True, CurrentTime);
        XTestFakeButtonEvent(x, button, False, CurrentTime);
    }
    for (auto code = held.rbegin(); code != held.rend(); ++code)
        XTestFakeKeyEvent(x, *code, False, CurrentTime);
    // Waits once for the whole turn, where PressKeys waits after each keystroke.
    return Settle();
}
