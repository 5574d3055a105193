#include "realclick.h"

#include <functional>

#include <wx/frame.h>
#include <wx/menu.h>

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

bool ClickWidget(GtkWidget* widget)
{
    if (!widget || !WaitFor([&] { return gtk_widget_get_mapped(widget) && gtk_widget_get_window(widget); }))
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
    return ClickWidget(menu->m_owner) && WaitFor([&] { return gtk_widget_get_mapped(shown) != 0; }) &&
           ClickWidget(shown);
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
