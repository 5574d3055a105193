// What the canvas shows, read back from the screen after each repaint.

#include <climits>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>

#include "guitest.h"
#include "scenesetup.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

class CanvasTest : public MainFrameTest
{
protected:
    void SetCanvasSize(int width, int height)
    {
        frame->SetClientSize(width, height);
        ASSERT_TRUE(WaitFor([&] { return frame->GetCanvas()->GetClientSize() == wxSize(width, height); }))
            << "canvas stayed at " << frame->GetCanvas()->GetClientSize().x << " x "
            << frame->GetCanvas()->GetClientSize().y;
        ASSERT_TRUE(Settle()) << "the toolkit never settled after the resize";
    }
};

TEST_F(CanvasTest, EmptySceneShowsOnlyTheBackground)
{
    const wxSize size = frame->GetCanvas()->GetClientSize();
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(size.x / 2, size.y / 2), wxPoint(size.x - 1, size.y - 1)})
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, p.x, p.y), kBackground)) << p.x << ", " << p.y;

    frame->SetBgColor(255, 128, 0);
    frame->Actualiser();
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), wxColour(255, 128, 0)));
}

TEST_F(CanvasTest, FilledTriangleWithBlackOutlineCentredApexUp)
{
    AppendTriangle(*frame, {-50, -50}, {50, -50}, {0, 50}, wxColour(255, 0, 0), "t", 3);
    frame->Actualiser();

    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(255, 0, 0)));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 40), wxColour(255, 0, 0))) << "apex is towards the top";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -40), wxColour(255, 0, 0)));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -50), kBlack)) << "bottom edge outlined";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -25, 0), kBlack)) << "left edge outlined";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 60), kBackground));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -60), kBackground));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -45, 40), kBackground));
}

TEST_F(CanvasTest, LaterTriangleCoversFillAndOutlineOfEarlierOne)
{
    AppendTriangle(*frame, {-60, -60}, {60, -60}, {0, 60}, wxColour(255, 0, 0), "t", 5);
    AppendTriangle(*frame, {-100, -20}, {100, -20}, {0, -100}, wxColour(0, 255, 0), "t", 1);
    frame->Actualiser();

    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 20), wxColour(255, 0, 0)));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -40), wxColour(0, 255, 0))) << "overlap shows the later one";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -60), wxColour(0, 255, 0)))
        << "the earlier outline is hidden under the later fill";

    frame->UpTriangle(1);
    frame->Actualiser();
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -40), wxColour(255, 0, 0)));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -60), kBlack));
}

TEST_F(CanvasTest, RubberBandIsASegmentThenAClosedOutlineNeverFilled)
{
    frame->SetCurColor(255, 255, 0);
    StartDrawing(*frame);
    const auto click = [&](int x, int y) {
        const wxPoint p = SceneToPixel(*frame, x, y);
        SendCanvasMouse(*frame, wxEVT_LEFT_UP, p.x, p.y);
    };
    const auto move = [&](int x, int y) {
        const wxPoint p = SceneToPixel(*frame, x, y);
        SendCanvasMouse(*frame, wxEVT_MOTION, p.x, p.y);
    };

    click(-80, -60);
    move(80, -60);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -60), kBlack)) << "segment from corner 1 to the pointer";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBackground));

    click(80, -60);
    move(0, 80);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -60), kBlack));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 40, 10), kBlack)) << "edge from corner 2 to the pointer";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -40, 10), kBlack)) << "closing edge back to corner 1";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBackground)) << "no fill before the third release";

    click(0, 80);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(255, 255, 0)));
}

// Releasing "Dessiner" mid-triangle takes its outline off the screen at once;
// pressing it again brings the construction back where it was.
TEST_F(CanvasTest, ConstructionOutlineDisappearsWhenDrawingIsSwitchedOff)
{
    StartDrawing(*frame);
    const wxPoint a = SceneToPixel(*frame, -80, 0);
    const wxPoint b = SceneToPixel(*frame, 80, 0);
    SendCanvasMouse(*frame, wxEVT_LEFT_UP, a.x, a.y);
    SendCanvasMouse(*frame, wxEVT_MOTION, b.x, b.y);
    ASSERT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBlack));

    frame->GetMyToolbar()->ToggleTool(ID_DRAW, false);
    SendCommand(*frame, ID_DRAW);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBackground)) << "repainted by the command itself";
    EXPECT_EQ(frame->GetCurPoint(), 1);

    StartDrawing(*frame);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBlack)) << "the segment is back";
    ReleaseAt(*frame, {{80, 0}, {0, 80}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(-80, 0));
}

