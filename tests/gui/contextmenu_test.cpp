// The two context menus, popped up by real right clicks on the canvas and
// driven by real keys and clicks while the toolkit's popup loop runs.

#include <functional>
#include <optional>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "popupwatch.h"
#include "realinput.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"

namespace
{
const wxColour kBlue(0, 0, 255);
const wxColour kYellow(255, 255, 0);
} // namespace

class ContextMenuTest : public MainFrameTest
{
protected:
    enum class Menu
    {
        Background, // menu_fond
        Triangle,   // menu_tri
    };

    // What was on screen while a popup was open.
    struct Popup
    {
        wxMenu* menu = nullptr; // the first menu that opened
        bool up = false;        // "Reculer" enabled
        bool down = false;      // "Avancer" enabled
        bool manage = false;    // "Gestion des triangles" enabled
        int selected = -2;      // sel_tri while the menu was up
    };

    void SetUp() override
    {
        MainFrameTest::SetUp();
        popups.emplace(*frame, [this](wxMenu& menu) {
            popup.menu = &menu;
            popup.up = frame->GetMenuTri()->IsEnabled(ID_TRI_UP);
            popup.down = frame->GetMenuTri()->IsEnabled(ID_TRI_DOWN);
            popup.manage = frame->GetMenuFond()->IsEnabled(ID_MANAGE);
            popup.selected = frame->GetSelTri();
            // Keys meant for the other menu would choose some command of this
            // one, maybe a dialog that nothing answers: close it instead.
            if (popup.menu != MenuOf(expected))
                popups->Then(50, [] { TypeKeys({WXK_ESCAPE}); });
            else if (whileOpen)
                popups->Then(50, whileOpen);
        });
    }

    wxMenu* MenuOf(Menu which) const
    {
        return which == Menu::Triangle ? frame->GetMenuTri() : frame->GetMenuFond();
    }

    static const char* NameOf(Menu which)
    {
        return which == Menu::Triangle ? "the triangle menu" : "the background menu";
    }

    // A real right click at a scene point, where the `wanted` menu should
    // open; `whileOpen` runs once it is up. Returns when the popup has closed
    // and its command has been handled. Another menu fails the test, and is
    // closed without a command.
    Popup RightClick(Menu wanted, const wxPoint& scene, std::function<void()> inPopup)
    {
        popup = Popup();
        expected = wanted;
        whileOpen = std::move(inPopup);
        popups->RightClick(frame->GetCanvas()->ClientToScreen(SceneToPixel(*frame, scene.x, scene.y)));
        EXPECT_TRUE(popups->OpenedAndClosed());
        if (popup.menu && popup.menu != MenuOf(wanted))
        {
            ADD_FAILURE() << "at (" << scene.x << ", " << scene.y << ") "
                          << NameOf(wanted == Menu::Triangle ? Menu::Background : Menu::Triangle)
                          << " opened instead of " << NameOf(wanted);
        }
        EXPECT_TRUE(Settle()) << "the toolkit never settled after the context menu";
        return popup;
    }

    // Right click, then keys typed into the open menu.
    Popup RightClickAndType(Menu wanted, const wxPoint& scene, std::vector<int> keys)
    {
        return RightClick(wanted, scene, [keys] { TypeKeys(keys); });
    }

    // Three triangles over the centre, each also with a corner of its own.
    void ThreeOverlapping()
    {
        AppendTriangle(*frame, {-120, -80}, {80, -80}, {-20, 100}, kRed, "rouge");
        AppendTriangle(*frame, {-80, -80}, {120, -80}, {20, 100}, kGreen, "vert");
        AppendTriangle(*frame, {-100, -60}, {100, -60}, {0, -140}, kBlue, "bleu");
        frame->MiseAJour();
        frame->DrawingChanged();
        frame->Actualiser();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < frame->GetNumTri(); ++i)
            names.push_back(frame->GetTriangle(i)->GetNom().utf8_string());
        return names;
    }

    Popup popup;
    Menu expected = Menu::Background;
    std::function<void()> whileOpen;
    std::optional<PopupWatch> popups;
};

