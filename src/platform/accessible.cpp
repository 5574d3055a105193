/*
 * Writes names, descriptions and roles onto the ATK objects of native widgets, and puts a drawing
 * into French words. Each setter goes through Accessible, which first finds the widget that really
 * takes the focus, so text set on a composite control lands where the screen reader looks. A
 * window without a native widget is silently skipped.
 */
#include "platform/accessible.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "drawing/drawing.h"

namespace
{
// Searches depth first: a focusable widget wins over its own descendants, and a leaf that cannot
// take the focus gives null.
GtkWidget* FirstFocusable(GtkWidget* widget)
{
    if (gtk_widget_get_can_focus(widget) || !GTK_IS_CONTAINER(widget))
        return gtk_widget_get_can_focus(widget) ? widget : nullptr;
    GList* const children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = FirstFocusable(GTK_WIDGET(child->data));
    // Frees only the list's links; the widgets still belong to their container, so found stays
    // valid.
    g_list_free(children);
    return found;
}

// A list's native handle is its scrolled pane and a slider with labels is a
// box: the keyboard and the screen reader meet the control inside.
GtkWidget* FocusWidget(wxWindow& window)
{
    GtkWidget* const widget = window.GetHandle();
    // A top-level window stands for itself, so that ReportAsDialog changes the dialog's role and
    // not that of a control inside it.
    if (widget == nullptr || window.IsTopLevel())
        return widget;
    // The pane itself takes the focus too, but only to pass it on.
    if (GTK_IS_SCROLLED_WINDOW(widget) && gtk_bin_get_child(GTK_BIN(widget)))
        return gtk_bin_get_child(GTK_BIN(widget));
    GtkWidget* const inner = FirstFocusable(widget);
    return inner ? inner : widget;
}

AtkObject* Accessible(wxWindow& window)
{
    GtkWidget* widget = FocusWidget(window);
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

wxString Colour(const drawing::Rgb& c)
{
    return wxString::Format("rouge %d, vert %d, bleu %d", c.red, c.green, c.blue);
}
} // namespace

void SetAccessibleName(wxWindow& window, const wxString& name)
{
    if (AtkObject* accessible = Accessible(window))
        atk_object_set_name(accessible, name.utf8_str());
}

void NameAfterLabel(wxWindow& control, const wxStaticText& label)
{
    // "Nom :" becomes "Nom": the colon goes first, then the space before it.
    wxString name = label.GetLabel();
    name.Trim();
    if (name.EndsWith(":"))
        name.RemoveLast().Trim();
    // French labels keep a no-break space before their colon.
    while (name.EndsWith(wxString(wxUniChar(0xA0))))
        name.RemoveLast().Trim();
    SetAccessibleName(control, name);
}

void SetAccessibleDescription(wxWindow& window, const wxString& description)
{
    AtkObject* accessible = Accessible(window);
    if (!accessible)
        return;
    // The named buffer keeps the UTF-8 bytes alive for both the comparison and the call that sets
    // them.
    const wxScopedCharBuffer text = description.utf8_str();
    // Null means no description yet, which counts as a change even when the new text is empty.
    const char* now = atk_object_get_description(accessible);
    if (now == nullptr || g_strcmp0(now, text.data()) != 0)
        atk_object_set_description(accessible, text.data());
}

void ReportAsDialog(wxDialog& dialog)
{
    if (AtkObject* accessible = Accessible(dialog))
        atk_object_set_role(accessible, ATK_ROLE_DIALOG);
}

wxString DescribeDrawing(const drawing::Drawing& drawing)
{
    const size_t count = drawing.triangles.size();
    wxString text = count == 0   ? wxString("Aucun triangle.")
                    : count == 1 ? wxString("1 triangle.")
                                 : wxString::Format("%zu triangles, du fond au premier plan.", count);
    // Follows the vector's order, which the plural heading announces as back to front.
    for (const drawing::TriangleData& triangle : drawing.triangles)
        text += wxString::Format(wxString::FromUTF8(" %s\u00a0: %s, épaisseur %d."),
                                 wxString::FromUTF8(triangle.name), Colour(triangle.colour),
                                 triangle.thickness);
    return text + wxString::FromUTF8(" Fond\u00a0: ") + Colour(drawing.background) + ".";
}
