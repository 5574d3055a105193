#pragma once

// Every text that the toolkit shows is French, whatever the user's locale:
// wxWidgets' own texts from its catalog "wxstd-3.2", and GTK's (the file
// chooser, its questions) from GTK's catalog through gettext. Only the
// messages category changes: numbers and the drawing files keep the "C"
// conventions.

// Call it before the toolkit starts: GTK's texts turn French as soon as its
// display is open. The names and descriptions of GTK's widget properties,
// which no user sees, stay untranslated: GTK would look every one of them up
// while it sets up its classes.
void UseFrench();

// Reads wxWidgets' French catalog, unless it is read already. Nothing in the
// main window needs it: the program calls it once the window's first frame is
// on screen, and before anything that shows the toolkit's own texts (a
// dialog, a file chooser, a message box, the help window, the error log).
void LoadToolkitFrench();
