#pragma once

// How the desktop recognises Kavoru's windows: by the id of its menu entry,
// fr.kavoru.Kavoru, which names its icon too.

// Gives the program that name before the toolkit starts: GTK makes it the
// instance part of each X window's WM_CLASS (the menu entry's
// StartupWMClass) and the Wayland application id, so that docks and task
// switchers group the windows with the menu entry.
void NameTheProgram();

// Gives every window the application's icon: the icon theme's, or, when the
// theme has none (an installation outside the desktop's data folders), the
// bitmaps installed beside the program. Once the toolkit has started; the
// windows already shown get it too.
void SetWindowIcon();
