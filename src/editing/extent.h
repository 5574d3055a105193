#pragma once

#include "drawing/drawing.h"
#include "geometry/clip.h"

// The room that a drawing takes and how it is framed: for the canvas's
// fitting and zoom limits, and for kavoru-export's framed and grown pictures.
// No toolkit involved.
namespace editing
{

// The widest outline that room is kept for, in pixels: the widest line that
// the GL drivers in use draw (Mesa's, in software and on most hardware).
// Wider outlines are drawn at the widest that a painter can.
constexpr double kWidestLine = 255.0;

// Every corner of the drawing and, around each, half the width of its
// triangle's outline (outlines reach that far past the edges), outlines no
// wider than `widestLine`. Empty (see IsEmpty) without triangles.
geometry::Box Extent(const drawing::Drawing& drawing, double widestLine = kWidestLine);
bool IsEmpty(const geometry::Box& box);

// The margin left around a framed drawing, in pixels: a sixteenth of the
// shorter side.
double FrameMargin(double width, double height);

// The scale (pixels a unit) at which the extent fits width x height pixels
// less the margin on every side.
double FrameScale(const geometry::Box& extent, double width, double height);

// How far the extent reaches past each side of a width x height picture
// that shows the scene at one unit per pixel with the origin at its centre,
// in whole pixels (0 where it does not): what the picture grows by to hold
// it.
struct Reach
{
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};
Reach ReachPast(const geometry::Box& extent, int width, int height);

} // namespace editing
