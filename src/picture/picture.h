#pragma once

#include <vector>

#include "drawing/drawing.h"
#include "geometry/clip.h"

// What a drawing looks like, said once for every painter (the canvas's
// OpenGL, kavoru-export's Cairo): the background, then each triangle in table
// order, filled in its colour and outlined in black. A painter only turns
// this into its own calls. No toolkit and no renderer involved.
namespace picture
{

// How a painter sees the scene.
struct View
{
    // A scene point (x, y) lands at the painter's (origin.x + (x - centre.x)
    // * scale, origin.y + (y - centre.y) * scale), or origin.y minus that
    // when the painter's y grows downwards.
    geometry::Point centre;
    geometry::Point origin;
    double scale = 1.0;
    bool yDown = false;

    // In the painter's coordinates, around what it shows: shapes are cut to
    // it before they reach the painter, whose own numbers (OpenGL's floats,
    // Cairo's fixed point) would misplace far-off points.
    geometry::Box cut;
    // Whether outlines are cut to `cut` too. A painter that cuts a line
    // before widening it needs room in `cut` for half the widest line past
    // what it shows; one that widens first and cuts what it widened takes
    // them whole.
    bool cutOutlines = true;

    // The widest line the painter can draw, in scene units.
    double widestLine = 1.0;
};

struct Segment
{
    geometry::Point from;
    geometry::Point to;
};

// One triangle as it is painted, in the painter's coordinates.
struct Shape
{
    drawing::Rgb colour;
    // The fill, cut; fewer than three points when nothing of its area is
    // left.
    geometry::Polygon fill;
    // The black outline's edges, in corner order, each cut (when the view
    // says so) and left out when nothing of it is left.
    std::vector<Segment> outline;
    // The outline's width, in painter units.
    double width = 1.0;
};

struct Picture
{
    drawing::Rgb background;
    // One shape for each triangle, in table order: later ones paint over
    // earlier ones.
    std::vector<Shape> shapes;
};

// The width that an outline of this thickness is drawn at, in scene units:
// the file and the dialogs let any number through, OpenGL refuses a width
// of 0 or less, and no painter draws wider than it can. So a thickness
// below 1 is drawn as 1, and one wider than `widestLine` as `widestLine`.
double OutlineWidth(int thickness, double widestLine);

// The picture of a drawing in a view.
Picture Compose(const drawing::Drawing& drawing, const View& view);

// The same, into `picture`, whose storage is reused: for a painter that
// repaints on every pointer move.
void Compose(const drawing::Drawing& drawing, const View& view, Picture& picture);

} // namespace picture
