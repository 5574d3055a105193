#pragma once

#include "drawing/drawing.h"

typedef struct _cairo cairo_t;

// Draws a drawing as Kavoru's canvas shows it, through Cairo, with no toolkit.
namespace exportimage
{

// The size of the canvas when Kavoru's window opens with no window manager
// (whose borders would take their share): its 500 x 500 frame less the menu
// bar and the toolbar, as GTK 3 lays them out with Debian 12's default
// theme.
constexpr int kCanvasWidth = 500;
constexpr int kCanvasHeight = 433;
// The largest side of a picture that grows to hold a drawing.
constexpr int kLargestSide = 10000;

// Where the scene lies in a picture: the scene point (centreX, centreY) is at
// the picture's centre, and one scene unit spans `scale` pixels.
struct View
{
    int width = kCanvasWidth;
    int height = kCanvasHeight;
    double scale = 1.0;
    double centreX = 0.0;
    double centreY = 0.0;
};

// The canvas's own view on a width x height canvas: one unit per pixel, the
// origin at the centre.
View CanvasView(int width, int height);

// Whether every corner of the drawing lies within the view's picture (its
// edges included).
bool ShowsEveryCorner(const drawing::Drawing& drawing, const View& view);

// The canvas's view on a width x height canvas, grown where the drawing
// reaches past it until it holds the whole drawing with its outlines, still
// one unit per pixel and the canvas's pixels where they were. The canvas's
// view itself when every corner lies within it, or when the grown picture
// would have a side longer than kLargestSide.
View GrownView(const drawing::Drawing& drawing, int width, int height);

// A view that frames the triangles with a margin on every side, within at
// most width x height pixels. With `fitPicture` the picture itself shrinks
// to the triangles' proportions (its longer side keeps its size); without it
// the picture keeps its size and the triangles sit in its middle. A drawing
// with no triangle frames its origin at one unit per pixel.
View FramedView(const drawing::Drawing& drawing, int width, int height, bool fitPicture);

// Paints the picture: the background, then each triangle in table order,
// filled in its colour and outlined in black, as OpenGL rasterises them on
// the canvas: outlines are the canvas's wide lines (one band per edge,
// widened across its main direction, unjoined), not Cairo strokes. `crisp`
// turns antialiasing off so that pixels match the canvas's.
void Render(cairo_t* cr, const drawing::Drawing& drawing, const View& view, bool crisp);

} // namespace exportimage
