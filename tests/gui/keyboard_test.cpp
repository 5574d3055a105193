// Kavoru from the keyboard: real key presses through the X server, with the
// canvas focused as after start-up.

#include <vector>

#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "popupwatch.h"
#include "scenesetup.h"

namespace
{
// A key pressed `times` times in a row.
struct Key
{
    int code;
    int modifiers = wxMOD_NONE;
    int times = 1;
};

// Every pixel of the canvas as the last repaint drew it, bottom row first.
std::vector<unsigned char> CanvasImage(CMainFrame& frame)
{
    const wxSize device = frame.GetCanvas()->GetDeviceSize();
    std::vector<unsigned char> rgb(static_cast<size_t>(device.x) * device.y * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, device.x, device.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

class KeyboardTest : public MainFrameTest
{
protected:
    void Press(int key, int modifiers = wxMOD_NONE) { Keys({{key, modifiers}}); }

    // Real key presses, in order, to the focused canvas.
    void Keys(std::initializer_list<Key> keys)
    {
        frame->Raise();
        frame->GetCanvas()->SetFocus();
        Flush(60);
        wxUIActionSimulator simulator;
        for (const Key& key : keys)
            for (int i = 0; i < key.times; ++i)
                simulator.Char(key.code, key.modifiers);
        Flush(60);
    }

    // What a key that opens a context menu opened: the menu, and the
    // triangle that it is about (-1 for the background).
    struct Popup
    {
        wxMenu* menu = nullptr;
        int selected = -2;
    };

    // Presses the key and closes the menu that it opens with a real Escape.
    Popup PopupFromKey(const Key& key)
    {
        Popup popup;
        PopupWatch watch(*frame, [&](wxMenu& menu) {
            popup.menu = &menu;
            popup.selected = frame->GetSelTri();
            watch.Then(50, [] { TypeKeys({WXK_ESCAPE}); });
        });
        Keys({key});
        EXPECT_TRUE(watch.OpenedAndClosed());
        return popup;
    }

    void Triangles(int count)
    {
        frame->SetNumTri(0);
        for (int i = 0; i < count; ++i)
            AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(200, 0, 0), "t");
        frame->MiseAJour();
        frame->Actualiser();
    }

    // Drawing mode and the tool's pressed and enabled states, together.
    void ExpectDrawing(bool on, bool enabled = true)
    {
        EXPECT_EQ(frame->IsDrawing(), on);
        EXPECT_EQ(frame->GetMyToolbar()->GetToolState(ID_DRAW), on) << "the tool follows";
        EXPECT_EQ(frame->GetMyToolbar()->GetToolEnabled(ID_DRAW), enabled);
    }
};
} // namespace

// Ctrl-D is the "Dessiner" tool: on, then the canvas takes corners as from
// the tool, then off, keeping a half-entered triangle for later as the tool
// does.
TEST_F(KeyboardTest, CtrlDTogglesDrawingAsTheToolDoes)
{
    Press('d', wxMOD_CONTROL);
    ExpectDrawing(true);
    ReleaseAt(*frame, {{-100, -80}, {100, -80}});
    EXPECT_EQ(frame->GetCurPoint(), 2);

    Press('d', wxMOD_CONTROL);
    ExpectDrawing(false);
    EXPECT_EQ(frame->GetCurPoint(), 2) << "the construction waits, as with the tool";

    Press('d', wxMOD_CONTROL);
    ExpectDrawing(true);
    ReleaseAt(*frame, {{0, 100}});
    EXPECT_EQ(frame->GetNumTri(), 1);
    ExpectDrawing(true);
}

// While the drawing is full the tool is disabled, and so is Ctrl-D; a
// deletion gives both back.
TEST_F(KeyboardTest, CtrlDIsRefusedWhileTheDrawingIsFull)
{
    Triangles(MAX_TRIANGLES);
    Press('d', wxMOD_CONTROL);
    ExpectDrawing(false, false);
    ReleaseAt(*frame, {{-10, -10}, {10, -10}, {0, 10}});
    EXPECT_EQ(frame->GetNumTri(), MAX_TRIANGLES);

    frame->SupprTri(0);
    Press('d', wxMOD_CONTROL);
    ExpectDrawing(true);
}

// The keyboard alone draws the very triangle that three releases of the
// mouse draw at the same points: the cross moves 1 pixel, or 10 with Shift,
// and the free corner follows it as it follows the pointer.
TEST_F(KeyboardTest, KeysDrawTheTriangleThatTheMouseDraws)
{
    Press(WXK_SPACE);
    EXPECT_EQ(frame->GetTriangle(0), nullptr) << "no corner while drawing is off";

    Press('d', wxMOD_CONTROL);
    // From the centre to (-40, -30), to (45, -30), to (3, 52).
    Keys({{WXK_LEFT, wxMOD_SHIFT, 4}, {WXK_DOWN, wxMOD_SHIFT, 3}, {WXK_SPACE}});
    ASSERT_NE(frame->GetTriangle(0), nullptr);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(-40, -30));
    Keys({{WXK_RIGHT, wxMOD_SHIFT, 8}, {WXK_RIGHT, wxMOD_NONE, 5}});
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(45, -30)) << "the rubber band follows";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 20, -30), *wxBLACK)) << "the rubber band is drawn";
    Keys({{WXK_SPACE}, {WXK_UP, wxMOD_SHIFT, 8}, {WXK_UP, wxMOD_NONE, 2}});
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(3), wxPoint(45, 52));
    Keys({{WXK_LEFT, wxMOD_SHIFT, 4}, {WXK_LEFT, wxMOD_NONE, 2}, {WXK_RETURN}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    EXPECT_TRUE(frame->IsDrawing());
    drawingfile::Drawing byKeys = frame->GetDrawing();
    const std::vector<unsigned char> keysImage = CanvasImage(*frame);

    SendCommand(*frame, ID_NEW);
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-40, -30}, {45, -30}, {3, 52}});
    const drawingfile::Drawing byMouse = frame->GetDrawing();
    ASSERT_EQ(byMouse.triangles.size(), 1u);
    byKeys.triangles[0].name = byMouse.triangles[0].name; // numbered one after the other
    EXPECT_EQ(byKeys, byMouse);
    // The cross is where the keys left it, over the last corner, in both.
    EXPECT_TRUE(CanvasImage(*frame) == keysImage) << "the canvas shows the same picture";
}

