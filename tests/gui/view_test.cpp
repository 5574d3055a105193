// The canvas's view, driven by real keys, wheel turns and clicks: what it
// shows read back from the screen, where clicks land in the scene.

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <GL/gl.h>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include "guitest.h"
#include "popupwatch.h"
#include "scenesetup.h"
#include "scratchfolder.h"
#include "xkeys.h"
#include "drawingfile/drawingfile.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
// Every pixel of the canvas as the last repaint drew it, bottom row first.
std::vector<unsigned char> CanvasPixels(CMainFrame& frame)
{
    const wxSize device = frame.GetCanvas()->GetDeviceSize();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(device.x) * device.y * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, device.x, device.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Where a canvas pixel of `colour` lies, and how many there are.
struct Found
{
    int count = 0;
    wxRect within;
};

Found FindColour(CMainFrame& frame, const wxColour& colour)
{
    const wxSize size = frame.GetCanvas()->GetDeviceSize();
    const std::vector<unsigned char> pixels = CanvasPixels(frame);
    Found found;
    for (int row = 0; row < size.y; ++row)
    {
        for (int x = 0; x < size.x; ++x)
        {
            const unsigned char* rgb = &pixels[(static_cast<std::size_t>(row) * size.x + x) * 3];
            if (rgb[0] != colour.Red() || rgb[1] != colour.Green() || rgb[2] != colour.Blue())
                continue;
            const wxRect pixel(x, size.y - 1 - row, 1, 1);
            found.within = found.count++ == 0 ? pixel : found.within.Union(pixel);
        }
    }
    return found;
}
} // namespace

class ViewTest : public MainFrameTest
{
protected:
    OpenGLCanvas& Canvas() const { return *frame->GetCanvas(); }
    wxSize Size() const { return Canvas().GetClientSize(); }

    // Real Ctrl-key presses given to the main window.
    void CtrlKeys(const std::vector<int>& keys)
    {
        std::vector<Keystroke> strokes;
        for (int key : keys)
            strokes.push_back({key, wxMOD_CONTROL});
        ASSERT_TRUE(PressKeys(*frame, strokes));
    }

    // The pixel of a scene point at a zoom around the origin, worked out
    // here rather than asked of the canvas.
    wxPoint PixelAtZoom(double zoom, int x, int y) const
    {
        return wxPoint(Size().x / 2 + static_cast<int>(x * zoom), Size().y / 2 - static_cast<int>(y * zoom));
    }

    // A real left click at a pixel of the canvas.
    void ClickAt(const wxPoint& pixel)
    {
        wxUIActionSimulator simulator;
        simulator.MouseMove(Canvas().ClientToScreen(pixel));
        simulator.MouseClick();
        ASSERT_TRUE(Settle());
    }
};

// A triangle far off the canvas shows only as a mark at the edge on its side;
// Ctrl-0 brings it whole into sight, and Ctrl-1 gives back the opening view,
// pixel for pixel. Neither is a step of the history.
TEST_F(ViewTest, FittingBringsAFarTriangleIntoSightAndActualSizeGivesTheOpeningViewBack)
{
    AppendTriangle(*frame, {400, 400}, {600, 400}, {500, 600}, kRed, "loin");
    frame->MiseAJour();
    frame->DrawingChanged();
    frame->Actualiser();
    const std::vector<unsigned char> opening = CanvasPixels(*frame);
    EXPECT_EQ(FindColour(*frame, kRed).count, 0);
    const Found mark = FindColour(*frame, wxColour(255, 255, 255));
    ASSERT_GT(mark.count, 0) << "no mark tells where the triangle lies";
    EXPECT_GT(mark.within.GetLeft(), Size().x * 3 / 4) << "the mark is by the right edge";
    EXPECT_LT(mark.within.GetBottom(), Size().y / 4) << "and by the top";

    CtrlKeys({'0'});
    const Found red = FindColour(*frame, kRed);
    EXPECT_GT(red.count, Size().x * Size().y / 8) << "the triangle fills much of the canvas";
    EXPECT_TRUE(wxRect(wxPoint(2, 2), Size() - wxSize(4, 4)).Contains(red.within)) << "and is whole";
    EXPECT_EQ(FindColour(*frame, wxColour(255, 255, 255)).count, 0) << "no mark once all is in sight";
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, Canvas().ToPixel({500, 450}).x, Canvas().ToPixel({500, 450}).y), kRed));

    CtrlKeys({'1'});
    EXPECT_TRUE(CanvasPixels(*frame) == opening) << "the opening view, pixel for pixel";
    EXPECT_EQ(Canvas().ToScene({Size().x / 2 + 30, Size().y / 2 - 20}), wxPoint(30, 20));

    // Undo takes back the triangle, not a view.
    CtrlKeys({'0', 'z'});
    EXPECT_EQ(frame->GetNumTri(), 0);
    EXPECT_NE(Canvas().GetView().Zoom(), 1.0) << "the view stays as it was";
}