TEST_F(ContextMenuTest, TheMenuDependsOnWhatLiesStrictlyUnderThePointer)
{
    AppendTriangle(*frame, {-100, -50}, {0, -50}, {-50, 50}, kRed, "gauche");
    AppendTriangle(*frame, {0, -50}, {-50, 50}, {50, 50}, kGreen, "voisin"); // shares an edge
    AppendTriangle(*frame, {-80, -40}, {-40, -40}, {-60, 0}, kBlue, "dessus"); // over "gauche"
    AppendTriangle(*frame, {100, 100}, {150, 150}, {200, 200}, kYellow, "plat");
    frame->MiseAJour();
    frame->DrawingChanged();
    frame->Actualiser();

    const struct
    {
        const char* where;
        wxPoint scene;
        bool triangleMenu;
        int selected;
    } cases[] = {
        {"inside the first only", {-90, -45}, true, 0},
        {"inside two overlapping: the one on top", {-60, -30}, true, 2},
        {"inside the second only", {0, 30}, true, 1},
        {"beside every triangle", {-200, 150}, false, -1},
        {"on the edge shared by two", {-25, 0}, false, -1},
        {"on a corner", {-100, -50}, false, -1},
        {"on a flat triangle", {150, 150}, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        const Popup shown =
            RightClickAndType(c.triangleMenu ? Menu::Triangle : Menu::Background, c.scene, {WXK_ESCAPE});
        EXPECT_EQ(shown.menu, c.triangleMenu ? frame->GetMenuTri() : frame->GetMenuFond());
        EXPECT_EQ(shown.selected, c.selected);
        EXPECT_EQ(frame->GetSelTri(), c.selected);
        EXPECT_EQ(frame->GetNumTri(), 4) << "Escape chose nothing";
    }
}

TEST_F(ContextMenuTest, ReculerAndAvancerOnlyWhereTheMoveExists)
{
    const struct
    {
        const char* what;
        int count;
        int index;
        bool up;
        bool down;
    } cases[] = {
        {"first of three", 3, 0, false, true},
        {"middle of three", 3, 1, true, true},
        {"last of three", 3, 2, true, false},
        {"the only one", 1, 0, false, false},
    };
    const wxColour colours[] = {kRed, kGreen, kBlue};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->SetNumTri(0);
        // Side by side, so that each can be hit alone.
        for (int i = 0; i < c.count; ++i)
            AppendTriangle(*frame, {-150 + 100 * i, -40}, {-70 + 100 * i, -40}, {-110 + 100 * i, 40},
                           colours[i], "t");
        frame->MiseAJour();
        frame->DrawingChanged();
        frame->Actualiser();

        const Popup shown = RightClickAndType(Menu::Triangle, {-110 + 100 * c.index, 0}, {WXK_ESCAPE});
        EXPECT_EQ(shown.menu, frame->GetMenuTri());
        EXPECT_EQ(shown.up, c.up) << "Reculer";
        EXPECT_EQ(shown.down, c.down) << "Avancer";
        EXPECT_TRUE(frame->GetMenuTri()->IsEnabled(ID_TRI_PROP));
        EXPECT_TRUE(frame->GetMenuTri()->IsEnabled(ID_TRI_SUPPR));
    }
}

// The toolkit skips a disabled item: on the first triangle, the second Down
// lands on "Avancer", not on the disabled "Reculer".
TEST_F(ContextMenuTest, ADisabledMoveCannotBeChosen)
{
    ThreeOverlapping();
    RightClickAndType(Menu::Triangle, {-110, -70}, {WXK_DOWN, WXK_DOWN, WXK_RETURN});
    EXPECT_EQ(Names(), (std::vector<std::string>{"vert", "rouge", "bleu"}));
}

