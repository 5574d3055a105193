#include "platform/pointershape.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace
{
// The names of each shape, in the order tried: GTK's own names first, then
// the X11 glyph that older themes alias them to.
const char* const kMove[] = {"move", "all-scroll", "fleur"};
const char* const kCorner[] = {"crosshair", "cross"};

GdkCursor* FirstNamed(GdkDisplay* display, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (GdkCursor* cursor = gdk_cursor_new_from_name(display, names[i]))
            return cursor;
    }
    return nullptr;
}

GdkWindow* DrawingWindow(wxWindow& window)
{
    return window.GTKGetDrawingWindow();
}
} // namespace

_GdkCursor* ThemeCursor(wxWindow& window, PointerShape shape)
{
    GdkWindow* const drawn = DrawingWindow(window);
    if (!drawn || shape == PointerShape::Default)
        return nullptr;
    // Made once and kept for the program's life: the program has one display.
    GdkDisplay* const display = gdk_window_get_display(drawn);
    static GdkCursor* const move = FirstNamed(display, kMove, G_N_ELEMENTS(kMove));
    static GdkCursor* const corner = FirstNamed(display, kCorner, G_N_ELEMENTS(kCorner));
    return shape == PointerShape::Move ? move : corner;
}

void SetPointerShape(wxWindow& window, PointerShape shape)
{
    GdkWindow* const drawn = DrawingWindow(window);
    if (!drawn)
        return;
    GdkCursor* const wanted = ThemeCursor(window, shape);
    if (gdk_window_get_cursor(drawn) != wanted)
        gdk_window_set_cursor(drawn, wanted);
}
