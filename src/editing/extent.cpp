/*
 * Measures the room that a drawing takes and turns it into a framing scale or a picture's growth.
 * Extent makes the box that FrameScale and ReachPast read; ReachPast first asks IsEmpty whether it
 * holds anything.
 */
#include "editing/extent.h"

#include <algorithm>
#include <cmath>

#include "picture/picture.h"

namespace editing
{

geometry::Box Extent(const drawing::Drawing& drawing, double widestLine)
{
    // The box starts inside out, so the first corner sets all four sides, and without triangles it
    // stays as IsEmpty expects.
    geometry::Box extent{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const drawing::TriangleData& triangle : drawing.triangles)
    {
        const double half = picture::OutlineWidth(triangle.thickness, widestLine) * 0.5;
        for (const drawing::Point& p : triangle.corners)
        {
            extent.minX = std::min(extent.minX, p.x - half);
            extent.minY = std::min(extent.minY, p.y - half);
            extent.maxX = std::max(extent.maxX, p.x + half);
            extent.maxY = std::max(extent.maxY, p.y + half);
        }
    }
    return extent;
}

bool IsEmpty(const geometry::Box& box)
{
    return box.maxX < box.minX || box.maxY < box.minY;
}

double FrameMargin(double width, double height)
{
    return std::min(width, height) / 16.0;
}

double FrameScale(const geometry::Box& extent, double width, double height)
{
    const double margin = FrameMargin(width, height);
    const double roomX = std::max(1.0, width - 2.0 * margin);
    const double roomY = std::max(1.0, height - 2.0 * margin);
    // A span under one unit, such as a lone point's, counts as one, which keeps zero out of the
    // divisions below.
    const double spanX = std::max(1.0, extent.maxX - extent.minX);
    const double spanY = std::max(1.0, extent.maxY - extent.minY);
    // The tighter side decides: for 160 x 320 pixels and an extent of 70 x 100, the margin is 10
    // and the ratios 140/70 and 300/100, so 2.
    return std::min(roomX / spanX, roomY / spanY);
}

Reach ReachPast(const geometry::Box& extent, int width, int height)
{
    Reach reach;
    if (IsEmpty(extent))
        return reach;
    // Whole pixels, rounded outwards, so that no column of an outline is cut.
    reach.left = std::max(0.0, std::ceil(-width * 0.5 - extent.minX));
    reach.right = std::max(0.0, std::ceil(extent.maxX - width * 0.5));
    reach.bottom = std::max(0.0, std::ceil(-height * 0.5 - extent.minY));
    reach.top = std::max(0.0, std::ceil(extent.maxY - height * 0.5));
    return reach;
}

} // namespace editing