TEST_F(ContextMenuTest, EachTriangleCommandActsOnTheTriangleUnderThePointer)
{
    const struct
    {
        const char* what;
        int downs; // item in menu_tri: 1 Propriétés ... 4 Supprimer
        std::vector<std::string> names;
        wxColour centre; // what the canvas shows at (0, 0) right after
    } cases[] = {
        {"Reculer", 2, {"vert", "rouge", "bleu"}, kRed},
        {"Avancer", 3, {"rouge", "bleu", "vert"}, kGreen},
        {"Supprimer", 4, {"rouge", "bleu"}, kRed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->SetNumTri(0);
        ThreeOverlapping();
        // (110, -70) lies inside the green triangle only; (0, 0) inside the
        // red and the green, not the blue.
        std::vector<int> keys(c.downs, WXK_DOWN);
        keys.push_back(WXK_RETURN);
        const Popup shown = RightClickAndType(Menu::Triangle, {110, -70}, keys);
        EXPECT_EQ(shown.selected, 1);
        EXPECT_EQ(Names(), c.names);
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), c.centre));
        // Each is a change of its own, undone and redone whole.
        SendCommand(*frame, ID_UNDO);
        EXPECT_EQ(Names(), (std::vector<std::string>{"rouge", "vert", "bleu"}));
        SendCommand(*frame, ID_REDO);
        EXPECT_EQ(Names(), c.names);
    }
}

TEST_F(ContextMenuTest, ProprietesEditsTheTriangleUnderThePointer)
{
    ThreeOverlapping();
    ModalDriver driver;
    driver.Then<TriPropDialog>([](TriPropDialog& dialog) {
        dialog.GetItemNom()->SetValue("choisi");
        dialog.GetItemRouge()->SetValue(255);
        dialog.GetItemVert()->SetValue(255);
        dialog.GetItemBleu()->SetValue(255);
        PressButton(*static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
    });
    RightClickAndType(Menu::Triangle, {110, -70}, {WXK_DOWN, WXK_RETURN});
    EXPECT_TRUE(driver.AllDone());
    EXPECT_EQ(Names(), (std::vector<std::string>{"rouge", "choisi", "bleu"}));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 110, -70), wxColour(255, 255, 255)));
}

// The menu's top-left corner is at the pointer: a real click a little below
// and right of where the right click was lands on the first item.
TEST_F(ContextMenuTest, TheMenuOpensRightUnderThePointer)
{
    ThreeOverlapping();
    ModalDriver driver;
    driver.Then<TriPropDialog>([](TriPropDialog& dialog) { SendCloseBox(dialog); });
    const wxPoint pointer =
        frame->GetCanvas()->ClientToScreen(SceneToPixel(*frame, 110, -70));
    Later click;
    RightClick(Menu::Triangle, {110, -70}, [&] {
        // The toolkit ignores a release too soon after the popup opened.
        click.Run(700, [&] {
            wxUIActionSimulator simulator;
            simulator.MouseMove(pointer + wxPoint(25, 10));
            simulator.MouseClick();
        });
    });
    EXPECT_TRUE(driver.AllDone()) << "the click did not land on Propriétés";
}

TEST_F(ContextMenuTest, ARightClickAbandonsTheConstructionBeforeTheHitTest)
{
    ThreeOverlapping();
    StartDrawing(*frame);
    // Two corners of a triangle around (-200, 150), then the pointer beyond.
    ReleaseAt(*frame, {{-250, 120}, {-150, 120}});
    const wxPoint pointer = SceneToPixel(*frame, -200, 200);
    SendCanvasMouse(*frame, wxEVT_MOTION, pointer.x, pointer.y);
    ASSERT_EQ(frame->GetCurPoint(), 2);

    const Popup shown = RightClickAndType(Menu::Background, {-200, 140}, {WXK_ESCAPE});
    EXPECT_EQ(shown.menu, frame->GetMenuFond()) << "the unfinished triangle is not hit";
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
    EXPECT_EQ(frame->GetNumTri(), 3);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -200, 120), frame->GetBgColor()))
        << "the construction outline is gone";
}

