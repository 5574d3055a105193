// The picture of a drawing, as every painter paints it: the background, then
// each triangle in table order, its fill cut to the view's box and its black
// outline at the width that the line-width rule gives.

#include "picture/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "drawingprinter.h"

namespace
{

using drawing::Drawing;
using drawing::Rgb;
using drawing::TriangleData;
using Xy = std::pair<double, double>;
using Ends = std::array<double, 4>;

const geometry::Box kBox{-100.0, -100.0, 100.0, 100.0};

TriangleData PaintedTriangle(drawing::Point a, drawing::Point b, drawing::Point c, Rgb colour = {1, 2, 3},
                             int thickness = 2)
{
    return {"t", {a, b, c}, colour, thickness};
}

// The canvas's kind of view: scene coordinates as they are, everything cut
// to the box.
picture::View CuttingView(double widestLine = 20.0)
{
    picture::View view;
    view.cut = kBox;
    view.widestLine = widestLine;
    return view;
}

std::vector<Xy> Points(const geometry::Polygon& polygon)
{
    std::vector<Xy> points;
    for (const geometry::Point& p : polygon)
        points.emplace_back(p.x, p.y);
    return points;
}

std::vector<Ends> Segments(const std::vector<picture::Segment>& outline)
{
    std::vector<Ends> ends;
    for (const picture::Segment& s : outline)
        ends.push_back({s.from.x, s.from.y, s.to.x, s.to.y});
    return ends;
}

double Area(const geometry::Polygon& polygon)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const geometry::Point& a = polygon[i];
        const geometry::Point& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

bool InBox(const geometry::Point& p)
{
    return p.x >= kBox.minX && p.x <= kBox.maxX && p.y >= kBox.minY && p.y <= kBox.maxY;
}

::testing::AssertionResult AllInBox(const picture::Shape& shape)
{
    for (const geometry::Point& p : shape.fill)
        if (!InBox(p))
            return ::testing::AssertionFailure() << "fill point (" << p.x << ", " << p.y << ") off the box";
    for (const picture::Segment& s : shape.outline)
        if (!InBox(s.from) || !InBox(s.to))
            return ::testing::AssertionFailure() << "outline end off the box";
    return ::testing::AssertionSuccess();
}

TEST(Picture, BackgroundThenEachTriangleInTableOrder)
{
    Drawing drawing;
    drawing.background = {40, 40, 90};
    drawing.triangles = {PaintedTriangle({-50, -50}, {50, -50}, {0, 50}, {200, 0, 0}, 1),
                         PaintedTriangle({-10, 0}, {10, 0}, {0, 30}, {0, 200, 0}, 3),
                         PaintedTriangle({60, 60}, {90, 60}, {60, 90}, {0, 0, 200}, 5)};

    const picture::Picture shown = picture::Compose(drawing, CuttingView());

    EXPECT_EQ(shown.background, (Rgb{40, 40, 90}));
    ASSERT_EQ(shown.shapes.size(), 3u);
    const Rgb colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    const double widths[] = {1.0, 3.0, 5.0};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.shapes[i].colour, colours[i]);
        EXPECT_EQ(shown.shapes[i].width, widths[i]);
    }
    // Inside the box, nothing is cut: the corners as they are, the edges
    // from each corner to the next, back to the first.
    EXPECT_EQ(Points(shown.shapes[0].fill), (std::vector<Xy>{{-50, -50}, {50, -50}, {0, 50}}));
    EXPECT_EQ(Segments(shown.shapes[0].outline),
              (std::vector<Ends>{{-50, -50, 50, -50}, {50, -50, 0, 50}, {0, 50, -50, -50}}));
}

// kavoru-export's kind of view: pixels from a corner, y downwards, scaled.
TEST(Picture, ViewPlacesScenePointsInThePaintersCoordinates)
{
    Drawing drawing;
    drawing.triangles = {PaintedTriangle({10, 20}, {20, 20}, {10, 30}, {1, 2, 3}, 3)};
    struct Case
    {
        bool yDown;
        std::vector<Xy> corners;
    };
    for (const Case& c : {Case{true, {{50, 40}, {70, 40}, {50, 20}}}, Case{false, {{50, 40}, {70, 40}, {50, 60}}}})
    {
        SCOPED_TRACE(c.yDown);
        picture::View view;
        view.centre = {10.0, 20.0};
        view.origin = {50.0, 40.0};
        view.scale = 2.0;
        view.yDown = c.yDown;
        view.cut = {0.0, 0.0, 100.0, 80.0};
        view.widestLine = 255.0;
        const picture::Picture shown = picture::Compose(drawing, view);
        ASSERT_EQ(shown.shapes.size(), 1u);
        EXPECT_EQ(Points(shown.shapes[0].fill), c.corners);
        EXPECT_EQ(shown.shapes[0].width, 6.0) << "widths scale with the picture";
    }
}

