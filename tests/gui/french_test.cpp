// Every word that the toolkit shows is French, whatever the user's locale:
// GTK's file choosers, the help window and its
// options dialog, message boxes, all read from the shown GTK widgets. CTest
// runs this program under several locales.

#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"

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

// Each of `french` is shown and none of `english`.
::testing::AssertionResult Shows(const std::vector<std::string>& texts,
                                 const std::vector<std::string>& french,
                                 const std::vector<std::string>& english)
{
    const auto has = [&](const std::string& wanted) {
        for (const std::string& t : texts)
        {
            if (t == wanted)
                return true;
        }
        return false;
    };
    std::string wrong;
    for (const std::string& f : french)
    {
        if (!has(f))
            wrong += "missing \"" + f + "\"; ";
    }
    for (const std::string& e : english)
    {
        if (has(e))
            wrong += "English \"" + e + "\"; ";
    }
    if (wrong.empty())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& t : texts)
        all += "[" + t + "] ";
    return ::testing::AssertionFailure() << wrong << "shown: " << all;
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

// Runs `action` from the event loop once `condition` holds, for at most a
// few seconds, whatever modal loop is running then.
class When : public wxTimer
{
public:
    When(std::function<bool()> condition, std::function<void()> action)
        : condition(std::move(condition)), action(std::move(action))
    {
        Start(20);
    }
    void Notify() override
    {
        if (++ticks > 250 || condition())
        {
            Stop();
            if (ticks <= 250)
                action();
        }
    }

private:
    std::function<bool()> condition;
    std::function<void()> action;
    int ticks = 0;
};
} // namespace

using FrenchTest = MainFrameTest;

TEST_F(FrenchTest, FileChoosersShowGtkAndToolkitTextsInFrench)
{
    const struct
    {
        wxFileDialog* dialog;
        std::vector<std::string> french;
        std::vector<std::string> english;
    } choosers[] = {
        {frame->GetDlgOpen(),
         {"Choisir un fichier", "Nom", "Taille", "Modifié", "Annuler", "Ouvrir"},
         {"Name", "Size", "Modified", "Cancel", "Open"}},
        {frame->GetDlgSave(),
         {"Enregister un fichier", "Nom\u00a0:", "Nom", "Annuler", "Enregistrer", "Créer"},
         {"Name:", "Name", "Cancel", "Save", "Create"}},
    };
    for (const auto& c : choosers)
    {
        EXPECT_TRUE(Shows(Texts(*c.dialog), c.french, c.english)) << c.dialog->GetTitle();
        // The filter's label is the toolkit's, made from the wildcard.
        GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(c.dialog->GetHandle()));
        ASSERT_EQ(g_slist_length(filters), 1u);
        EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "Fichiers (*.tri)");
        g_slist_free(filters);
    }
}

TEST_F(FrenchTest, HelpWindowAndItsOptionsDialogAreFrench)
{
    SendCommand(*frame, ID_HELP);
    wxHtmlHelpFrame* help = frame->GetHelp()->GetFrame();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(WaitFor([&] { return help->IsShownOnScreen(); }));
    EXPECT_TRUE(Shows(Texts(*help),
                      {"Aide : Bienvenue dans Kavoru", "Table des matières", "Index", "Chercher",
                       "Tout montrer", "Sensible à la casse", "Mots complets seulement"},
                      {"Contents", "Search", "Show all", "Case sensitive", "Whole words only"}));

    std::vector<std::string> options;
    ModalDriver driver;
    driver.Then<wxDialog>([&](wxDialog& dialog) {
        options = Texts(dialog);
        dialog.EndModal(wxID_CANCEL);
    });
    wxCommandEvent event(wxEVT_TOOL, wxID_HTML_OPTIONS);
    help->GetHelpWindow()->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(driver.AllDone());
    EXPECT_TRUE(Shows(options, {"Aide Options Navigateur", "Annuler"},
                      {"Help Browser Options", "Normal font:", "Fixed font:", "Font size:",
                       "Cancel"}));
    help->Close(true);
    Flush();
}

// GTK's message box runs a loop of its own: it is answered from a timer.
TEST_F(FrenchTest, MessageBoxIsFrench)
{
    std::vector<std::string> box;
    When answer([] { return OtherDialog(nullptr) != nullptr; },
                [&] {
                    GtkWidget* shown = OtherDialog(nullptr);
                    box = Texts(shown);
                    gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_OK);
                });
    frame->OpenDrawing("/nonexistent/dessin.tri");
    EXPECT_TRUE(Shows(box, {"Erreur", "Le fichier /nonexistent/dessin.tri est introuvable."},
                      {"OK", "Error"}));
}

// Only the messages follow French: numbers and everything else keep the C
// library's "C" conventions, which the drawing files are written in.
TEST(FrenchLocale, OnlyTheMessagesCategoryChanges)
{
    for (int category : {LC_CTYPE, LC_NUMERIC, LC_COLLATE, LC_MONETARY, LC_TIME})
        EXPECT_STREQ(std::setlocale(category, nullptr), "C") << category;
    EXPECT_STRNE(std::setlocale(LC_MESSAGES, nullptr), "C");
    EXPECT_STREQ(std::getenv("LANGUAGE"), "fr");
}
