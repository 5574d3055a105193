#pragma once

#include <vector>

#include "drawing/drawing.h"
#include "editing/view.h"
#include "geometry/clip.h"

// The marks at the canvas's edge for triangles out of sight: whether a
// triangle shows, and where its mark goes. No toolkit involved.
namespace editing
{

// Whether any of a triangle's fill or outline shows on a canvas of
// width x height pixels: its corners where the painter draws them (pixels
// from the centre, y upwards) and its outline `half` pixels wide on each
// side of its edges.
bool InSight(const geometry::Polygon& corners, double half, double width, double height);

// A mark: an arrow at `at`, pointing towards `towards`, in painter
// coordinates.
struct Mark
{
    geometry::Point at;
    geometry::Point towards;
};

// Marks keep this far inside the canvas's edges, and this far apart, in
// pixels.
constexpr double kMarkInset = 10.0;
constexpr double kMarkSpacing = 14.0;

// One mark for each triangle of which nothing shows, at the canvas's edge on
// the side where it lies, in drawing order; a mark that would land within
// kMarkSpacing of an earlier one is left out, that one standing for both.
// Outlines are no wider than `widestLine` scene units.
std::vector<Mark> EdgeMarks(const drawing::Drawing& drawing, const canvasview::View& view, double width,
                            double height, double widestLine);

} // namespace editing
