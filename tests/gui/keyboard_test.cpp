// Kavoru from the keyboard: real key presses through the X server, with the
// canvas focused as after start-up.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "popupwatch.h"
#include "scenesetup.h"
#include "xkeys.h"

namespace
{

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

    // Real key presses, in order, to the focused canvas; returns once each
    // has been handled.
    void Keys(const std::vector<RepeatedKey>& keys)
    {
        frame->Raise();
        frame->GetCanvas()->SetFocus();
        ASSERT_TRUE(Settle()) << "the toolkit never settled after the canvas took the focus";
        ASSERT_TRUE(PressKeys(*frame->GetCanvas(), Keystrokes(keys))) << "a key was not typed, or never handled";
    }

    // What a key that opens a context menu opened: the menu, and the
    // triangle that it is about (-1 for the background).
    struct Popup
    {
        wxMenu* menu = nullptr;
        int selected = -2;
    };

    // Presses the key and closes the menu that it opens with a real Escape.
    Popup PopupFromKey(const RepeatedKey& key)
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

    // Resizes the main window for real and waits for the canvas's own size
    // event at its new size; gives that size.
    wxSize ResizeWindow(const wxSize& windowSize)
    {
        OpenGLCanvas& canvas = *frame->GetCanvas();
        const wxSize before = canvas.GetClientSize();
        if (frame->GetSize() == windowSize)
            return before;
        wxSize reported;
        const auto onSize = [&reported](wxSizeEvent& event) {
            reported = event.GetSize();
            event.Skip();
        };
        canvas.Bind(wxEVT_SIZE, onSize);
        frame->SetSize(windowSize);
        const bool resized = WaitFor([&] {
            return reported != wxSize() && reported == canvas.GetClientSize() && reported != before;
        });
        canvas.Unbind(wxEVT_SIZE, onSize);
        EXPECT_TRUE(resized) << "no size event took the canvas from " << ::testing::PrintToString(before)
                             << " (window asked " << ::testing::PrintToString(windowSize) << ")";
        return canvas.GetClientSize();
    }

    // The cross drawn over the scene point: white there and along its arms
    // towards (inX, inY), the inside of the canvas, black beside the arm.
    ::testing::AssertionResult CrossDrawnAt(const wxPoint& p, int inX, int inY)
    {
        const struct
        {
            wxPoint at;
            const wxColour& colour;
        } pixels[] = {{p, *wxWHITE},
                      {p + wxPoint(4 * inX, 0), *wxWHITE},
                      {p + wxPoint(0, 4 * inY), *wxWHITE},
                      {p + wxPoint(4 * inX, inY), *wxBLACK}};
        for (const auto& pixel : pixels)
        {
            ::testing::AssertionResult near = ColourNear(SceneColour(*frame, pixel.at.x, pixel.at.y), pixel.colour);
            if (!near)
                return near << " at " << ::testing::PrintToString(pixel.at);
        }
        return ::testing::AssertionSuccess();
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
    drawing::Drawing byKeys = frame->GetDrawing();
    const std::vector<unsigned char> keysImage = CanvasImage(*frame);

    SendCommand(*frame, ID_NEW);
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-40, -30}, {45, -30}, {3, 52}});
    const drawing::Drawing byMouse = frame->GetDrawing();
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
    const RepeatedKey keys[] = {{WXK_MENU}, {WXK_F10, wxMOD_SHIFT}};
    for (const RepeatedKey& key : keys)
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