// "Gestion des triangles" in the background menu follows the scene, as in the
// menu bar. Disabled, the toolkit skips it and Return takes the next item.
TEST_F(ContextMenuTest, GestionDesTrianglesFollowsTheScene)
{
    const std::vector<int> toManage = {WXK_DOWN, WXK_DOWN, WXK_RIGHT, WXK_RETURN};
    {
        ModalDriver driver;
        driver.Then<CouleurDialog>([](CouleurDialog& dialog) { SendCloseBox(dialog); });
        const Popup shown = RightClickAndType(Menu::Background, {0, 0}, toManage);
        EXPECT_EQ(shown.menu, frame->GetMenuFond());
        EXPECT_FALSE(shown.manage);
        EXPECT_TRUE(driver.AllDone()) << "Couleur du fond, the next item, opened";
    }

    StartDrawing(*frame);
    ReleaseAt(*frame, {{100, 100}, {150, 100}, {100, 150}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    {
        ModalDriver driver;
        driver.Then<TrianglesDialog>([](TrianglesDialog& dialog) { SendCloseBox(dialog); });
        const Popup shown = RightClickAndType(Menu::Background, {0, 0}, toManage);
        EXPECT_TRUE(shown.manage);
        EXPECT_TRUE(driver.AllDone());
    }

    frame->SupprTri(0);
    EXPECT_FALSE(frame->GetMenuFond()->IsEnabled(ID_MANAGE));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_MANAGE));
}

// The background menu's items reach the main window's commands.
TEST_F(ContextMenuTest, BackgroundMenuItemsOpenTheirDialogs)
{
    const struct
    {
        const char* what;
        std::vector<int> keys;
        std::function<void(ModalDriver&)> expect;
    } cases[] = {
        {"Epaisseur courante", {WXK_UP, WXK_RIGHT, WXK_RETURN},
         [](ModalDriver& d) { d.Then<EpaisseurDialog>([](EpaisseurDialog& e) { SendCloseBox(e); }); }},
        {"Couleur courante", {WXK_UP, WXK_RIGHT, WXK_DOWN, WXK_RETURN},
         [](ModalDriver& d) { d.Then<CouleurDialog>([](CouleurDialog& e) { SendCloseBox(e); }); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModalDriver driver;
        c.expect(driver);
        RightClickAndType(Menu::Background, {0, 0}, c.keys);
        EXPECT_TRUE(driver.AllDone());
    }
}

// --- Before the menus are built -------------------------------------------

// Just after start-up the menus may not be built yet: the first right click
// builds them, and they show the scene as it is by then.
class ContextMenuOnFirstUseTest : public ContextMenuTest
{
protected:
    ContextMenuOnFirstUseTest() { dialogBuild = DialogBuild::OnFirstUse; }
};

TEST_F(ContextMenuOnFirstUseTest, OnAnEmptyCanvasTheFirstRightClickOffersNoManagement)
{
    ASSERT_EQ(CountBuilt(*frame), 0);
    const Popup background = RightClickAndType(Menu::Background, {0, 0}, {WXK_ESCAPE});
    EXPECT_EQ(background.menu, frame->GetMenuFond());
    EXPECT_FALSE(background.manage) << "\"Gestion des triangles\" is enabled with no triangle";
}

TEST_F(ContextMenuOnFirstUseTest, TheFirstRightClickBuildsMenusThatKnowTheTrianglesDrawnBefore)
{
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-100, -60}, {100, -60}, {0, 90}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    ASSERT_EQ(CountBuilt(*frame), 0);

    const Popup background = RightClickAndType(Menu::Background, {200, 200}, {WXK_ESCAPE});
    EXPECT_EQ(background.menu, frame->GetMenuFond());
    EXPECT_TRUE(background.manage) << "\"Gestion des triangles\" is disabled with a triangle drawn";
    EXPECT_EQ(CountBuilt(*frame), 7);

    const Popup triangle = RightClickAndType(Menu::Triangle, {0, 0}, {WXK_ESCAPE});
    EXPECT_EQ(triangle.menu, frame->GetMenuTri());
    EXPECT_EQ(triangle.selected, 0);
}
