/*
 * Converts each triangle from scene to painter coordinates, then cuts its fill and its outline
 * separately. Both start from the uncut corners, so the sides that cutting gives a fill are never
 * outlined.
 */
#include "picture/picture.h"

#include <algorithm>
#include <array>

namespace picture
{
namespace
{

using Corners = std::array<geometry::Point, 3>;

geometry::Point ToPainter(const View& view, const drawing::Point& p)
{
    const double across = (p.x - view.centre.x) * view.scale;
    const double up = (p.y - view.centre.y) * view.scale;
    return {view.origin.x + across, view.yDown ? view.origin.y - up : view.origin.y + up};
}

void ComposeOutline(const Corners& corners, const View& view, std::vector<Segment>& outline)
{
    outline.clear();
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        Segment edge{corners[i], corners[(i + 1) % corners.size()]};
        // ClipSegment shortens the edge in place and fails when nothing is left; with cutOutlines
        // off it is not called and the edge stays whole.
        if (!view.cutOutlines || geometry::ClipSegment(edge.from, edge.to, view.cut))
            outline.push_back(edge);
    }
}

void ComposeShape(const drawing::TriangleData& triangle, const View& view, Shape& shape)
{
    const Corners corners = {ToPainter(view, triangle.corners[0]), ToPainter(view, triangle.corners[1]),
                             ToPainter(view, triangle.corners[2])};
    shape.colour = triangle.colour;
    shape.fill = geometry::ClipPolygon({corners.begin(), corners.end()}, view.cut);
    ComposeOutline(corners, view, shape.outline);
    // Limited in scene units, then scaled: thickness 3 with a widestLine of 2.5 at scale 4 gives
    // 10 painter units, not 12.
    shape.width = OutlineWidth(triangle.thickness, view.widestLine) * view.scale;
}

} // namespace

double OutlineWidth(int thickness, double widestLine)
{
    // The upper limit is applied last and wins: a widestLine of 0.5 gives 0.5 even for thickness
    // 1.
    return std::min(std::max(1.0, static_cast<double>(thickness)), widestLine);
}

Picture Compose(const drawing::Drawing& drawing, const View& view)
{
    Picture picture;
    Compose(drawing, view, picture);
    return picture;
}

void Compose(const drawing::Drawing& drawing, const View& view, Picture& picture)
{
    picture.background = drawing.background;
    // Shapes kept from an earlier call keep their storage.
    picture.shapes.resize(drawing.triangles.size());
    for (std::size_t i = 0; i < drawing.triangles.size(); ++i)
        ComposeShape(drawing.triangles[i], view, picture.shapes[i]);
}

} // namespace picture
