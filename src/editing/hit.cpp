#include "editing/hit.h"

#include <cmath>
#include <cstdint>

namespace editing
{
namespace
{

// Coordinates can span the whole 32-bit range: the differences then need
// 33 bits and their products 66, more than 64-bit arithmetic holds, so the
// products are formed in 128 bits.
using Wide = __int128;

Wide EdgeSide(const drawing::Point& a, const drawing::Point& b, const drawing::Point& p)
{
    const Wide dx = std::int64_t{b.x} - a.x;
    const Wide dy = std::int64_t{b.y} - a.y;
    return dx * (std::int64_t{p.y} - a.y) - dy * (std::int64_t{p.x} - a.x);
}

bool SameStrictSign(Wide a, Wide b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

// Where a corner's pixel lies, in pixels from the canvas's top-left corner,
// in double precision: a far-off corner lies far off, never wrapped round.
geometry::Point CornerPixel(const drawing::Point& corner, const canvasview::View& view,
                            const canvasview::Whole& size)
{
    const geometry::Point painter = view.ToPainter({double(corner.x), double(corner.y)});
    return {size.x / 2 + std::floor(painter.x + 0.5), size.y / 2 - std::floor(painter.y + 0.5)};
}

} // namespace

bool Inside(const Corners& c, const drawing::Point& p)
{
    const Wide d1 = EdgeSide(c[0], c[1], p);
    const Wide d2 = EdgeSide(c[1], c[2], p);
    const Wide d3 = EdgeSide(c[2], c[0], p);
    return SameStrictSign(d1, d2) && SameStrictSign(d2, d3);
}

int TopmostAt(const drawing::Drawing& drawing, const drawing::Point& p)
{
    for (int i = static_cast<int>(drawing.triangles.size()) - 1; i >= 0; --i)
    {
        if (Inside(drawing.triangles[i].corners, p))
            return i;
    }
    return -1;
}

Grip GripAt(const drawing::Drawing& drawing, const canvasview::View& view, const canvasview::Whole& size,
            const canvasview::Whole& pixel)
{
    const canvasview::Whole scene = view.ToScene(pixel, size);
    for (int i = static_cast<int>(drawing.triangles.size()) - 1; i >= 0; --i)
    {
        const Corners& corners = drawing.triangles[i].corners;
        int nearest = 0;
        double best = kCornerReach;
        for (int corner = 1; corner <= 3; ++corner)
        {
            const geometry::Point at = CornerPixel(corners[corner - 1], view, size);
            const double distance = std::hypot(at.x - pixel.x, at.y - pixel.y);
            if (distance <= best)
            {
                best = distance;
                nearest = corner;
            }
        }
        if (nearest != 0)
            return {i, nearest};
        if (Inside(corners, {scene.x, scene.y}))
            return {i, 0};
    }
    return {};
}

} // namespace editing
