// The triangle management dialog, run modally for real: each case acts on
// the list and its buttons, then reads the list, the buttons, the scene and
// the canvas while the dialog is still open.

#include <map>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "dialoghooks.h"
#include "dialogs/dialogids.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "scenesetup.h"

namespace
{
// The triangles all cover the centre, so the canvas shows there the colour
// of the last one in the table.
const std::map<std::string, wxColour> kColours = {
    {"A", wxColour(255, 0, 0)},
    {"B", wxColour(0, 255, 0)},
    {"C", wxColour(0, 0, 255)},
    {"D", wxColour(255, 255, 0)},
};
const char* const kNames[] = {"A", "B", "C", "D"};

enum class Act
{
    Select,      // the user selects entry `index`
    Prop,        // "Propriétés"; a properties dialog is expected if `name` is set
    DoubleClick, // a real double click on entry `index`, renaming it to `name`
    Up,          // "Reculer"
    Down,        // "Avancer"
    Suppr        // "Supprimer"
};

struct Step
{
    Act act;
    int index = -1;
    const char* name = nullptr; // typed into the properties dialog, then OK
};

struct ManageCase
{
    const char* what;
    int count;
    std::vector<Step> steps;
    std::vector<std::string> order; // list entries and table order afterwards
    int selection;
    bool up;
    bool down;
};

const ManageCase kCases[] = {
    {"opening on three selects the first", 3, {}, {"A", "B", "C"}, 0, false, true},
    {"a single triangle allows no move", 1, {}, {"A"}, 0, false, false},
    {"selecting the last", 3, {{Act::Select, 2}}, {"A", "B", "C"}, 2, true, false},
    {"selecting a middle one", 3, {{Act::Select, 1}}, {"A", "B", "C"}, 1, true, true},
    {"Avancer on the first of three", 3, {{Act::Down}}, {"B", "A", "C"}, 1, true, true},
    {"Avancer on the first of two brings it on top", 2, {{Act::Down}}, {"B", "A"}, 1, true, false},
    {"Reculer on the second of two", 2, {{Act::Select, 1}, {Act::Up}}, {"B", "A"}, 0, false, true},
    {"Avancer then Reculer give the order back", 3,
     {{Act::Select, 1}, {Act::Down}, {Act::Up}}, {"A", "B", "C"}, 1, true, true},
    {"Reculer on the first does nothing", 3, {{Act::Up}}, {"A", "B", "C"}, 0, false, true},
    {"Avancer on the last does nothing", 3, {{Act::Select, 2}, {Act::Down}}, {"A", "B", "C"}, 2,
     true, false},
    {"Supprimer in the middle selects the entry before", 4, {{Act::Select, 2}, {Act::Suppr}},
     {"A", "B", "D"}, 1, true, true},
    {"Supprimer on the first leaves no selection", 4, {{Act::Suppr}}, {"B", "C", "D"}, -1, false,
     false},
    {"Supprimer on the last", 4, {{Act::Select, 3}, {Act::Suppr}}, {"A", "B", "C"}, 2, true, false},
    {"without a selection every button does nothing", 3,
     {{Act::Suppr}, {Act::Up}, {Act::Down}, {Act::Prop}, {Act::Suppr}}, {"B", "C"}, -1, false,
     false},
    {"deleting the only triangle leaves an empty list", 1,
     {{Act::Suppr}, {Act::Prop}, {Act::Suppr}, {Act::Up}, {Act::Down}}, {}, -1, false, false},
    {"renaming through Propriétés", 3, {{Act::Select, 1}, {Act::Prop, -1, "mon triangle"}},
     {"A", "mon_triangle", "C"}, 1, true, true},
    {"renaming through a double click", 3, {{Act::Select, 1}, {Act::DoubleClick, 0, "deux  mots"}},
     {"deux__mots", "B", "C"}, 0, false, true},
};

wxButton& Button(wxDialog& dialog, int id)
{
    return *static_cast<wxButton*>(dialog.FindWindow(id));
}

// A real double click on an entry, found by hit-testing down the list.
void DoubleClickEntry(wxListBox& list, int index)
{
    int first = -1, last = -1;
    for (int y = 0; y < list.GetClientSize().y; ++y)
    {
        if (list.HitTest(wxPoint(20, y)) == index)
        {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    ASSERT_GE(first, 0) << "entry " << index << " not found in the list";
    wxUIActionSimulator simulator;
    simulator.MouseMove(list.ClientToScreen(wxPoint(20, (first + last) / 2)));
    ASSERT_TRUE(Settle()) << "the toolkit never settled after the pointer's move";
    simulator.MouseDblClick();
}

// What the dialog and the scene look like after a case's steps.
struct Observed
{
    std::vector<std::string> list;
    std::vector<std::string> table;
    int selection = -2;
    bool up = false, down = false, prop = false, suppr = false;
    Rgb centre;
};
} // namespace

class ManageDialogTest : public MainFrameTest
{
protected:
    void Run(const ManageCase& c)
    {
        for (int i = 0; i < c.count; ++i)
            AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, kColours.at(kNames[i]),
                           kNames[i]);
        frame->MiseAJour();
        frame->DrawingChanged();
        frame->Actualiser();

        Observed seen;
        ModalDriver driver;
        driver.Then<TrianglesDialog>([&](TrianglesDialog& dialog) {
            wxListBox& list = *dialog.GetItemList();
            for (const Step& step : c.steps)
                Do(dialog, list, step);
            for (unsigned i = 0; i < list.GetCount(); ++i)
                seen.list.push_back(list.GetString(i).utf8_string());
            for (int i = 0; i < frame->GetNumTri(); ++i)
                seen.table.push_back(frame->GetTriangle(i)->GetNom().utf8_string());
            seen.selection = list.GetSelection();
            seen.up = Button(dialog, ID_BTN_TRI_UP).IsEnabled();
            seen.down = Button(dialog, ID_BTN_TRI_DOWN).IsEnabled();
            seen.prop = Button(dialog, ID_BTN_TRI_PROP).IsEnabled();
            seen.suppr = Button(dialog, ID_BTN_TRI_SUPPR).IsEnabled();
            seen.centre = SceneColour(*frame, 0, 0);
            PressButton(Button(dialog, wxID_OK));
        });
        for (const Step& step : c.steps)
        {
            if (step.name)
            {
                driver.Then<TriPropDialog>([name = step.name](TriPropDialog& dialog) {
                    dialog.GetItemNom()->SetValue(wxString::FromUTF8(name));
                    PressButton(Button(dialog, wxID_OK));
                });
            }
        }

        SendCommand(*frame, ID_MANAGE);

        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(seen.list, c.order);
        EXPECT_EQ(seen.table, c.order);
        EXPECT_EQ(seen.selection, c.selection);
        EXPECT_EQ(seen.up, c.up) << "Reculer";
        EXPECT_EQ(seen.down, c.down) << "Avancer";
        EXPECT_TRUE(seen.prop && seen.suppr) << "Propriétés and Supprimer stay enabled";
        const auto top = c.order.empty() ? kColours.end() : kColours.find(c.order.back());
        const wxColour expected = c.order.empty() ? frame->GetBgColor() : top->second;
        EXPECT_TRUE(ColourNear(seen.centre, expected)) << "the canvas was repainted at once";
        const bool any = !c.order.empty();
        EXPECT_EQ(frame->GetMenuBar()->IsEnabled(ID_MANAGE), any);
        EXPECT_EQ(frame->GetMenuFond()->IsEnabled(ID_MANAGE), any);
    }

private:
    void Do(TrianglesDialog& dialog, wxListBox& list, const Step& step)
    {
        switch (step.act)
        {
        case Act::Select:
            SelectEntry(list, step.index);
            break;
        case Act::Prop:
            PressButton(Button(dialog, ID_BTN_TRI_PROP));
            break;
        case Act::DoubleClick:
        {
            DoubleClickEntry(list, step.index);
            EXPECT_TRUE(WaitFor([&] {
                return list.GetSelection() == step.index &&
                       frame->GetTriangle(step.index)->GetNom() != kNames[step.index];
            })) << "the double click opened no properties";
            break;
        }
        case Act::Up:
            PressButton(Button(dialog, ID_BTN_TRI_UP));
            break;
        case Act::Down:
            PressButton(Button(dialog, ID_BTN_TRI_DOWN));
            break;
        case Act::Suppr:
            PressButton(Button(dialog, ID_BTN_TRI_SUPPR));
            break;
        }
    }
};

TEST_F(ManageDialogTest, Cases)
{
    for (const ManageCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        Run(c);
        frame->SetNumTri(0);
        frame->MiseAJour();
    }
}

// The list is rebuilt from the scene at each opening, after changes made
// while the dialog was hidden.
TEST_F(ManageDialogTest, EachOpeningShowsTheSceneAsItIsThen)
{
    Run(kCases[0]);
    frame->SupprTri(1);
    AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(255, 255, 0), "D");
    frame->MiseAJour();

