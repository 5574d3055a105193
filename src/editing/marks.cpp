/*
 * Finds the triangles that a canvas does not show and places marks for them along its edge.
 * EdgeMarks carries each triangle's corners into painter coordinates, asks InSight about them, and
 * pins the middle of an unseen one to a rectangle set in from the canvas's sides.
 */
#include "editing/marks.h"

#include <algorithm>
#include <cmath>

#include "picture/picture.h"

namespace editing
{

bool InSight(const geometry::Polygon& corners, double half, double width, double height)
{
    // Growing the canvas by half an outline lets the bare edges be tested in place of the thick
    // ones.
    const geometry::Box seen{-width * 0.5 - half, -height * 0.5 - half, width * 0.5 + half, height * 0.5 + half};
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        geometry::Point a = corners[i];
        geometry::Point b = corners[(i + 1) % corners.size()];
        if (geometry::ClipSegment(a, b, seen))
            return true;
    }
    // No edge crosses: the canvas may still lie wholly inside the fill.
    return geometry::ClipPolygon(corners, seen).size() >= 3;
}

std::vector<Mark> EdgeMarks(const drawing::Drawing& drawing, const canvasview::View& view, double width,
                            double height, double widestLine)
{
    // On a canvas under 20 pixels wide the limit becomes 0, as std::clamp needs its lower bound no
    // higher than its upper.
    const double halfX = std::max(0.0, width * 0.5 - kMarkInset);
    const double halfY = std::max(0.0, height * 0.5 - kMarkInset);
    std::vector<Mark> marks;
    for (const drawing::TriangleData& triangle : drawing.triangles)
    {
        geometry::Polygon corners;
        geometry::Point middle;
        for (const drawing::Point& p : triangle.corners)
        {
            corners.push_back(view.ToPainter({double(p.x), double(p.y)}));
            middle = {middle.x + corners.back().x / 3.0, middle.y + corners.back().y / 3.0};
        }
        const double outline = picture::OutlineWidth(triangle.thickness, widestLine) * view.Zoom();
        if (InSight(corners, outline * 0.5 + 1.0, width, height))
            continue;
        // On a 400 x 300 canvas the limits are 190 and 140: a middle at (1000, 50) puts the mark
        // at (190, 50).
        const Mark mark{{std::clamp(middle.x, -halfX, halfX), std::clamp(middle.y, -halfY, halfY)}, middle};
        // Only marks already kept are compared, so one left out crowds no later mark.
        const bool crowded = std::any_of(marks.begin(), marks.end(), [&](const Mark& other) {
            return std::hypot(other.at.x - mark.at.x, other.at.y - mark.at.y) < kMarkSpacing;
        });
        if (!crowded)
            marks.push_back(mark);
    }
    return marks;
}

} // namespace editing