// A canvas that shrinks leaves the cross at its new edge, and Space or Return
// places the corner there, under the cross as it is drawn, not where the
// cross was before the canvas shrank. Each case moves the cross from the
// centre with Shift and the arrows, to a point that the shrunk canvas leaves
// out.
namespace
{
struct ShrinkCase
{
    const char* name;
    int key;                // the key that places the corner
    std::vector<RepeatedKey> moves; // from the centre
    wxPoint target;                 // where they take the cross
};

void PrintTo(const ShrinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class CrossOnAShrunkCanvas : public KeyboardTest, public ::testing::WithParamInterface<ShrinkCase>
{
};

// The scene point nearest to `p` whose pixel is on a canvas of that size.
wxPoint Clamped(const wxPoint& p, const wxSize& size)
{
    const wxPoint low(-(size.x / 2), size.y / 2 - (size.y - 1));
    const wxPoint high(size.x - 1 - size.x / 2, size.y / 2);
    return wxPoint(std::clamp(p.x, low.x, high.x), std::clamp(p.y, low.y, high.y));
}
} // namespace

TEST_P(CrossOnAShrunkCanvas, TheCornerGoesUnderTheCross)
{
    const ShrinkCase& c = GetParam();
    const wxSize windowSize = frame->GetSize();
    Press('d', wxMOD_CONTROL);
    Keys(c.moves);
    // Whichever side the cross is near, its arms are checked towards the centre.
    const int inX = c.target.x > 0 ? -1 : 1;
    const int inY = c.target.y > 0 ? -1 : 1;
    ASSERT_TRUE(CrossDrawnAt(c.target, inX, inY)) << "the cross before the canvas shrinks";

    const wxSize small = ResizeWindow(windowSize - wxSize(240, 240));
    const wxPoint edge = Clamped(c.target, small);
    ASSERT_NE(edge, c.target) << "the shrunk canvas (" << ::testing::PrintToString(small)
                              << ") still holds the cross";
    Press(c.key);
    ASSERT_EQ(frame->GetCurPoint(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), edge) << "the nearest pixel of the shrunk canvas";
    EXPECT_TRUE(CrossDrawnAt(edge, inX, inY)) << "the cross over the corner";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CrossOnAShrunkCanvas,
    ::testing::Values(ShrinkCase{"SpaceTopRight", WXK_SPACE,
                                 {{WXK_RIGHT, wxMOD_SHIFT, 15}, {WXK_UP, wxMOD_SHIFT, 11}}, {150, 110}},
                      ShrinkCase{"ReturnLeft", WXK_RETURN, {{WXK_LEFT, wxMOD_SHIFT, 15}}, {-150, 0}},
                      ShrinkCase{"SpaceBottom", WXK_SPACE, {{WXK_DOWN, wxMOD_SHIFT, 11}}, {0, -110}}),
    [](const ::testing::TestParamInfo<ShrinkCase>& info) { return std::string(info.param.name); });

// Ctrl-D sets a half-entered triangle aside; Escape, while drawing is off,
// leaves it there (only with drawing on does Escape abandon it), and Ctrl-D
// takes it up again: the next corner completes that very triangle.
TEST_F(KeyboardTest, EscapeLeavesATriangleThatCtrlDSetAside)
{
    // Corners at (0, 0) and (50, 0), the third following the cross.
    Keys({{'d', wxMOD_CONTROL}, {WXK_SPACE}, {WXK_RIGHT, wxMOD_SHIFT, 5}, {WXK_SPACE}});
    ASSERT_EQ(frame->GetCurPoint(), 2);
    Press('d', wxMOD_CONTROL);
    ASSERT_FALSE(frame->IsDrawing());
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 25, 0), frame->GetBgColor())) << "set aside, the outline goes";

    Press(WXK_ESCAPE);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_EQ(frame->GetCurPoint(), 2) << "the corners stay set aside";

    Press('d', wxMOD_CONTROL);
    ASSERT_TRUE(frame->IsDrawing());
    EXPECT_EQ(frame->GetCurPoint(), 2);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 25, 0), *wxBLACK)) << "the outline comes back";
    Keys({{WXK_UP, wxMOD_SHIFT, 5}, {WXK_SPACE}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    EXPECT_EQ(frame->GetCurPoint(), 0);
    const Triangle& done = *frame->GetTriangle(0);
    EXPECT_EQ(done.GetPoint(1), wxPoint(0, 0));
    EXPECT_EQ(done.GetPoint(2), wxPoint(50, 0));
    EXPECT_EQ(done.GetPoint(3), wxPoint(50, 50));
}

// The keypad's arrows, pressed as their own keys (the X server's KP_Up,
// KP_Down, KP_Left and KP_Right), move the cross as the arrows do: 1 pixel,
// 10 with Shift. The free corner follows the cross and shows each move.
TEST_F(KeyboardTest, KeypadArrowsMoveTheCrossAsTheArrowsDo)
{
    // Xvfb starts with NumLock off, so the keypad's keys give the arrows'
    // keysyms, with Shift too (its keymap gives the digits for NumLock
    // alone); with NumLock on they would give KP_8 and the like, which the
    // canvas does not take.
    ASSERT_FALSE(gdk_keymap_get_num_lock_state(gdk_keymap_get_for_display(gdk_display_get_default())))
        << "NumLock is on";
    const struct
    {
        int key;
        int modifiers;
        wxPoint move;
        const char* name;
    } cases[] = {
        {WXK_NUMPAD_UP, wxMOD_NONE, {0, 1}, "KP_Up"},
        {WXK_NUMPAD_RIGHT, wxMOD_NONE, {1, 0}, "KP_Right"},
        {WXK_NUMPAD_DOWN, wxMOD_NONE, {0, -1}, "KP_Down"},
        {WXK_NUMPAD_LEFT, wxMOD_NONE, {-1, 0}, "KP_Left"},
        {WXK_NUMPAD_UP, wxMOD_SHIFT, {0, 10}, "Shift-KP_Up"},
        {WXK_NUMPAD_RIGHT, wxMOD_SHIFT, {10, 0}, "Shift-KP_Right"},
        {WXK_NUMPAD_DOWN, wxMOD_SHIFT, {0, -10}, "Shift-KP_Down"},
        {WXK_NUMPAD_LEFT, wxMOD_SHIFT, {-10, 0}, "Shift-KP_Left"},
    };
    Keys({{'d', wxMOD_CONTROL}, {WXK_SPACE}});
    ASSERT_EQ(frame->GetCurPoint(), 1);

    // What reaches the canvas: the keypad's own keys, which the toolkit
    // tells from the arrows (only KP_Up gives WXK_NUMPAD_UP, and so on).
    std::vector<int> seen;
    const auto onKey = [&seen](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_SHIFT)
            seen.push_back(event.GetKeyCode());
        event.Skip();
    };
    frame->GetCanvas()->Bind(wxEVT_KEY_DOWN, onKey);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        seen.clear();
        const wxPoint before = frame->GetTriangle(0)->GetPoint(2);
        Press(c.key, c.modifiers);
        EXPECT_EQ(seen, std::vector<int>{c.key});
        EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), before + c.move);
    }
    frame->GetCanvas()->Unbind(wxEVT_KEY_DOWN, onKey);
}