// A thickness that the GL refuses as a line width (0 or less) is drawn one
// pixel wide, not at the width of the triangle drawn before; a huge one at
// the widest line the GL draws. The records keep the values as read.
TEST_F(CanvasTest, OutlinesAreDrawnAtTheNearestWidthTheGlAccepts)
{
    GLfloat range[2] = {};
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    ASSERT_GE(range[1], 10.0f);
    const wxColour green(0, 255, 0);
    for (const int thickness : {0, -5, INT_MIN})
    {
        SCOPED_TRACE(thickness);
        frame->SetNumTri(0);
        AppendTriangle(*frame, {-200, -60}, {-120, -60}, {-160, 20}, wxColour(255, 0, 0), "large", 10);
        Triangle& thin = AppendTriangle(*frame, {-50, -60}, {50, -60}, {0, 20}, green, "fin", thickness);
        frame->Actualiser();
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -60), kBlack)) << "the edge is outlined";
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -56), green)) << "4 pixels inside lie off a 1-pixel outline";
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -66), kBackground));
        EXPECT_EQ(thin.GetThickness(), thickness);
    }

    // The widest line: its half-width below a horizontal bottom edge.
    frame->SetNumTri(0);
    Triangle& huge = AppendTriangle(*frame, {-50, 60}, {50, 60}, {0, 100}, green, "enorme", INT_MAX);
    frame->Actualiser();
    const int half = static_cast<int>(range[1] / 2);
    ASSERT_LT(half + 3 - 60, frame->GetCanvas()->GetClientSize().y / 2) << "the widest line fits the canvas";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 60 - half + 3), kBlack));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 60 - half - 3), kBackground));
    EXPECT_EQ(huge.GetThickness(), INT_MAX);
}

// A count beyond the records held (empty slots, and indices past the last
// slot, which the frame refuses with "Erreur d'indice") paints the records
// there are, and nothing for the rest.
TEST_F(CanvasTest, SlotsWithoutARecordPaintNothing)
{
    const wxColour red(255, 0, 0);
    AppendTriangle(*frame, {-50, -50}, {50, -50}, {0, 50}, red, "t", 3);
    frame->SetNumTri(MAX_TRIANGLES + 2);
    frame->GetCanvas()->Render();
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), red));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -50), kBlack));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), kBackground));
    // Back to the record held, before anything else reads the scene.
    frame->SetNumTri(1);
}

// On an odd size the projection spans exact halves: the pixel column and row
// through the centre are centred on scene 0, so a one-pixel line along x = 0
// and y = 0 covers exactly that column and that row.
TEST_F(CanvasTest, OddSizeProjectionUsesExactHalves)
{
    // The menu bar keeps the window wider than 101 pixels; any odd size shows it.
    SetCanvasSize(301, 201);
    EXPECT_EQ(frame->GetCanvas()->ToScene({150, 100}), wxPoint(0, 0));
    AppendTriangle(*frame, {0, 0}, {40, 0}, {0, 40}, wxColour(255, 255, 255), "t", 1);
    frame->Actualiser();

    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 150, 80), kBlack)) << "column 150 holds x = 0";
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 149, 80), kBackground));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 151, 80), wxColour(255, 255, 255)));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 170, 100), kBlack)) << "row 100 holds y = 0";
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 170, 101), kBackground));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 170, 99), wxColour(255, 255, 255)));
}

// Run with GDK_SCALE=2 as well: outlines and the rubber band keep their width
// in window pixels, so a drawing looks the same at both scales.
TEST_F(CanvasTest, ScaledScreenKeepsLineWidthsInWindowPixels)
{
    const char* scaleVariable = std::getenv("GDK_SCALE");
    if (scaleVariable && std::strcmp(scaleVariable, "2") == 0)
    {
        ASSERT_DOUBLE_EQ(frame->GetCanvas()->GetContentScaleFactor(), 2.0);
    }

    // An 8-pixel outline covers 4 pixels on either side of its edge.
    const wxColour green(0, 255, 0);
    AppendTriangle(*frame, {-100, -60}, {100, -60}, {0, 100}, green, "t", 8);
    frame->Actualiser();
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -57), kBlack)) << "3 pixels inside the bottom edge";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -54), green)) << "6 pixels inside";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -63), kBlack)) << "3 pixels outside";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -66), kBackground)) << "6 pixels outside";

    frame->SetCurTrait(8);
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-80, -120}});
    const wxPoint pointer = SceneToPixel(*frame, 80, -120);
    SendCanvasMouse(*frame, wxEVT_MOTION, pointer.x, pointer.y);
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -117), kBlack)) << "3 pixels above the rubber band";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -114), kBackground)) << "6 pixels above";
}

// Run with GDK_SCALE=2 as well: the viewport must cover the whole canvas in
// device pixels, with triangles drawn where the pointer placed them.
TEST_F(CanvasTest, ScaledScreenDrawsOverTheWholeCanvas)
{
    const char* scaleVariable = std::getenv("GDK_SCALE");
    if (scaleVariable && std::strcmp(scaleVariable, "2") == 0)
    {
        ASSERT_DOUBLE_EQ(frame->GetCanvas()->GetContentScaleFactor(), 2.0);
    }

    SetCanvasSize(300, 160);
    StartDrawing(*frame);
    for (const wxPoint& corner : {wxPoint(210, 10), wxPoint(290, 10), wxPoint(290, 70)})
        SendCanvasMouse(*frame, wxEVT_LEFT_UP, corner.x, corner.y);
    ASSERT_EQ(frame->GetNumTri(), 1);

    const wxColour black = kBlack;
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 275, 20), black))
        << "the triangle lies in the top-right corner, under the pointer's clicks";
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 220, 60), kBackground));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 299, 159), kBackground));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 50, 120), kBackground));
}
