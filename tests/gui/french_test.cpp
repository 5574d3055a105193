// Every word that the toolkit shows is French, whatever the user's locale:
// GTK's file choosers, the help window and its
// options dialog, message boxes, all read from the shown GTK widgets. CTest
// runs this program under several locales.

#include <gtk/gtk.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "dialoghooks.h"
#include "gtkwidgets.h"
#include "dialogs/couleurdialog.h"
#include "dialogs/epaisseurdialog.h"
#include "dialogs/trianglesdialog.h"
#include "dialogs/tripropdialog.h"
#include "dialogs/versiondialog.h"
#include "guitest.h"
#include "realinput.h"
#include "mainframe/ids.h"
#include "mainframe/keptdrawing.h"
#include "mainframe/mainframe.h"
#include "mainframe/notice.h"
#include "scratchfolder.h"

namespace
{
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

} // namespace

using FrenchTest = MainFrameTest;

TEST_F(FrenchTest, FileChoosersShowGtkAndToolkitTextsInFrench)
{
    const struct
    {
        int command;
        std::vector<std::string> french;
        std::vector<std::string> english;
    } choosers[] = {
        {ID_OPEN,
         {"Choisir un fichier", "Nom", "Taille", "Modifié", "Annuler", "Ouvrir"},
         {"Name", "Size", "Modified", "Cancel", "Open"}},
        {ID_SAVE,
         {"Enregistrer un fichier", "Nom\u00a0:", "Nom", "Annuler", "Enregistrer", "Créer"},
         {"Name:", "Name", "Cancel", "Save", "Create"}},
    };
    for (const auto& c : choosers)
    {
        bool inspected = false;
        wxTEST_DIALOG(SendCommand(*frame, c.command), InspectFile([&](wxFileDialog& dialog) {
                          inspected = true;
                          EXPECT_TRUE(Shows(Texts(dialog), c.french, c.english)) << dialog.GetTitle();
                          // The filter's label is the toolkit's, made from the wildcard.
                          GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog.GetHandle()));
                          ASSERT_EQ(g_slist_length(filters), 1u);
                          EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)),
                                       "Fichiers (*.tri)");
                          g_slist_free(filters);
                      }));
        EXPECT_TRUE(inspected) << "command " << c.command << " showed no chooser";
    }
}

