// The editing geometry below the toolkit: the view's steps and transform,
// the one hit test, the move's shift and its clamping, the drawing's extent
// and framing, the grown picture of kavoru-export and the edge marks. Views
// wider than 2^31 units and corners at both ends of the range are cases
// like the others.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "editing/extent.h"
#include "editing/hit.h"
#include "editing/marks.h"
#include "editing/move.h"
#include "editing/view.h"
#include "export/render.h"

namespace
{

using canvasview::View;
using canvasview::Whole;
using drawing::Drawing;
using drawing::Point;
using editing::Corners;
using editing::Grip;

const Whole kSize{400, 300};

drawing::TriangleData Triangle(Point a, Point b, Point c, int thickness = 1)
{
    return {"t", {a, b, c}, {10, 20, 30}, thickness};
}

Drawing DrawingOf(std::vector<drawing::TriangleData> triangles)
{
    Drawing drawing;
    drawing.triangles = std::move(triangles);
    return drawing;
}

// A view zoomed by `zoom` around the canvas's centre, however far out.
View Zoomed(double zoom)
{
    View view;
    view.ZoomAround(zoom, {kSize.x / 2, kSize.y / 2}, kSize, 1e-9);
    return view;
}

View Fitted(const Drawing& drawing)
{
    View view;
    view.Fit(editing::Extent(drawing), kSize);
    return view;
}

// Zoom steps are the powers of the square root of 2: from a step, the next
// one; from between two, the nearer one in that direction; from below the
// farthest step (a fitted wide drawing), one step, not a jump.
TEST(ViewTest, ZoomStepsGoToTheNextPowerOfTheSquareRootOfTwo)
{
    const double root2 = std::sqrt(2.0);
    const struct
    {
        double from;
        bool in;
        double to;
    } cases[] = {
        {1.0, true, root2},
        {1.0, false, 1.0 / root2},
        {1.5, true, 2.0},
        {1.5, false, root2},
        {2.0, true, 2.0 * root2},
        {1.0 / 200.0, true, std::exp2(-7.5)},
        {60.0, true, 64.0},
        {64.0, true, 64.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + (c.in ? " in" : " out"));
        View view = Zoomed(c.from);
        ASSERT_NEAR(view.Zoom(), c.from, 1e-12);
        if (c.in)
            view.StepIn();
        else
            view.StepOut(canvasview::kLeastZoom);
        EXPECT_NEAR(view.Zoom(), c.to, 1e-12);
    }
}

// The zoom items are enabled while a step would change the view.
TEST(ViewTest, StepsAreOfferedOnlyWithinTheLimits)
{
    EXPECT_TRUE(Zoomed(32.0).CanStepIn());
    EXPECT_FALSE(Zoomed(64.0).CanStepIn());
    EXPECT_TRUE(Zoomed(1.0 / 32.0).CanStepOut(canvasview::kLeastZoom));
    EXPECT_FALSE(Zoomed(1.0 / 64.0).CanStepOut(canvasview::kLeastZoom));
    EXPECT_TRUE(Zoomed(1.0 / 64.0).CanStepOut(1.0 / 1000.0)) << "a drawing that takes farther to see whole";
}

// A view of the whole range spans more than 2^31 units: pixels past the
// range's ends give its ends, never a wrapped number.
TEST(ViewTest, AViewWiderThanTheRangeKeepsItsPointsWithinIt)
{
    const View view = Fitted(DrawingOf({Triangle({INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX})}));
    ASSERT_LT(view.Zoom(), 1e-7);
    const struct
    {
        Whole pixel;
        Whole scene;
    } cases[] = {
        {{0, 0}, {INT_MIN, INT_MAX}},
        {{399, 299}, {INT_MAX, INT_MIN}},
    };
    for (const auto& c : cases)
    {
        const Whole scene = view.ToScene(c.pixel, kSize);
        EXPECT_EQ(scene.x, c.scene.x);
        EXPECT_EQ(scene.y, c.scene.y);
    }
    const Whole apex = view.ToPixel({0, INT_MAX}, kSize);
    EXPECT_NEAR(apex.x, 200, 1);
    EXPECT_GT(apex.y, 0) << "on the canvas, inside its margin";
}

// One hit test: the topmost triangle with the point strictly inside.
TEST(HitTest, TheTopmostTriangleWithThePointInsideIsHit)
{
    const Drawing drawing = DrawingOf({Triangle({0, 0}, {100, 0}, {0, 100}), Triangle({10, 10}, {200, 10}, {10, 200}),
                                       Triangle({100, 0}, {0, 100}, {100, 100})});
    const Drawing far = DrawingOf({Triangle({INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX})});
    const struct
    {
        const Drawing& drawing;
        Point point;
        int index;
    } cases[] = {
        {drawing, {20, 20}, 1},   // inside the first two: the upper one
        {drawing, {5, 5}, 0},     // the first alone
        {drawing, {50, 0}, -1},   // on an edge
        {drawing, {0, 0}, -1},    // on a corner
        {drawing, {95, 95}, 2},   // the third, above the second
        {drawing, {-5, 5}, -1},   // outside all
        {far, {INT_MIN + 1, INT_MIN + 1}, 0},
        {far, {-2, -2}, 0},
        {far, {INT_MAX, INT_MAX}, -1},
        {far, {INT_MIN, 0}, -1},  // on the edge along the range's end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        EXPECT_EQ(editing::TopmostAt(c.drawing, c.point), c.index);
    }
}

// A press takes the nearest corner within 6 pixels of the topmost triangle
// that has one, else the topmost triangle under it, at any view.
TEST(HitTest, APressTakesACornerWithinReachOrTheTriangleUnderIt)
{
    // At the opening view on 400 x 300, scene (x, y) is pixel (x + 200, 150 - y).
    const Drawing two = DrawingOf({Triangle({-150, -100}, {-50, -100}, {-100, 0}),
                                   Triangle({-60, -110}, {40, -110}, {-10, -10})});
    const View opening;
    const Drawing wide = DrawingOf({Triangle({-1200000000, -1000000000}, {1200000000, -1000000000}, {0, 1000000000})});
    const View wideView = Fitted(wide);
    const Whole apex = wideView.ToPixel({0, 1000000000}, kSize);
    const Drawing ends = DrawingOf({Triangle({INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX})});
    const View endsView = Fitted(ends);
    const auto pixelOf = [&](const Point& p) { return endsView.ToPixel({p.x, p.y}, kSize); };
    const struct
    {
        const char* what;
        const Drawing& drawing;
        const View& view;
        Whole pixel;
        Grip grip;
    } cases[] = {
        {"on the corner", two, opening, {240, 260}, {1, 2}},
        {"6 pixels right, outside", two, opening, {246, 260}, {1, 2}},
        {"6 pixels below", two, opening, {240, 266}, {1, 2}},
        {"7 pixels right", two, opening, {247, 260}, {-1, 0}},
        {"the lower corner under the upper inside", two, opening, {150, 250}, {1, 0}},
        {"nothing", two, opening, {300, 50}, {-1, 0}},
        {"3 pixels below the apex of a view 2.4e9 units wide", wide, wideView, {apex.x, apex.y + 3}, {0, 3}},
        {"the inside of that view", wide, wideView, {apex.x, apex.y + 20}, {0, 0}},
        {"the corner at the range's low end", ends, endsView, pixelOf({INT_MIN, INT_MIN}), {0, 1}},
        {"the corner at the range's high end", ends, endsView, pixelOf({INT_MAX, INT_MIN}), {0, 2}},
        {"the apex at the range's top", ends, endsView, pixelOf({0, INT_MAX}), {0, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Grip grip = editing::GripAt(c.drawing, c.view, kSize, c.pixel);
        EXPECT_EQ(grip.index, c.grip.index);
        EXPECT_EQ(grip.corner, c.grip.corner);
    }
}

// A move shifts one corner or all three, in 64 bits, and stops at the
// range's edge: a corner alone, the whole triangle with its shape kept.
TEST(MoveTest, MovesStopAtTheRangesEdge)
{
    const Corners near{{{INT_MAX - 25, 0}, {INT_MAX - 5, 0}, {INT_MAX - 15, 10}}};
    const Corners low{{{INT_MIN, INT_MIN}, {INT_MIN + 5, INT_MIN + 2}, {INT_MIN + 1, INT_MIN + 9}}};
    const struct
    {
        const char* what;
        const Corners& from;
        int corner;
        long long dx, dy;
        Corners to;
    } cases[] = {
        {"whole, within", near, 0, -10, 3, {{{INT_MAX - 35, 3}, {INT_MAX - 15, 3}, {INT_MAX - 25, 13}}}},
        {"whole, past the edge", near, 0, 10, 0, {{{INT_MAX - 20, 0}, {INT_MAX, 0}, {INT_MAX - 10, 10}}}},
        {"corner 1, past the edge", near, 1, 30, 0, {{{INT_MAX, 0}, {INT_MAX - 5, 0}, {INT_MAX - 15, 10}}}},
        {"corner 3, down", near, 3, 0, -20, {{{INT_MAX - 25, 0}, {INT_MAX - 5, 0}, {INT_MAX - 15, -10}}}},
        {"whole, the farthest shift", near, 0, LLONG_MAX, LLONG_MIN,
         {{{INT_MAX - 20, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX - 10, INT_MIN + 10}}}},
        {"whole, at the low end", low, 0, -1, -1, low},
        {"corner 2, at the low end", low, 2, LLONG_MIN, -3, {{{INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN + 1, INT_MIN + 9}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editing::Shifted(c.from, c.corner, c.dx, c.dy), c.to);
    }
}

// The keyboard's cross moves within the range too; C goes round the whole
// and the three corners; the cross goes to the corner or to the middle.
TEST(MoveTest, TheCrossAndTheKeyboardsPicksStayWithinTheRange)
{
    EXPECT_EQ(editing::Offset({INT_MAX - 3, 7}, 10, 0), (Point{INT_MAX, 7}));
    EXPECT_EQ(editing::Offset({INT_MIN + 2, INT_MAX}, -10, 10), (Point{INT_MIN, INT_MAX}));
    EXPECT_EQ(editing::Offset({0, 0}, LLONG_MAX, LLONG_MIN), (Point{INT_MAX, INT_MIN}));

    const int next[] = {1, 2, 3, 0};
    for (int corner = 0; corner <= 3; ++corner)
        EXPECT_EQ(editing::NextPart(corner), next[corner]) << "after " << corner;

    const Corners high{{{INT_MAX, INT_MAX}, {INT_MAX, INT_MAX - 3}, {INT_MAX - 3, INT_MAX}}};
    EXPECT_EQ(editing::Handle(high, 0), (Point{INT_MAX - 1, INT_MAX - 1}));
    EXPECT_EQ(editing::Handle(high, 2), (Point{INT_MAX, INT_MAX - 3}));
}

// A press becomes a drag once the pointer has gone 3 pixels; from then on it
// follows the pointer everywhere, back to the press included.
TEST(MoveTest, APressBecomesADragAtThreePixelsAndStaysOne)
{
    const struct
    {
        bool already;
        long long dx, dy;
        bool drag;
    } cases[] = {
        {false, 0, 0, false}, {false, 2, 2, false}, {false, 3, 0, true}, {false, 0, -3, true},
        {true, 0, 0, true},   {true, 1, -1, true},  {true, 2, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editing::IsDrag(c.already, c.dx, c.dy), c.drag) << c.already << " " << c.dx << " " << c.dy;
}

// The extent holds every corner and half of its outline's width around it,
// outlines no wider than the widest line.
TEST(ExtentTest, TheExtentHoldsTheCornersAndHalfOfEachOutline)
{
    EXPECT_TRUE(editing::IsEmpty(editing::Extent(Drawing{})));
    const struct
    {
        const char* what;
        Drawing drawing;
        geometry::Box extent;
    } cases[] = {
        {"20 wide", DrawingOf({Triangle({0, 0}, {100, 0}, {0, 50}, 20)}), {-10, -10, 110, 60}},
        {"past the widest", DrawingOf({Triangle({0, 0}, {100, 0}, {0, 50}, 1000)}), {-127.5, -127.5, 227.5, 177.5}},
        {"0, drawn 1 wide", DrawingOf({Triangle({0, 0}, {100, 0}, {0, 50}, 0)}), {-0.5, -0.5, 100.5, 50.5}},
        {"each its own", DrawingOf({Triangle({0, 0}, {100, 0}, {0, 50}, 2), Triangle({200, 0}, {300, 0}, {300, 10}, 40)}),
         {-1, -20, 320, 51}},
        {"the range's ends", DrawingOf({Triangle({INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX}, 4)}),
         {INT_MIN - 2.0, INT_MIN - 2.0, INT_MAX + 2.0, INT_MAX + 2.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const geometry::Box e = editing::Extent(c.drawing);
        EXPECT_DOUBLE_EQ(e.minX, c.extent.minX);
        EXPECT_DOUBLE_EQ(e.minY, c.extent.minY);
        EXPECT_DOUBLE_EQ(e.maxX, c.extent.maxX);
        EXPECT_DOUBLE_EQ(e.maxY, c.extent.maxY);
    }
}

// Fitting shows the extent, outlines included, within the canvas less a
// margin of a sixteenth of its shorter side, centred.
TEST(ExtentTest, FittingShowsTheWholeExtentWithItsMargin)
{
    const Drawing thick = DrawingOf({Triangle({0, 0}, {100, 0}, {0, 100}, 40)});
    const View view = Fitted(thick);
    // 140 units across 300 - 2 x 18.75 pixels.
    EXPECT_DOUBLE_EQ(view.Zoom(), 262.5 / 140.0);
    EXPECT_DOUBLE_EQ(view.Centre().x, 50.0);
    EXPECT_DOUBLE_EQ(view.Centre().y, 50.0);
    EXPECT_DOUBLE_EQ(editing::FrameMargin(400, 300), 18.75);
}

// kavoru-export's picture grows by whole pixels, rounded outwards, to hold
// the drawing, up to 10000 pixels a side.
TEST(ExtentTest, TheGrownPictureHoldsTheDrawingUpToTheLargestSide)
{
    const struct
    {
        const char* what;
        Drawing drawing;
        int width, height;
        double centreX;
    } cases[] = {
        {"within the canvas", DrawingOf({Triangle({-100, 0}, {100, 0}, {0, 100})}), 500, 433, 0.0},
        // Its outline reaches half a pixel past the left edge: one more column.
        {"just past the left", DrawingOf({Triangle({-250, 0}, {-251, 10}, {-240, 10})}), 502, 433, -1.0},
        {"exactly the largest", DrawingOf({Triangle({9749, 0}, {9700, 10}, {9700, -10})}), 10000, 433, 4750.0},
        {"one past the largest", DrawingOf({Triangle({9750, 0}, {9700, 10}, {9700, -10})}), 500, 433, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const exportimage::View view = exportimage::GrownView(c.drawing, 500, 433);
        EXPECT_EQ(view.width, c.width);
        EXPECT_EQ(view.height, c.height);
        EXPECT_DOUBLE_EQ(view.centreX, c.centreX);
    }
    const editing::Reach reach = editing::ReachPast({-250.5, 0, 0, 0}, 500, 433);
    EXPECT_EQ(reach.left, 1.0);
    EXPECT_EQ(reach.right, 0.0);
}

// A triangle out of sight gets a mark at the canvas's edge; marks that
// would land on one another (a far drawing at 64 x) show as one.
TEST(MarksTest, MarksShowWhatIsOutOfSightWithoutPilingUp)
{
    const View close = Zoomed(64.0);
    const Drawing drawing = DrawingOf({
        Triangle({-1, -1}, {1, -1}, {0, 1}),               // in sight
        Triangle({100, 100}, {110, 100}, {105, 110}),      // up and right, all three
        Triangle({120, 100}, {130, 100}, {125, 110}),
        Triangle({100, 130}, {110, 130}, {105, 140}),
        Triangle({100, 0}, {110, 0}, {105, 1}),            // right
        Triangle({-100, 0}, {-110, 0}, {-105, 1}),         // left
    });
    const std::vector<editing::Mark> marks = editing::EdgeMarks(drawing, close, kSize.x, kSize.y, 255.0);
    ASSERT_EQ(marks.size(), 3u);
    for (size_t i = 0; i < marks.size(); ++i)
    {
        EXPECT_LE(std::fabs(marks[i].at.x), 200.0 - editing::kMarkInset);
        EXPECT_LE(std::fabs(marks[i].at.y), 150.0 - editing::kMarkInset);
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(marks[i].at.x - marks[j].at.x, marks[i].at.y - marks[j].at.y), editing::kMarkSpacing);
    }
    EXPECT_GT(marks[0].at.x, 0.0);
    EXPECT_GT(marks[0].at.y, 0.0);
    EXPECT_LT(marks[2].at.x, 0.0) << "the left one";
    EXPECT_TRUE(editing::EdgeMarks(drawing, View{}, kSize.x, kSize.y, 255.0).empty()) << "all in sight";
}

} // namespace
