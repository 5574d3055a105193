// Mouse input on the canvas: real mouse events through its event table.

#include <wx/toolbar.h>

#include "guitest.h"
#include "popupwatch.h"
#include "scenesetup.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
// Canvas mouse tests share these helpers. A click is reduced to its left-button release, since the
// release is what places a corner; no press is sent.
struct MouseTest : MainFrameTest
{
    void SetCanvasSize(int width, int height)
    {
        frame->SetClientSize(width, height);
        // The resize may only take effect once events are handled, and every expected scene point
        // depends on this size, so the wait comes before any mouse event.
        ASSERT_TRUE(WaitFor([&] { return frame->GetCanvas()->GetClientSize() == wxSize(width, height); }));
    }

    void Release(int x, int y) { SendCanvasMouse(*frame, wxEVT_LEFT_UP, x, y); }
    void Move(int x, int y) { SendCanvasMouse(*frame, wxEVT_MOTION, x, y); }
};

struct ConversionCase
{
    wxSize canvas;
    wxPoint pixel;
    wxPoint scene;
};

// Scene x is the pixel's x less half the width, and scene y is half the height less the pixel's y,
// so y points up. Halves are whole numbers: at 101 x 101 the half is 50, and pixel (100, 100)
// gives (50, -50).
const ConversionCase kConversions[] = {
    {{400, 300}, {200, 150}, {0, 0}},
    {{400, 300}, {0, 0}, {-200, 150}},
    {{400, 300}, {399, 299}, {199, -149}},
    {{101, 101}, {0, 0}, {-50, 50}},
    {{101, 101}, {100, 100}, {50, -50}},
    {{101, 101}, {50, 50}, {0, 0}},
};
} // namespace

TEST_F(MouseTest, ThreeReleasesThroughTheEventTableDrawATriangle)
{
    SetCanvasSize(400, 300);
    StartDrawing(*frame);
    Release(100, 100);
    Move(300, 100);
    Release(300, 100);
    Move(200, 250);
    Release(200, 250);

    ASSERT_EQ(frame->GetNumTri(), 1);
    const Triangle& t = *frame->GetTriangle(0);
    EXPECT_EQ(t.GetPoint(1), wxPoint(-100, 50));
    EXPECT_EQ(t.GetPoint(2), wxPoint(100, 50));
    EXPECT_EQ(t.GetPoint(3), wxPoint(0, -100));
    // Pixel (200, 120) is scene (0, 30), inside the triangle: below its edge at y = 50 and above
    // its corner at (0, -100).
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 200, 120), wxColour(0, 0, 0)))
        << "filled in the current colour, black";
}

TEST_F(MouseTest, MotionsMoveOnlyTheFreeCorner)
{
    SetCanvasSize(400, 300);
    StartDrawing(*frame);
    Move(10, 10);
    EXPECT_EQ(frame->GetTriangle(0), nullptr) << "motion alone never starts a triangle";

    Release(200, 150);
    Move(210, 140);
    // With one corner placed, the second and third both follow the pointer: (210, 140) gives (10,
    // 10).
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(10, 10));
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(3), wxPoint(10, 10));
    Release(220, 150);
    Move(200, 100);
    // The second release fixed corner 2 at (20, 0), so the later motion carries corner 3 alone.
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(20, 0));
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(3), wxPoint(0, 50));
}

TEST_F(MouseTest, WithDrawingOffReleasesAndMotionsChangeNothing)
{
    SetCanvasSize(400, 300);
    Release(200, 150);
    Move(10, 10);
    EXPECT_EQ(frame->GetTriangle(0), nullptr);
    EXPECT_EQ(frame->GetCurPoint(), 0);

    StartDrawing(*frame);
    Release(200, 150);
    // ToggleTool changes the button's state without sending an event, so the command is sent
    // separately.
    frame->GetMyToolbar()->ToggleTool(ID_DRAW, false);
    SendCommand(*frame, ID_DRAW);
    Move(10, 10);
    Release(10, 10);
    // Switching the tool off keeps the corner already placed. Had the motion counted, corner 2
    // would be at (-190, 140).
    EXPECT_EQ(frame->GetCurPoint(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(0, 0));
}

TEST_F(MouseTest, RightClickAbandonsAConstruction)
{
    // The popup runs its own loop: a real Escape closes it once it is up.
    PopupWatch popups(*frame);
    StartDrawing(*frame);
    Release(100, 100);
    SendCanvasMouse(*frame, wxEVT_RIGHT_DOWN, 5, 5);
    EXPECT_TRUE(popups.OpenedAndClosed());
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
}

TEST_F(MouseTest, PixelToSceneConversion)
{
    OpenGLCanvas& canvas = *frame->GetCanvas();
    for (const ConversionCase& c : kConversions)
    {
        // Sized directly: the menu bar keeps the window wider than 101 pixels.
        canvas.SetSize(c.canvas);
        ASSERT_TRUE(WaitFor([&] { return canvas.GetClientSize() == c.canvas; }));
        StartDrawing(*frame);
        Release(c.pixel.x, c.pixel.y);
        EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), c.scene)
            << c.canvas.x << " x " << c.canvas.y << " at " << c.pixel.x << ", " << c.pixel.y;
        // Each round reads triangle 0, so the one begun here must be gone before the next size is
        // tried.
        frame->UnDraw();
    }
}
