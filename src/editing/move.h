#pragma once

#include "editing/hit.h"

// Moving a triangle or one of its corners in place, by the mouse or the
// keyboard's cross: the arithmetic, in 64 bits and kept once within the
// coordinates that a drawing file takes. No toolkit involved.
namespace editing
{

// The corners moved by (dx, dy): corner 1 to 3 alone, or all three (0).
// A corner stops at the edge of the range alone; the whole triangle stops
// there with its shape kept.
Corners Shifted(const Corners& from, int corner, long long dx, long long dy);

// The point moved by (dx, dy), kept within the range.
drawing::Point Offset(const drawing::Point& p, long long dx, long long dy);

// What the keyboard's C takes next: the whole (0), then corners 1, 2 and 3,
// then the whole again.
int NextPart(int corner);

// The point that stands for what is taken, where the keyboard's cross goes:
// the corner, or the middle of the triangle.
drawing::Point Handle(const Corners& corners, int corner);

// How far, in window pixels, the pointer goes from a press before the press
// becomes a drag; once it has, the drag follows the pointer everywhere,
// back to the press included.
constexpr double kDragStart = 3.0;
bool IsDrag(bool alreadyDrag, long long dx, long long dy);

} // namespace editing