TEST(Picture, TrianglePartlyOutsideIsCutToTheBox)
{
    Drawing drawing;
    drawing.triangles = {PaintedTriangle({0, 0}, {250, 0}, {0, 250})};

    const picture::Shape shape = picture::Compose(drawing, CuttingView()).shapes.at(0);

    // What is left is the quarter of the box that the triangle covers.
    EXPECT_TRUE(AllInBox(shape));
    EXPECT_NEAR(Area(shape.fill), 100.0 * 100.0, 1e-9);
    // The long edge misses the box; the others end at its sides, and the
    // corner inside stays where it was.
    const std::vector<Ends> outline = Segments(shape.outline);
    ASSERT_EQ(outline.size(), 2u);
    const Ends expected[] = {{0, 0, 100, 0}, {0, 100, 0, 0}};
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(outline[i][k], expected[i][k], 1e-9) << "segment " << i << ", value " << k;
    EXPECT_EQ(outline[0][0], 0.0);
    EXPECT_EQ(outline[1][3], 0.0);
}

// Far-off corners never reach a painter: what it gets lies in the box.
TEST(Picture, HugeTriangleAroundTheBoxFillsExactlyTheBox)
{
    Drawing drawing;
    drawing.triangles = {PaintedTriangle({INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX}),
                         PaintedTriangle({INT_MAX, INT_MIN}, {0, 0}, {-5, 5})};

    const picture::Picture shown = picture::Compose(drawing, CuttingView());

    ASSERT_EQ(shown.shapes.size(), 2u);
    const picture::Shape& around = shown.shapes[0];
    EXPECT_TRUE(AllInBox(around));
    EXPECT_NEAR(Area(around.fill), 200.0 * 200.0, 1e-6);
    EXPECT_TRUE(around.outline.empty()) << "its edges lie far outside";

    const picture::Shape& spike = shown.shapes[1];
    EXPECT_TRUE(AllInBox(spike));
    ASSERT_EQ(spike.outline.size(), 3u) << "every edge crosses the box";
    EXPECT_EQ(Segments(spike.outline)[1], (Ends{0, 0, -5, 5})) << "the edge inside is whole";
}

TEST(Picture, TriangleEntirelyOutsideLeavesNothingToPaint)
{
    Drawing drawing;
    drawing.triangles = {PaintedTriangle({500, 500}, {600, 500}, {550, 600}, {9, 9, 9}, 50),
                         PaintedTriangle({-10, -10}, {10, -10}, {0, 10})};

    const picture::Picture cut = picture::Compose(drawing, CuttingView());
    ASSERT_EQ(cut.shapes.size(), 2u) << "one shape for each triangle, even one out of sight";
    EXPECT_LT(cut.shapes[0].fill.size(), 3u);
    EXPECT_TRUE(cut.shapes[0].outline.empty());
    EXPECT_EQ(cut.shapes[1].fill.size(), 3u) << "the next triangle is painted after it";

    // A painter that widens outlines before cutting them takes them whole.
    picture::View whole = CuttingView();
    whole.cutOutlines = false;
    const picture::Shape kept = picture::Compose(drawing, whole).shapes.at(0);
    EXPECT_LT(kept.fill.size(), 3u);
    EXPECT_EQ(Segments(kept.outline),
              (std::vector<Ends>{{500, 500, 600, 500}, {600, 500, 550, 600}, {550, 600, 500, 500}}));
}

// The file and the dialogs let any thickness through: below 1 it draws as
// 1, above the painter's widest line as that line.
TEST(Picture, LineWidthRule)
{
    struct Case
    {
        int thickness;
        double widest;
        double width;
    };
    const Case cases[] = {{0, 255, 1},     {-5, 255, 1},      {INT_MIN, 255, 1},   {1, 255, 1},
                          {7, 255, 7},     {255, 255, 255},   {256, 255, 255},     {INT_MAX, 255, 255},
                          {9, 2.5, 2.5},   {2, 2.5, 2},       {0, 0.5, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "thickness " << c.thickness << ", widest " << c.widest);
        EXPECT_EQ(picture::OutlineWidth(c.thickness, c.widest), c.width);

        // The picture's outlines keep to it, in the painter's units.
        Drawing drawing;
        drawing.triangles = {PaintedTriangle({0, 0}, {10, 0}, {0, 10}, {1, 2, 3}, c.thickness)};
        picture::View view = CuttingView(c.widest);
        view.scale = 3.0;
        EXPECT_EQ(picture::Compose(drawing, view).shapes.at(0).width, c.width * 3.0);
    }
}

// A painter that repaints often composes into the same picture: nothing of
// the earlier drawing may stay.
TEST(Picture, ComposingAgainReplacesTheEarlierPicture)
{
    Drawing before;
    before.background = {1, 1, 1};
    before.triangles = {PaintedTriangle({-50, -50}, {50, -50}, {0, 50}), PaintedTriangle({0, 0}, {10, 0}, {0, 10})};
    Drawing after;
    after.background = {2, 2, 2};
    after.triangles = {PaintedTriangle({500, 500}, {600, 500}, {550, 600}, {7, 7, 7}, 4)};

    picture::Picture shown;
    picture::Compose(before, CuttingView(), shown);
    picture::Compose(after, CuttingView(), shown);

    EXPECT_EQ(shown.background, (Rgb{2, 2, 2}));
    ASSERT_EQ(shown.shapes.size(), 1u);
    EXPECT_EQ(shown.shapes[0].colour, (Rgb{7, 7, 7}));
    EXPECT_LT(shown.shapes[0].fill.size(), 3u);
    EXPECT_TRUE(shown.shapes[0].outline.empty());
    EXPECT_EQ(shown.shapes[0].width, 4.0);
}

} // namespace
