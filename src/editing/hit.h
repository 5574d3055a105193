#pragma once

#include <array>

#include "drawing/drawing.h"
#include "editing/view.h"

// What lies under a point or a pointer: the one hit test of the program,
// for the context menu, a press of the mouse and the keyboard's pick. No
// toolkit involved.
namespace editing
{

using Corners = std::array<drawing::Point, 3>;

// Whether the point lies strictly inside the triangle: points on an edge or
// a corner belong to none. Exact over the whole range of coordinates.
bool Inside(const Corners& corners, const drawing::Point& p);

// The topmost triangle (the last in drawing order) that has the point
// inside, or -1.
int TopmostAt(const drawing::Drawing& drawing, const drawing::Point& p);

// How near a corner, in window pixels, a press takes that corner.
constexpr double kCornerReach = 6.0;

// What a press would take: a triangle's slot and, 1 to 3, one of its
// corners, or 0 for the whole triangle. No triangle when index is -1.
struct Grip
{
    int index = -1;
    int corner = 0;
    bool operator==(const Grip& other) const { return index == other.index && corner == other.corner; }
};

// What a press at a pixel of a canvas of `size` pixels takes, through the
// view: from the topmost triangle down, the first that has a corner within
// kCornerReach pixels of it (the nearest of its corners), or the point
// inside it (the whole). Distances are measured in pixels in double
// precision, whatever the view spans.
Grip GripAt(const drawing::Drawing& drawing, const canvasview::View& view, const canvasview::Whole& size,
            const canvasview::Whole& pixel);

} // namespace editing
