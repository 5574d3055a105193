#include "export/render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <cairo.h>

#include "editing/extent.h"
#include "geometry/clip.h"
#include "picture/picture.h"

namespace exportimage
{
namespace
{

using drawing::Drawing;
using drawing::Rgb;
using drawing::TriangleData;

// Picture coordinates: pixels from the top-left corner, y downwards.
using Pixel = geometry::Point;
using Polygon = geometry::Polygon;

void SetColour(cairo_t* cr, const Rgb& colour)
{
    cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Coordinates far outside the picture would overflow Cairo's fixed-point
// numbers; what lies outside is not seen, so it is cut off first.
geometry::Box PictureBox(const View& view)
{
    constexpr double kMargin = 4.0;
    return {-kMargin, -kMargin, view.width + kMargin, view.height + kMargin};
}

picture::View PictureView(const View& view)
{
    picture::View seen;
    seen.centre = {view.centreX, view.centreY};
    seen.origin = {view.width * 0.5, view.height * 0.5};
    seen.scale = view.scale;
    seen.yDown = true;
    seen.cut = PictureBox(view);
    // Outlines are widened into bands first, and the bands cut.
    seen.cutOutlines = false;
    seen.widestLine = editing::kWidestLine;
    return seen;
}

void FillPolygon(cairo_t* cr, const Polygon& polygon)
{
    if (polygon.size() < 3)
        return;
    cairo_move_to(cr, polygon[0].x, polygon[0].y);
    for (std::size_t i = 1; i < polygon.size(); ++i)
        cairo_line_to(cr, polygon[i].x, polygon[i].y);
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

void PaintShape(cairo_t* cr, const picture::Shape& shape, const geometry::Box& box)
{
    SetColour(cr, shape.colour);
    FillPolygon(cr, shape.fill);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    // A scaled picture keeps its outlines in proportion, but never thinner
    // than a pixel, so that they stay visible in small previews.
    const double width = std::max(1.0, shape.width);
    for (const picture::Segment& edge : shape.outline)
        FillPolygon(cr, geometry::ClipPolygon(LineBand(edge.from, edge.to, width), box));
}

} // namespace

View CanvasView(int width, int height)
{
    View view;
    view.width = width;
    view.height = height;
    return view;
}

bool ShowsEveryCorner(const Drawing& drawing, const View& view)
{
    const double halfWidth = view.width * 0.5 / view.scale;
    const double halfHeight = view.height * 0.5 / view.scale;
    for (const TriangleData& triangle : drawing.triangles)
    {
        for (const drawing::Point& p : triangle.corners)
        {
            if (std::fabs(p.x - view.centreX) > halfWidth || std::fabs(p.y - view.centreY) > halfHeight)
                return false;
        }
    }
    return true;
}

View GrownView(const Drawing& drawing, int width, int height)
{
    View view = CanvasView(width, height);
    if (ShowsEveryCorner(drawing, view))
        return view;
    // Whole pixels on each side: the canvas's pixels keep their places,
    // moved by whole pixels.
    const editing::Reach reach = editing::ReachPast(editing::Extent(drawing), width, height);
    const double grownWidth = width + reach.left + reach.right;
    const double grownHeight = height + reach.bottom + reach.top;
    if (grownWidth > kLargestSide || grownHeight > kLargestSide)
        return view;
    view.width = static_cast<int>(grownWidth);
    view.height = static_cast<int>(grownHeight);
    view.centreX = (reach.right - reach.left) * 0.5;
    view.centreY = (reach.top - reach.bottom) * 0.5;
    return view;
}

View FramedView(const Drawing& drawing, int width, int height, bool fitPicture)
{
    View view = CanvasView(width, height);
    if (drawing.triangles.empty())
        return view;
    const geometry::Box extent = editing::Extent(drawing);
    view.scale = editing::FrameScale(extent, width, height);
    view.centreX = (extent.minX + extent.maxX) * 0.5;
    view.centreY = (extent.minY + extent.maxY) * 0.5;
    if (fitPicture)
    {
        // The picture keeps the margin and takes the drawing's proportions.
        const double margin = editing::FrameMargin(width, height);
        const auto fit = [&](double span, int limit) {
            return static_cast<int>(std::clamp(std::ceil(span * view.scale + 2.0 * margin), 1.0, double(limit)));
        };
        view.width = fit(extent.maxX - extent.minX, width);
        view.height = fit(extent.maxY - extent.minY, height);
    }
    return view;
}

void Render(cairo_t* cr, const Drawing& drawing, const View& view, bool crisp)
{
    const picture::Picture shown = picture::Compose(drawing, PictureView(view));
    cairo_save(cr);
    cairo_set_antialias(cr, crisp ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    SetColour(cr, shown.background);
    cairo_rectangle(cr, 0, 0, view.width, view.height);
    cairo_fill(cr);
    const geometry::Box box = PictureBox(view);
    for (const picture::Shape& shape : shown.shapes)
        PaintShape(cr, shape, box);
    cairo_restore(cr);
}

} // namespace exportimage
