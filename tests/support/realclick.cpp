#include "realclick.h"

#include <functional>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/time.h>

#include "eventwait.h"

// After the toolkit's headers: Xlib's macros clash with their names.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* XDisplay()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

bool LabelShows(GtkWidget* widget, const std::string& text)
{
    if (GTK_IS_LABEL(widget))
        return text == gtk_label_get_text(GTK_LABEL(widget));
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)))
        return text == gtk_button_get_label(GTK_BUTTON(widget));
    return false;
}
} // namespace

namespace
{
// On screen where it will stay: mapped, laid out, its top-level window
// viewable (a menu is mapped before GTK places and sizes it).
bool Placed(GtkWidget* widget)
{
    if (!gtk_widget_get_mapped(widget) || !gtk_widget_get_window(widget) ||
        gtk_widget_get_allocated_width(widget) <= 1 || gtk_widget_get_allocated_height(widget) <= 1)
        return false;
    GtkWidget* const top = gtk_widget_get_toplevel(widget);
    int x = 0;
    int y = 0;
    return gtk_widget_get_window(top) && gdk_window_is_viewable(gtk_widget_get_window(top)) &&
           gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
}
} // namespace

bool ClickWidget(GtkWidget* widget)
{
    if (!widget || !WaitFor([&] { return Placed(widget); }) || !Settle())
        return false;
    return ClickWidgetAt(widget, gtk_widget_get_allocated_width(widget) / 2,
                         gtk_widget_get_allocated_height(widget) / 2);
}

bool ClickWidgetAt(GtkWidget* widget, int x, int y, bool settle)
{
    if (!widget || !gtk_widget_get_mapped(widget))
        return false;
    GtkWidget* const top = gtk_widget_get_toplevel(widget);
    int topX = 0;
    int topY = 0;
    if (!gtk_widget_translate_coordinates(widget, top, x, y, &topX, &topY))
        return false;
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    const int scale = gtk_widget_get_scale_factor(widget);
    Display* const display = XDisplay();
    const auto send = [&](const std::function<void()>& what) {
        what();
        XFlush(display);
        return !settle || Settle();
    };
    return send([&] { XTestFakeMotionEvent(display, -1, (originX + topX) * scale, (originY + topY) * scale, CurrentTime); }) &&
           send([&] { XTestFakeButtonEvent(display, 1, True, CurrentTime); }) &&
           send([&] { XTestFakeButtonEvent(display, 1, False, CurrentTime); });
}

bool ChooseMenuItem(wxFrame& frame, int id)
{
    wxMenu* menu = nullptr;
    wxMenuItem* const item = frame.GetMenuBar()->FindItem(id, &menu);
    if (!item || !menu)
        return false;
    GtkWidget* const shown = item->GetMenuItem();
    const wxLongLong opened = wxGetLocalTimeMillis();
    if (!ClickWidget(menu->m_owner) || !WaitFor([&] { return gtk_widget_get_mapped(shown) != 0; }))
        return false;
    // GTK takes a release within half a second (its menus' timeout) of the
    // press that opened the menu for the end of that click, and leaves the
    // menu open: a hand takes a moment before it picks the item.
    constexpr int kMenuTimeoutMs = 500;
    while (wxGetLocalTimeMillis() - opened <= kMenuTimeoutMs + 100)
        Flush(20);
    if (!ClickWidget(shown))
        return false;
    return WaitFor([&] { return !gtk_widget_get_mapped(shown); });
}

GtkWidget* FindWidget(GtkWidget* root, const char* type, const std::string& text)
{
    if (!root)
        return nullptr;
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, g_type_from_name(type)) && (text.empty() || LabelShows(root, text)))
        return root;
    if (!GTK_IS_CONTAINER(root))
        return nullptr;
    GtkWidget* found = nullptr;
    GList* const children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* child = children; child && !found; child = child->next)
        found = FindWidget(static_cast<GtkWidget*>(child->data), type, text);
    g_list_free(children);
    return found;
}