    ModalDriver driver;
    std::vector<std::string> names;
    int selection = -2;
    driver.Then<TrianglesDialog>([&](TrianglesDialog& dialog) {
        for (const wxString& name : dialog.GetItemList()->GetStrings())
            names.push_back(name.utf8_string());
        selection = dialog.GetItemList()->GetSelection();
        SendCloseBox(dialog);
    });
    SendCommand(*frame, ID_MANAGE);
    EXPECT_TRUE(driver.AllDone());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(selection, 0);
}

// The scene leaves the dialog's list alone: a deletion from the context menu
// while the dialog is hidden shows in the list at its next showing, which
// starts on the first entry.
TEST_F(ManageDialogTest, SceneDeletionShowsAtTheNextShowing)
{
    for (const char* name : kNames)
        AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, kColours.at(name), name);
    frame->MiseAJour();
    TrianglesDialog& dialog = *frame->GetDlgTriangles();
    dialog.Initialiser();
    wxListBox& list = *dialog.GetItemList();

    frame->SupprTri(2);
    EXPECT_EQ(list.GetCount(), 4u) << "the scene rebuilt the dialog's list";
    dialog.Initialiser();
    EXPECT_EQ(list.GetStrings(), wxArrayString(3, std::vector<wxString>{"A", "B", "D"}.data()));
    EXPECT_EQ(list.GetSelection(), 0);
}