// New and Open show their drawing at the opening view; the view is no part
// of the drawing.
TEST_F(ViewTest, NewAndOpenGoBackToTheOpeningViewWhichIsNoPartOfTheDrawing)
{
    const ScratchFolder scratch{"kavoru-vue"};
    const std::string path = (scratch / "dessin.tri").string();
    AppendTriangle(*frame, {-50, -50}, {50, -50}, {0, 50}, kRed, "t");
    frame->DrawingChanged();
    const drawing::Drawing drawing = frame->GetDrawing();
    ASSERT_TRUE(drawingfile::Save(path, drawing));

    CtrlKeys({'=', '='});
    EXPECT_DOUBLE_EQ(Canvas().GetView().Zoom(), 2.0);
    EXPECT_TRUE(frame->GetDrawing() == drawing);
    SendCommand(*frame, ID_NEW);
    EXPECT_TRUE(Canvas().GetView().IsOpening());

    CtrlKeys({'-'});
    EXPECT_FALSE(Canvas().GetView().IsOpening());
    frame->OpenDrawing(wxString::FromUTF8(path));
    EXPECT_EQ(frame->GetNumTri(), 1);
    EXPECT_TRUE(Canvas().GetView().IsOpening());
}

// Ctrl with the wheel zooms around the pointer: the scene point under it
// stays under it, on the screen as in ToScene. The wheel alone scrolls up
// and down, and with Shift left and right.
TEST_F(ViewTest, TheWheelZoomsAroundThePointerAndScrolls)
{
    // A small triangle around (100, 60), green around its corners.
    AppendTriangle(*frame, {94, 56}, {106, 56}, {100, 66}, kRed, "petit", 1);
    frame->Actualiser();
    const wxPoint pointer(Size().x / 2 + 100, Size().y / 2 - 60);
    const wxPoint screen = Canvas().ClientToScreen(pointer);
    ASSERT_EQ(Canvas().ToScene(pointer), wxPoint(100, 60));
    ASSERT_TRUE(ColourNear(CanvasPixel(*frame, pointer.x, pointer.y), kRed));
    ASSERT_TRUE(ColourNear(CanvasPixel(*frame, pointer.x + 8, pointer.y), kBackground));

    ASSERT_TRUE(TurnWheel(screen, 4, wxMOD_CONTROL));
    EXPECT_NEAR(Canvas().GetView().Zoom(), 4.0, 1e-9);
    EXPECT_EQ(Canvas().ToScene(pointer), wxPoint(100, 60));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, pointer.x, pointer.y), kRed));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, pointer.x + 8, pointer.y), kRed)) << "the triangle grew around it";

    ASSERT_TRUE(TurnWheel(screen, -6, wxMOD_CONTROL));
    EXPECT_NEAR(Canvas().GetView().Zoom(), 0.5, 1e-9);
    EXPECT_EQ(Canvas().ToScene(pointer), wxPoint(100, 60));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, pointer.x, pointer.y), kRed));

    const struct
    {
        int modifiers;
        int notches;
        wxPoint moved; // which way the scene point under the pointer goes
    } scrolls[] = {
        {wxMOD_NONE, 1, {0, 1}},   // up: what lay above comes into sight
        {wxMOD_NONE, -2, {0, -1}},
        {wxMOD_SHIFT, 1, {-1, 0}}, // left
        {wxMOD_SHIFT, -2, {1, 0}},
    };
    for (const auto& s : scrolls)
    {
        SCOPED_TRACE(testing::Message() << "modifiers " << s.modifiers << ", " << s.notches << " notches");
        const wxPoint before = Canvas().ToScene(pointer);
        ASSERT_TRUE(TurnWheel(screen, s.notches, s.modifiers));
        const wxPoint after = Canvas().ToScene(pointer);
        EXPECT_EQ(wxPoint(after.x > before.x ? 1 : after.x < before.x ? -1 : 0,
                          after.y > before.y ? 1 : after.y < before.y ? -1 : 0),
                  s.moved);
        EXPECT_NEAR(Canvas().GetView().Zoom(), 0.5, 1e-9) << "scrolling keeps the zoom";
    }
}

