#include "xpointer.h"

#include <functional>
#include <vector>

#include <wx/window.h>

#include "eventwait.h"

// After the toolkit's headers: Xlib's macros clash with their names.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* XDisplay()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// Where the pointer is on the screen, and which buttons are down.
struct PointerState
{
    wxPoint position;
    unsigned int buttons = 0;
};

PointerState Pointer()
{
    Display* const display = XDisplay();
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {wxPoint(rootX, rootY), mask};
}

using MouseType = wxEventTypeTag<wxMouseEvent>;

// Sends the input, then waits until the window has handled a mouse event of
// one of the types that `done` accepts, and settles.
bool SendAndWait(wxWindow& window, const std::vector<MouseType>& types,
                 const std::function<bool(const wxMouseEvent&)>& done, const std::function<void()>& send)
{
    bool handled = false;
    const auto watch = [&](wxMouseEvent& event) {
        handled = handled || done(event);
        event.Skip();
    };
    for (const MouseType& type : types)
        window.Bind(type, watch);
    send();
    XFlush(XDisplay());
    const bool came = WaitFor([&] { return handled; });
    for (const MouseType& type : types)
        window.Unbind(type, watch);
    return came && Settle();
}
} // namespace

bool PointerTo(wxWindow& window, const wxPoint& pixel)
{
    const double scale = window.GetContentScaleFactor();
    const wxPoint screen = window.ClientToScreen(pixel);
    const int x = wxRound(screen.x * scale);
    const int y = wxRound(screen.y * scale);
    Display* const display = XDisplay();
    if (Pointer().position == wxPoint(x, y))
        return Settle();
    return SendAndWait(
        window, {wxEVT_MOTION}, [&](const wxMouseEvent& event) { return event.GetPosition() == pixel; },
        [&] { XTestFakeMotionEvent(display, -1, x, y, CurrentTime); });
}

bool LeftButton(wxWindow& window, bool down)
{
    // A press soon after another at the same place comes as a double click.
    const std::vector<MouseType> types =
        down ? std::vector<MouseType>{wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK} : std::vector<MouseType>{wxEVT_LEFT_UP};
    return SendAndWait(
        window, types, [](const wxMouseEvent&) { return true; },
        [&] { XTestFakeButtonEvent(XDisplay(), 1, down ? True : False, CurrentTime); });
}

void ReleaseLeftButton()
{
    if (!(Pointer().buttons & Button1Mask))
        return;
    XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
    XFlush(XDisplay());
    (void)Settle();
}
