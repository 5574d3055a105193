#pragma once

// Clicks on GTK's own widgets with the real pointer, through the X server's
// XTest extension on the toolkit's connection: a menu bar's titles and
// items, and the widgets of GTK's dialogs, which no wxWindow wraps.

#include <string>

typedef struct _GtkWidget GtkWidget;
class wxFrame;

// Moves the pointer to the middle of the widget and clicks the left button
// there, then settles. A click that opens a modal loop returns when it ends.
// False if the widget is not on screen or the toolkit never settled.
[[nodiscard]] bool ClickWidget(GtkWidget* widget);

// The same at a point of the widget (its own coordinates). With `settle`
// false it returns once the click is sent: for a click that ends the modal
// loop it is given from.
[[nodiscard]] bool ClickWidgetAt(GtkWidget* widget, int x, int y, bool settle = true);

// Chooses a menu bar item as a person does: a click on its menu's title,
// then, once the menu is on screen and a moment has passed, a click on the
// item, which closes the menu. False if a step did not come about.
[[nodiscard]] bool ChooseMenuItem(wxFrame& frame, int id);

// The first widget under `root` (itself included) of the GType named
// `type` whose label (a button's, a label's) or tree row shows `text`;
// with an empty text, the first of that type. Null when there is none.
GtkWidget* FindWidget(GtkWidget* root, const char* type, const std::string& text = {});
