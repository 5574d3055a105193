#pragma once

// Readable failure messages for whole drawings, compared with
// drawingfile::Drawing::operator==.

#include <ostream>

#include "drawingfile/drawingfile.h"

namespace drawingfile
{
inline void PrintTo(const Drawing& drawing, std::ostream* out)
{
    const auto colour = [out](const Rgb& c) { *out << c.red << ' ' << c.green << ' ' << c.blue; };
    *out << "{bg ";
    colour(drawing.background);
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
} // namespace drawingfile
