// Walks of GTK's own widget trees: what a dialog shows, as a person sees it.

#include "gtkwidgets.h"

#include <wx/window.h>

namespace
{
// Every text that a GTK widget tree shows: labels, buttons and the window's
// title. Internal children count too: they are what is seen.
void CollectTexts(GtkWidget* widget, std::vector<std::string>& texts)
{
    if (GTK_IS_LABEL(widget))
        texts.emplace_back(gtk_label_get_label(GTK_LABEL(widget)));
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)))
        texts.emplace_back(gtk_button_get_label(GTK_BUTTON(widget)));
    if (GTK_IS_WINDOW(widget) && gtk_window_get_title(GTK_WINDOW(widget)))
        texts.emplace_back(gtk_window_get_title(GTK_WINDOW(widget)));
    if (GTK_IS_CONTAINER(widget))
    {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                CollectTexts(child, *static_cast<std::vector<std::string>*>(data));
            },
            &texts);
    }
}
} // namespace

// The texts shown, with GTK's mnemonic underscores and markup left out.
std::vector<std::string> Texts(GtkWidget* widget)
{
    std::vector<std::string> raw, texts;
    CollectTexts(widget, raw);
    for (std::string text : raw)
    {
        std::string plain;
        bool inTag = false;
        for (char c : text)
        {
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag && c != '_')
                plain += c;
        }
        texts.push_back(plain);
    }
    return texts;
}

std::vector<std::string> Texts(const wxWindow& window)
{
    return Texts(GTK_WIDGET(window.GetHandle()));
}

// The first shown GTK dialog other than `besides`, or null.
GtkWidget* OtherDialog(GtkWidget* besides)
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !found; w = w->next)
    {
        GtkWidget* widget = GTK_WIDGET(w->data);
        if (widget != besides && GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_visible(widget))
            found = widget;
    }
    g_list_free(windows);
    return found;
}

// What a button shows: the text of the labels inside it, mnemonics left
// out (a stock button's own label is a stock id such as "gtk-ok").
std::string ShownLabel(GtkWidget* button)
{
    std::vector<std::string> texts;
    gtk_container_forall(
        GTK_CONTAINER(button),
        [](GtkWidget* child, gpointer data) {
            auto& texts = *static_cast<std::vector<std::string>*>(data);
            if (GTK_IS_CONTAINER(child))
                for (const std::string& t : Texts(child))
                    texts.push_back(t);
            else if (GTK_IS_LABEL(child))
                texts.push_back(Texts(child).front());
        },
        &texts);
    std::string label;
    for (const std::string& t : texts)
        label += t;
    return label;
}

// The buttons of one of Kavoru's own dialogs, as shown.
std::set<std::string> ButtonsOf(GtkWidget* widget)
{
    std::set<std::string> labels;
    if (GTK_IS_BUTTON(widget))
    {
        // Not the empty headers of a list's columns.
        if (!ShownLabel(widget).empty())
            labels.insert(ShownLabel(widget));
    }
    else if (GTK_IS_CONTAINER(widget))
    {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                for (const std::string& label : ButtonsOf(child))
                    static_cast<std::set<std::string>*>(data)->insert(label);
            },
            &labels);
    }
    return labels;
}

// The answer buttons of a GTK dialog (a message box, a file chooser).
std::set<std::string> AnswersOf(GtkWidget* dialog)
{
    std::set<std::string> labels;
    for (const int response : {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT,
                               GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CLOSE, GTK_RESPONSE_APPLY,
                               GTK_RESPONSE_HELP})
    {
        if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response))
            labels.insert(ShownLabel(button));
    }
    return labels;
}