// At 2 x, three real clicks make a triangle at the scene points under them,
// drawn where they were, at twice the size.
TEST_F(ViewTest, ATriangleDrawnAtTwiceTheSizeLandsUnderTheClicks)
{
    CtrlKeys({'=', '='});
    ASSERT_DOUBLE_EQ(Canvas().GetView().Zoom(), 2.0);
    frame->SetCurColor(0, 255, 0);
    StartDrawing(*frame);
    const wxPoint corners[] = {{-40, -30}, {50, -30}, {0, 45}};
    for (const wxPoint& corner : corners)
        ClickAt(PixelAtZoom(2.0, corner.x, corner.y));
    ASSERT_EQ(frame->GetNumTri(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame->GetTriangle(0)->GetPoint(i + 1), corners[i]) << "corner " << i + 1;

    const auto colourAt = [&](int x, int y) {
        const wxPoint pixel = PixelAtZoom(2.0, x, y);
        return CanvasPixel(*frame, pixel.x, pixel.y);
    };
    EXPECT_TRUE(ColourNear(colourAt(0, 0), kGreen));
    EXPECT_TRUE(ColourNear(colourAt(0, -30), kBlack)) << "its base, outlined";
    EXPECT_TRUE(ColourNear(colourAt(0, 40), kGreen)) << "near its apex, at twice the size";
    EXPECT_TRUE(ColourNear(colourAt(0, -34), kBackground));
}

// At 2 x, the keyboard's cross moves a scene unit a key, two pixels, and
// places its corner at the scene point under it.
TEST_F(ViewTest, TheKeyboardCrossPlacesCornersAtAnyView)
{
    CtrlKeys({'=', '=', 'd'});
    ASSERT_TRUE(frame->IsDrawing());
    Canvas().SetFocus();
    std::vector<Keystroke> keys(5, Keystroke{WXK_RIGHT});
    keys.insert(keys.end(), 3, Keystroke{WXK_UP});
    ASSERT_TRUE(PressKeys(Canvas(), keys));
    const wxPoint cross = PixelAtZoom(2.0, 5, 3);
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, cross.x, cross.y), wxColour(255, 255, 255)))
        << "the cross is drawn at (5, 3)";
    ASSERT_TRUE(PressKeys(Canvas(), {{WXK_SPACE}}));
    ASSERT_NE(frame->GetTriangle(0), nullptr);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(5, 3));
}

