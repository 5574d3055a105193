#pragma once

#include "export/render.h"

namespace exportimage
{

// The longest side of a picture that grows to hold the whole drawing.
constexpr int kLargestSide = 10000;

// The view of the picture that kavoru-export makes when given no size and no
// framing, which the window's export, print and copy show too: the canvas's
// view at its opening size, grown to hold the whole drawing, unless it would
// grow past kLargestSide pixels a side.
View DefaultView(const drawing::Drawing& drawing, int width = kCanvasWidth, int height = kCanvasHeight);

} // namespace exportimage