// The cross appears only once a key moves it, white edged with black, so
// that some of it shows whatever lies under it.
TEST_F(KeyboardTest, TheCrossShowsOnAnyBackground)
{
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), frame->GetBgColor())) << "no cross before a key";
    Press(WXK_RIGHT);
    const wxColour backgrounds[] = {wxColour(50, 50, 200), *wxBLACK, *wxWHITE};
    for (const wxColour& background : backgrounds)
    {
        frame->SetBgColor(background.Red(), background.Green(), background.Blue());
        frame->Actualiser();
        SCOPED_TRACE(::testing::PrintToString(background));
        // The cross at (1, 0): white through its middle, black on either side.
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 1, 0), *wxWHITE));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 4, 0), *wxWHITE));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 1, -4), *wxWHITE));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 4, 1), *wxBLACK));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 4, -1), *wxBLACK));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 2, -4), *wxBLACK));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 20, 0), background)) << "a small cross";
    }
}

// Escape drops a half-entered triangle and leaves drawing on; the next
// corner starts a new one at the cross.
TEST_F(KeyboardTest, EscapeAbandonsAHalfEnteredTriangle)
{
    Keys({{'d', wxMOD_CONTROL}, {WXK_SPACE}, {WXK_RIGHT, wxMOD_SHIFT, 5}, {WXK_SPACE},
          {WXK_UP, wxMOD_SHIFT, 5}});
    ASSERT_EQ(frame->GetCurPoint(), 2);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 25, 0), *wxBLACK)) << "the outline before";

    Press(WXK_ESCAPE);
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_TRUE(frame->IsDrawing());
    EXPECT_EQ(frame->GetNumTri(), 0);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 25, 0), frame->GetBgColor())) << "no outline after";

    Press(WXK_SPACE);
    EXPECT_EQ(frame->GetCurPoint(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(50, 50));
}

// The menu key and Shift-F10 open the menu that a right click at the cross
// opens: the triangle's over a triangle, the background's elsewhere. The
// cross starts at the centre, shown or not.
TEST_F(KeyboardTest, MenuKeysOpenTheMenuAtTheCross)
{
    AppendTriangle(*frame, {-150, -100}, {50, -100}, {-50, 100}, wxColour(200, 0, 0), "fond");
    AppendTriangle(*frame, {-50, -50}, {50, -50}, {0, 50}, wxColour(0, 200, 0), "dessus");
    frame->MiseAJour();
    frame->Actualiser();
    const Key keys[] = {{WXK_MENU}, {WXK_F10, wxMOD_SHIFT}};
    for (const Key& key : keys)
    {
        Popup popup = PopupFromKey(key);
        EXPECT_EQ(popup.menu, frame->GetMenuTri()) << key.code;
        EXPECT_EQ(popup.selected, 1) << "the triangle in front";

        Keys({{WXK_RIGHT, wxMOD_SHIFT, 20}});
        popup = PopupFromKey(key);
        EXPECT_EQ(popup.menu, frame->GetMenuFond()) << key.code;
        EXPECT_EQ(popup.selected, -1);
        Keys({{WXK_LEFT, wxMOD_SHIFT, 20}});
    }
}

// The cross stops at the canvas's edge, where a corner can still be placed.
TEST_F(KeyboardTest, TheCrossStaysOnTheCanvas)
{
    const wxSize size = frame->GetCanvas()->GetClientSize();
    Keys({{WXK_LEFT, wxMOD_SHIFT, size.x / 10 + 5}, {WXK_UP, wxMOD_SHIFT, size.y / 10 + 5},
          {'d', wxMOD_CONTROL}, {WXK_SPACE}});
    ASSERT_NE(frame->GetTriangle(0), nullptr);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(-(size.x / 2), size.y / 2))
        << "the top-left pixel";
}