TEST_F(FrenchTest, HelpWindowAndItsOptionsDialogAreFrench)
{
    SendCommand(*frame, ID_HELP);
    wxHtmlHelpFrame* help = frame->GetHelp()->GetFrame();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(WaitFor([&] { return help->IsShownOnScreen(); })) << "the help window never came";
    EXPECT_TRUE(Shows(Texts(*help),
                      {"Aide\u00a0: Bienvenue dans Kavoru", "Table des matières", "Index", "Chercher",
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
    CloseHelp(*frame);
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

// --- The buttons that the help book names ------------------------------------

namespace
{
// Every label of the menus, context menus and tools: the commands, which the
// help names in bold too.
void AddCommands(const wxMenu& menu, std::set<std::string>& labels)
{
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        labels.insert(item->GetItemLabelText().utf8_string());
        if (item->GetSubMenu())
            AddCommands(*item->GetSubMenu(), labels);
    }
}

std::set<std::string> Commands(CMainFrame& frame)
{
    std::set<std::string> labels;
    const wxMenuBar& bar = *frame.GetMenuBar();
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
    {
        labels.insert(bar.GetMenuLabelText(i).utf8_string());
        AddCommands(*bar.GetMenu(i), labels);
    }
    AddCommands(*frame.GetMenuFond(), labels);
    AddCommands(*frame.GetMenuTri(), labels);
    for (size_t i = 0; i < frame.GetMyToolbar()->GetToolsCount(); ++i)
        labels.insert(frame.GetMyToolbar()->GetToolByPos(static_cast<int>(i))->GetLabel().utf8_string());
    return labels;
}

// Replaces every `from` in `text` by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A piece of HTML as it reads: tags left out, the entities that the help
// uses decoded, white space made single spaces.
std::string Plain(const std::string& html)
{
    std::string text;
    bool inTag = false;
    for (const char c : html)
    {
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag)
            text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    }
    text = Replaced(Replaced(text, "&nbsp;", " "), "&gt;", ">");
    std::string single;
    for (const char c : text)
    {
        if (!(c == ' ' && (single.empty() || single.back() == ' ')))
            single += c;
    }
    if (!single.empty() && single.back() == ' ')
        single.pop_back();
    return single;
}

// The texts that a help page sets in bold.
std::vector<std::string> BoldTexts(const std::filesystem::path& page)
{
    const std::string text = ReadFile(page);
    std::vector<std::string> bold;
    for (size_t open = text.find("<b>"); open != std::string::npos; open = text.find("<b>", open + 3))
    {
        const size_t close = text.find("</b>", open);
        if (close == std::string::npos)
            break;
        bold.push_back(Plain(text.substr(open + 3, close - open - 3)));
    }
    return bold;
}

// Shows the save chooser on `existing`, accepts it, and reads the buttons of
// the question that GTK asks before replacing the file; answers "no" to
// both.
std::set<std::string> ReplaceQuestionAnswers(CMainFrame& frame, const std::string& existing)
{
    // The chooser that Enregistrer shows, let on screen for real.
    GtkWidget* widget = nullptr;
    ChooserOnScreen seen([&](wxFileDialog& dialog) { widget = GTK_WIDGET(dialog.GetHandle()); });
    const std::string before = ReadFile(existing);
    std::set<std::string> labels;
    bool asked = false;
    // A first chooser may take seconds to come under load: each step waits
    // up to 20 s, and the chooser is closed in any case, so that the test
    // ends.
    When accept(
        [&] { return widget != nullptr && gtk_widget_get_mapped(widget); },
        [&] {
            GtkFileChooser* files = GTK_FILE_CHOOSER(widget);
            const std::string name = std::filesystem::path(existing).filename().string();
            const auto taken = [&] {
                char* chosen = gtk_file_chooser_get_filename(files);
                char* typed = gtk_file_chooser_get_current_name(files);
                const bool both = chosen && typed && existing == chosen && name == typed;
                g_free(chosen);
                g_free(typed);
                return both;
            };
            // The chooser takes the file in asynchronously, its folder then
            // the name in its name field, and now and then an earlier
            // folder's loading empties that field again: the file is chosen
            // again until the chooser asks.
            for (int attempt = 0; attempt < 5 && !asked; ++attempt)
            {
                gtk_file_chooser_set_filename(files, existing.c_str());
                WaitFor(taken);
                gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
                // Not asked by then, the chooser is taken to have lost the name.
                WaitFor([&] { return asked || OtherDialog(widget) != nullptr; }, 5000);
            }
        },
        20);
    When answer(
        [&] { return widget != nullptr && OtherDialog(widget) != nullptr; },
        [&] {
            GtkWidget* question = OtherDialog(widget);
            labels = AnswersOf(question);
            asked = true;
            gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
        },
        20);
    When cancel([&] { return asked && !OtherDialog(widget); },
                [&] { gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL); }, 20);
    When giveUp([&] { return widget != nullptr && !asked && !cancel.IsRunning(); },
                [&] { gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL); }, 25);
    SendCommand(frame, ID_SAVE);
    EXPECT_NE(widget, nullptr) << "Enregistrer showed no chooser";
    EXPECT_EQ(ReadFile(existing), before) << "the chooser was accepted";
    return labels;
}
} // namespace