// Zooming stops at its limits: 64 x in, 1/64 out, or out as far as it takes
// to fit a drawing that reaches to the ends of the coordinates' range;
// pixels past that range stop at its ends rather than wrap round.
TEST_F(ViewTest, TheZoomStopsAtItsLimits)
{
    wxMenuBar& menus = *frame->GetMenuBar();
    CtrlKeys(std::vector<int>(16, '='));
    EXPECT_DOUBLE_EQ(Canvas().GetView().Zoom(), canvasview::kMostZoom);
    EXPECT_FALSE(menus.IsEnabled(ID_ZOOM_IN)) << "at the limit, the item says so";
    EXPECT_TRUE(menus.IsEnabled(ID_ZOOM_OUT));
    CtrlKeys({'1'});
    EXPECT_TRUE(menus.IsEnabled(ID_ZOOM_IN));
    CtrlKeys(std::vector<int>(16, '-'));
    EXPECT_DOUBLE_EQ(Canvas().GetView().Zoom(), canvasview::kLeastZoom);
    EXPECT_FALSE(menus.IsEnabled(ID_ZOOM_OUT));
    EXPECT_TRUE(menus.IsEnabled(ID_ZOOM_IN));

    AppendTriangle(*frame, {-2147483647, -2147483647}, {2147483647, -2147483647}, {0, 2147483647}, kRed, "immense");
    frame->Actualiser();
    CtrlKeys({'0'});
    const double fitted = Canvas().GetView().Zoom();
    EXPECT_LT(fitted, canvasview::kLeastZoom);
    EXPECT_FALSE(menus.IsEnabled(ID_ZOOM_OUT)) << "fitting went as far as zooming out goes";
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, Size().x / 2, Size().y / 2), kRed)) << "the drawing is in sight";
    CtrlKeys({'-'});
    EXPECT_DOUBLE_EQ(Canvas().GetView().Zoom(), fitted) << "no farther than fitting takes";
    const wxPoint low = Canvas().ToScene({0, Size().y - 1});
    const wxPoint high = Canvas().ToScene({Size().x - 1, 0});
    EXPECT_LT(low.x, -2000000000);
    EXPECT_GT(high.y, 2000000000);
    CtrlKeys({'='});
    EXPECT_GT(Canvas().GetView().Zoom(), fitted) << "and in again from there";
}

// At 0.5 x, a right click opens the menu of the triangle under the pointer,
// which at the opening view would have been another one.
TEST_F(ViewTest, ARightClickAtHalfTheSizePicksTheTriangleUnderThePointer)
{
    AppendTriangle(*frame, {140, 0}, {200, 0}, {170, 60}, kRed, "proche");
    AppendTriangle(*frame, {300, 0}, {400, 0}, {350, 80}, kGreen, "loin");
    frame->MiseAJour();
    frame->DrawingChanged();
    frame->Actualiser();
    CtrlKeys({'-', '-'});
    ASSERT_DOUBLE_EQ(Canvas().GetView().Zoom(), 0.5);

    wxMenu* opened = nullptr;
    int selected = -2;
    std::optional<PopupWatch> popups;
    popups.emplace(*frame, [&](wxMenu& menu) {
        opened = &menu;
        selected = frame->GetSelTri();
        popups->Then(50, [] { TypeKeys({WXK_ESCAPE}); });
    });
    const struct
    {
        wxPoint scene;
        int triangle; // -1: the background
    } clicks[] = {{{350, 30}, 1}, {{170, 20}, 0}, {{250, 30}, -1}};
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.scene.x << ", " << c.scene.y << ")");
        opened = nullptr;
        popups->RightClick(Canvas().ClientToScreen(PixelAtZoom(0.5, c.scene.x, c.scene.y)));
        ASSERT_TRUE(popups->OpenedAndClosed());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(opened, c.triangle < 0 ? frame->GetMenuFond() : frame->GetMenuTri());
        EXPECT_EQ(selected, c.triangle);
    }
}

// The menu shows Ctrl-+ for "Zoom avant", which the toolkit takes as a
// shortcut: with the keyboard's "+" (Shift and "=" here) it zooms in too.
TEST_F(ViewTest, ZoomInAnswersCtrlPlus)
{
    const wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_ZOOM_IN);
    ASSERT_NE(item, nullptr);
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(accel->GetKeyCode(), '+');

    ASSERT_TRUE(PressKeys(*frame, {{'=', wxMOD_CONTROL | wxMOD_SHIFT}}));
    EXPECT_NEAR(Canvas().GetView().Zoom(), std::sqrt(2.0), 1e-9);
}
