#include "geometry/clip.h"

namespace geometry
{
namespace
{

// Keeps the part of a convex polygon on the inner side of one line of the
// box: inside when sign * (coordinate - limit) <= 0.
Polygon ClipToHalfPlane(const Polygon& polygon, bool alongX, double limit, double sign)
{
    Polygon kept;
    const auto inside = [&](const Point& p) { return sign * ((alongX ? p.x : p.y) - limit) <= 0.0; };
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        if (inside(a))
            kept.push_back(a);
        if (inside(a) == inside(b))
            continue;
        const double ta = alongX ? a.x : a.y;
        const double tb = alongX ? b.x : b.y;
        const double t = (limit - ta) / (tb - ta);
        kept.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    return kept;
}

// Narrows [enter, leave], the range of the segment's parameter that lies
// inside, by one line of the box: inside where p * t <= q. False when
// nothing is left.
bool ClipParameter(double p, double q, double& enter, double& leave)
{
    if (p == 0.0)
        return q >= 0.0; // parallel to the line: all inside or all outside
    const double t = q / p;
    if (p < 0.0)
    {
        if (t > leave)
            return false;
        if (t > enter)
            enter = t;
    }
    else
    {
        if (t < enter)
            return false;
        if (t < leave)
            leave = t;
    }
    return true;
}

} // namespace

Polygon ClipPolygon(Polygon polygon, const Box& box)
{
    polygon = ClipToHalfPlane(polygon, true, box.minX, -1.0);
    polygon = ClipToHalfPlane(polygon, true, box.maxX, 1.0);
    polygon = ClipToHalfPlane(polygon, false, box.minY, -1.0);
    return ClipToHalfPlane(polygon, false, box.maxY, 1.0);
}

// Liang and Barsky's clipping: the segment is a + t (b - a) for t in [0, 1].
bool ClipSegment(Point& a, Point& b, const Box& box)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double enter = 0.0;
    double leave = 1.0;
    if (!ClipParameter(-dx, a.x - box.minX, enter, leave) || !ClipParameter(dx, box.maxX - a.x, enter, leave) ||
        !ClipParameter(-dy, a.y - box.minY, enter, leave) || !ClipParameter(dy, box.maxY - a.y, enter, leave))
        return false;
    // Ends that were inside are kept exactly, not computed again.
    const Point start = a;
    if (leave < 1.0)
        b = {start.x + dx * leave, start.y + dy * leave};
    if (enter > 0.0)
        a = {start.x + dx * enter, start.y + dy * enter};
    return true;
}

} // namespace geometry
