/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they must stay in the
 * namespace of the types they print.
 */
#pragma once

// Readable failure messages for whole drawings and colours, compared with
// their operator==.

#include <ostream>

#include "drawing/drawing.h"

namespace drawing
{
inline void PrintTo(const Rgb& c, std::ostream* out)
{
    *out << c.red << ' ' << c.green << ' ' << c.blue;
}

inline void PrintTo(const Drawing& drawing, std::ostream* out)
{
    const auto colour = [out](const Rgb& c) { PrintTo(c, out); };
    *out << "{bg ";
    colour(drawing.background);
    // Each triangle opens with its own bar, so a drawing without triangles prints just {bg r g b}.
    for (const TriangleData& t : drawing.triangles)
    {
        *out << " | \"" << t.name << "\"";
        for (const Point& p : t.corners)
            *out << " (" << p.x << ',' << p.y << ')';
        *out << " rgb ";
        colour(t.colour);
        *out << " w " << t.thickness;
    }
    *out << '}';
}
} // namespace drawing