// The help book names each button as the French toolkit shows it: a bold
// word that is a button's label (or a usual one) on a page is shown by a
// button of a window that page describes, or is a command; and every button
// of those windows is named on one of their pages.
TEST_F(FrenchTest, TheHelpNamesEachButtonAsItIsShown)
{
    std::map<std::string, std::set<std::string>> buttons = {
        {"Epaisseur", ButtonsOf(GTK_WIDGET(frame->GetDlgEpaisseur()->GetHandle()))},
        {"Couleur", ButtonsOf(GTK_WIDGET(frame->GetDlgCouleur()->GetHandle()))},
        {"Propriétés", ButtonsOf(GTK_WIDGET(frame->GetDlgTriProp()->GetHandle()))},
        {"Gestion", ButtonsOf(GTK_WIDGET(frame->GetDlgTriangles()->GetHandle()))},
        {"Version", ButtonsOf(GTK_WIDGET(frame->GetDlgVersion()->GetHandle()))},
    };
    for (const auto& [name, command] : {std::pair{"ouverture", ID_OPEN}, std::pair{"enregistrement", ID_SAVE}})
    {
        wxTEST_DIALOG(SendCommand(*frame, command), InspectFile([&, name = name](wxFileDialog& dialog) {
                          buttons[name] = AnswersOf(GTK_WIDGET(dialog.GetHandle()));
                      }));
    }
    When answer([] { return OtherDialog(nullptr) != nullptr; },
                [&] {
                    GtkWidget* box = OtherDialog(nullptr);
                    buttons["message d'erreur"] = AnswersOf(box);
                    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                });
    frame->OpenDrawing("/nonexistent/dessin.tri");
    const ScratchFolder scratch{"kavoru-french"};
    const std::filesystem::path existing = scratch / "dessin.tri";
    WriteFile(existing, "0\n50 50 200 \n\n");
    buttons["question de remplacement"] = ReplaceQuestionAnswers(*frame, existing.string());
    // The notice over a drawing brought back from an earlier run.
    const std::filesystem::path kept = scratch / "kavoru";
    std::filesystem::create_directories(kept);
    std::filesystem::permissions(kept, std::filesystem::perms(0700));
    WriteFile(kept / "garde-v1-20260101-000000-1.tri", "1\n50 50 200 \n\ngarde\n0 0 50 0 0 50 \n1 2 3 \n1 \n\n");
    frame->GetKeptDrawing().Start(kept.string());
    frame->GetKeptDrawing().BringBack();
    ASSERT_NE(frame->GetKeptDrawing().GetNotice(), nullptr) << "no drawing brought back";
    buttons["bandeau"] = ButtonsOf(GTK_WIDGET(frame->GetKeptDrawing().GetNotice()->GetHandle()));

    const std::map<std::string, std::vector<std::string>> pagesWindows = {
        {"epaisseur.html", {"Epaisseur"}},
        {"couleur.html", {"Couleur"}},
        {"proprietes.html", {"Propriétés"}},
        {"gestion.html", {"Gestion"}},
        {"version.html", {"Version"}},
        {"dialogues.html", {"Epaisseur", "Couleur", "Propriétés", "Gestion", "Version"}},
        {"raccourcis.html", {"Epaisseur", "Couleur", "Propriétés"}},
        {"fichiers.html", {"ouverture", "enregistrement", "message d'erreur", "question de remplacement", "bandeau"}},
    };
    std::set<std::string> buttonWords = {"OK", "Ok", "Valider", "Accepter", "Annuler", "Fermer", "Oui",
                                         "Non", "Appliquer", "Remplacer", "Enregistrer", "Ouvrir"};
    for (const auto& [window, labels] : buttons)
    {
        EXPECT_FALSE(labels.empty()) << "no button read in the " << window << " window";
        buttonWords.insert(labels.begin(), labels.end());
    }
    const std::set<std::string> commands = Commands(*frame);

    std::map<std::string, std::set<std::string>> named; // by window
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator("aide"))
    {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        const std::string page = entry.path().filename().string();
        const auto described = pagesWindows.find(page);
        std::set<std::string> shown;
        if (described != pagesWindows.end())
        {
            for (const std::string& window : described->second)
                shown.insert(buttons[window].begin(), buttons[window].end());
        }
        for (const std::string& bold : BoldTexts(entry.path()))
        {
            if (!buttonWords.count(bold) || commands.count(bold))
                continue;
            EXPECT_TRUE(shown.count(bold)) << page << " names a button \"" << bold
                                           << "\" that none of the windows it describes shows";
            if (described != pagesWindows.end())
                for (const std::string& window : described->second)
                    if (buttons[window].count(bold))
                        named[window].insert(bold);
        }
    }
    EXPECT_GT(pages, 10) << "the help book's pages were not found in aide/";
    for (const auto& [window, labels] : buttons)
    {
        for (const std::string& label : labels)
        {
            EXPECT_TRUE(named[window].count(label) || commands.count(label))
                << "the " << window << " window shows a button \"" << label << "\" that its pages do not name";
        }
    }
}
