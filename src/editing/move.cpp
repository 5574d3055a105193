/*
 * Shifts corners by 64-bit amounts, stopping at the limits of an int. Shifted moves a single
 * corner through Offset, or cuts the shift to what all three can take and then moves each by the
 * same amount.
 */
#include "editing/move.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace editing
{
namespace
{
// Wider than any difference of two coordinates: shifts are cut to it first,
// so that the sums below stay well within 64 bits.
constexpr long long kSpan = static_cast<long long>(INT_MAX) - INT_MIN;

int Clamped(int from, long long by)
{
    // Cutting the shift to kSpan loses nothing: from either end of the range, that much already
    // reaches the other.
    return static_cast<int>(std::clamp<long long>(from + std::clamp(by, -kSpan, kSpan), INT_MIN, INT_MAX));
}
} // namespace

drawing::Point Offset(const drawing::Point& p, long long dx, long long dy)
{
    return {Clamped(p.x, dx), Clamped(p.y, dy)};
}

Corners Shifted(const Corners& from, int corner, long long dx, long long dy)
{
    Corners to = from;
    if (corner >= 1 && corner <= 3)
    {
        to[corner - 1] = Offset(from[corner - 1], dx, dy);
        return to;
    }
    const auto [minX, maxX] = std::minmax({from[0].x, from[1].x, from[2].x});
    const auto [minY, maxY] = std::minmax({from[0].y, from[1].y, from[2].y});
    // The bounds are the room left on each side, so 0 lies between them: with maxX 10 below
    // INT_MAX, a dx of 25 becomes 10 for all three corners.
    dx = std::clamp<long long>(std::clamp(dx, -kSpan, kSpan), static_cast<long long>(INT_MIN) - minX,
                               static_cast<long long>(INT_MAX) - maxX);
    dy = std::clamp<long long>(std::clamp(dy, -kSpan, kSpan), static_cast<long long>(INT_MIN) - minY,
                               static_cast<long long>(INT_MAX) - maxY);
    for (drawing::Point& p : to)
        p = Offset(p, dx, dy);
    return to;
}

int NextPart(int corner)
{
    return (corner + 1) % 4;
}

drawing::Point Handle(const Corners& corners, int corner)
{
    if (corner >= 1 && corner <= 3)
        return corners[corner - 1];
    // Three ints can add up past 32 bits. The division drops the fraction towards zero: a sum of
    // -5 gives -1.
    long long x = 0;
    long long y = 0;
    for (const drawing::Point& p : corners)
    {
        x += p.x;
        y += p.y;
    }
    return {static_cast<int>(x / 3), static_cast<int>(y / 3)};
}

bool IsDrag(bool alreadyDrag, long long dx, long long dy)
{
    return alreadyDrag || std::hypot(double(dx), double(dy)) >= kDragStart;
}

} // namespace editing
