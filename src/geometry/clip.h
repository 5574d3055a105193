#pragma once

#include <vector>

// Cutting shapes to a rectangle in double precision, before they reach a
// renderer whose own numbers are narrower (Cairo's fixed point, OpenGL's
// single-precision floats) and would misplace far-off points. No toolkit
// involved.
namespace geometry
{

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

using Polygon = std::vector<Point>;

// The points with minX <= x <= maxX and minY <= y <= maxY.
struct Box
{
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

// The part of a convex polygon inside the box, its points in the same order;
// a polygon wholly inside comes back as it was. Fewer than three points when
// nothing of its area is left.
Polygon ClipPolygon(Polygon polygon, const Box& box);

// Shortens the segment from a to b to its part inside the box, in the same
// direction; an end inside the box stays as it was. False when no part of it
// is inside.
bool ClipSegment(Point& a, Point& b, const Box& box);

} // namespace geometry
