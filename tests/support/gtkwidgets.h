#pragma once

// Walks of GTK's own widget trees: the texts, buttons and answers that a
// window or dialog shows, read from the widgets themselves, whatever the
// toolkit above them says.

#include <gtk/gtk.h>

#include <set>
#include <string>
#include <vector>

class wxWindow;

// Every text that the widget tree shows (labels, buttons, the window's
// title, internal children included), with GTK's mnemonic underscores and
// markup left out.
std::vector<std::string> Texts(GtkWidget* widget);
std::vector<std::string> Texts(const wxWindow& window);

// The first shown GTK message dialog other than `besides`, or null.
GtkWidget* OtherDialog(GtkWidget* besides);

// What a button shows: the text of the labels inside it, mnemonics left
// out (a stock button's own label is a stock id such as "gtk-ok").
std::string ShownLabel(GtkWidget* button);

// The labelled buttons anywhere in the tree (a dialog of Kavoru's own).
std::set<std::string> ButtonsOf(GtkWidget* widget);

// The answer buttons of a GTK dialog (a message box, a file chooser).
std::set<std::string> AnswersOf(GtkWidget* dialog);