// A move button pressed from the keyboard may grey itself out; the keyboard
// then goes on from the list, on the triangle just moved. A button that stays
// enabled keeps the focus.
TEST_F(ManageDialogTest, FocusLeavesAButtonThatGreysOut)
{
    struct FocusCase
    {
        const char* what;
        int count;
        int row;                // selected with the arrow keys
        std::vector<int> tabs;  // from the list to the button, then Space
        std::vector<std::string> order;
        int selection;
        bool listFocused;       // else the button pressed keeps it
        int arrow;              // then typed in the list: it moves on from the moved row
        int after;
    };
    const FocusCase cases[] = {
        {"Reculer on the second of three", 3, 1, {WXK_TAB, WXK_TAB}, {"B", "A", "C"}, 0, true,
         WXK_DOWN, 1},
        {"Avancer on the second of three", 3, 1, {WXK_TAB, WXK_TAB, WXK_TAB}, {"A", "C", "B"}, 2,
         true, WXK_UP, 1},
        {"Reculer on the third of four stays", 4, 2, {WXK_TAB, WXK_TAB}, {"A", "C", "B", "D"}, 1,
         false, 0, 1},
    };
    const int buttonIds[] = {ID_BTN_TRI_PROP, ID_BTN_TRI_UP, ID_BTN_TRI_DOWN};
    for (const FocusCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.count; ++i)
            AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, kColours.at(kNames[i]),
                           kNames[i]);
        frame->MiseAJour();

        std::vector<std::string> names;
        int selection = -2, after = -2;
        const wxWindow* pressed = nullptr;
        const wxWindow* focus = nullptr;
        const wxWindow* listWindow = nullptr;
        ModalDriver driver;
        driver.Then<TrianglesDialog>([&](TrianglesDialog& dialog) {
            wxListBox& list = *dialog.GetItemList();
            listWindow = &list;
            TypeKeyIn(list, WXK_HOME);
            for (int i = 0; i < c.row; ++i)
                TypeIntoDialog(dialog, {WXK_DOWN});
            EXPECT_TRUE(WaitFor([&] { return list.GetSelection() == c.row; }));
            TypeIntoDialog(dialog, c.tabs);
            pressed = &Button(dialog, buttonIds[c.tabs.size() - 1]);
            EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pressed; }))
                << "Tab did not reach the button";
            // Returns once the press and the focus's move have run.
            TypeIntoDialog(dialog, {WXK_SPACE});
            WaitFor([&] { return list.GetSelection() == c.selection; });
            focus = wxWindow::FindFocus();
            for (const wxString& name : list.GetStrings())
                names.push_back(name.utf8_string());
            selection = list.GetSelection();
            if (c.arrow)
            {
                TypeIntoDialog(dialog, {c.arrow});
                WaitFor([&] { return list.GetSelection() == c.after; });
            }
            after = list.GetSelection();
            PressButton(Button(dialog, wxID_OK));
        });
        SendCommand(*frame, ID_MANAGE);

        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(names, c.order);
        EXPECT_EQ(selection, c.selection) << "the moved triangle stays selected";
        EXPECT_EQ(focus, c.listFocused ? listWindow : pressed);
        EXPECT_EQ(after, c.after) << "the list's cursor is on the moved triangle";
        frame->SetNumTri(0);
        frame->MiseAJour();
    }
}
