#include "export/render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <cairo.h>

#include "geometry/clip.h"

namespace exportimage
{
namespace
{

using drawingfile::Drawing;
using drawingfile::Rgb;
using drawingfile::TriangleData;

// The canvas draws a thickness below 1 at 1, and the software renderer draws
// no line wider than this.
constexpr double kWidestLine = 255.0;

// The outline's width in scene units, as the canvas draws it.
double OutlineWidth(int thickness)
{
    return std::clamp(static_cast<double>(thickness), 1.0, kWidestLine);
}

// Picture coordinates: pixels from the top-left corner, y downwards.
using Pixel = geometry::Point;
using Polygon = geometry::Polygon;

Pixel ToPixel(const View& view, const drawingfile::Point& p)
{
    return {view.width * 0.5 + (p.x - view.centreX) * view.scale,
            view.height * 0.5 - (p.y - view.centreY) * view.scale};
}

void SetColour(cairo_t* cr, const Rgb& colour)
{
    cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Coordinates far outside the picture would overflow Cairo's fixed-point
// numbers; what lies outside is not seen, so it is cut off first.
Polygon ClipToPicture(const Polygon& polygon, const View& view)
{
    constexpr double kMargin = 4.0;
    return geometry::ClipPolygon(polygon, {-kMargin, -kMargin, view.width + kMargin, view.height + kMargin});
}

void FillPolygon(cairo_t* cr, const Polygon& polygon, const View& view)
{
    const Polygon clipped = ClipToPicture(polygon, view);
    if (clipped.size() < 3)
        return;
    cairo_move_to(cr, clipped[0].x, clipped[0].y);
    for (std::size_t i = 1; i < clipped.size(); ++i)
        cairo_line_to(cr, clipped[i].x, clipped[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// An aliased wide line, as OpenGL draws it: the segment widened by half the
// width on each side across its main direction (vertically for a line closer
// to horizontal), ends cut square to that direction.
Polygon LineBand(const Pixel& a, const Pixel& b, double width)
{
    const double half = width * 0.5;
    const bool xMajor = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
    const Pixel offset = xMajor ? Pixel{0.0, half} : Pixel{half, 0.0};
    return {{a.x - offset.x, a.y - offset.y},
            {b.x - offset.x, b.y - offset.y},
            {b.x + offset.x, b.y + offset.y},
            {a.x + offset.x, a.y + offset.y}};
}

void DrawTriangle(cairo_t* cr, const TriangleData& triangle, const View& view, double lineWidth)
{
    const Polygon corners = {ToPixel(view, triangle.corners[0]), ToPixel(view, triangle.corners[1]),
                             ToPixel(view, triangle.corners[2])};
    SetColour(cr, triangle.colour);
    FillPolygon(cr, corners, view);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    for (std::size_t i = 0; i < corners.size(); ++i)
        FillPolygon(cr, LineBand(corners[i], corners[(i + 1) % corners.size()], lineWidth), view);
}

// The widest outline in scene units, for the frame's margin.
double WidestOutline(const Drawing& drawing)
{
    double widest = 0.0;
    for (const TriangleData& triangle : drawing.triangles)
        widest = std::max(widest, OutlineWidth(triangle.thickness));
    return widest;
}

} // namespace

View CanvasView(int width, int height)
{
    View view;
    view.width = width;
    view.height = height;
    return view;
}

View FramedView(const Drawing& drawing, int width, int height, bool fitPicture)
{
    View view = CanvasView(width, height);
    if (drawing.triangles.empty())
        return view;
    double left = drawing.triangles[0].corners[0].x, right = left;
    double bottom = drawing.triangles[0].corners[0].y, top = bottom;
    for (const TriangleData& triangle : drawing.triangles)
    {
        for (const drawingfile::Point& p : triangle.corners)
        {
            left = std::min<double>(left, p.x);
            right = std::max<double>(right, p.x);
            bottom = std::min<double>(bottom, p.y);
            top = std::max<double>(top, p.y);
        }
    }
    // Outlines reach half their width past the corners, on both sides.
    const double outline = WidestOutline(drawing);
    const double spanX = right - left + outline;
    const double spanY = top - bottom + outline;
    const double margin = std::max(width, height) / 16.0;
    const double roomX = std::max(1.0, width - 2.0 * margin);
    const double roomY = std::max(1.0, height - 2.0 * margin);
    if (spanX > 0.0 || spanY > 0.0)
        view.scale = std::min(spanX > 0.0 ? roomX / spanX : HUGE_VAL, spanY > 0.0 ? roomY / spanY : HUGE_VAL);
    view.centreX = (left + right) * 0.5;
    view.centreY = (bottom + top) * 0.5;
    if (fitPicture)
    {
        const auto fit = [&](double span, int limit) {
            return static_cast<int>(std::clamp(std::ceil(span * view.scale + 2.0 * margin), 1.0, double(limit)));
        };
        view.width = fit(spanX, width);
        view.height = fit(spanY, height);
    }
    return view;
}

void Render(cairo_t* cr, const Drawing& drawing, const View& view, bool crisp)
{
    cairo_save(cr);
    cairo_set_antialias(cr, crisp ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    SetColour(cr, drawing.background);
    cairo_rectangle(cr, 0, 0, view.width, view.height);
    cairo_fill(cr);

    // A scaled picture keeps its outlines in proportion, but never thinner
    // than a pixel, so that they stay visible in small previews.
    for (const TriangleData& triangle : drawing.triangles)
        DrawTriangle(cr, triangle, view, std::max(1.0, OutlineWidth(triangle.thickness) * view.scale));
    cairo_restore(cr);
}

} // namespace exportimage
