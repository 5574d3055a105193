#pragma once

// Pictures of drawings compared pixel by pixel: strictly where no outline
// passes, and within a pixel along the outlines, where renderers round
// edges and wide lines their own ways.

#include <string>
#include <vector>

#include "drawingfile/drawingfile.h"
#include "pixelcolour.h"

namespace picturecheck
{

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // top row first

    const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a PNG file (through Cairo); false if it cannot be read.
bool LoadPng(const std::string& path, Picture& picture);

// Where each pixel of a picture of `drawing` on the canvas's own view of
// width x height lies: true where some outline passes within its half
// thickness and a pixel and a half of the pixel's centre (a margin for the
// renderers' own ways of drawing wide lines, ends and corners).
std::vector<bool> NearOutlines(const drawing::Drawing& drawing, int width, int height);

// Compares `seen` with `expected`, both of the same size: equal colours
// (within `tolerance` on each channel) where `nearOutline` is false; along
// the outlines, each colour of `seen` is that of one of the 3 x 3 pixels
// around the same place in `expected` (a pixel moved by one), or with
// `blends` (antialiased renderers) lies within the range of the colours of
// the 5 x 5 pixels around it, and the same the other way round. Returns "" when they agree, or a
// description of the first few differences.
std::string Compare(const Picture& seen, const Picture& expected, const std::vector<bool>& nearOutline,
                    int tolerance, bool blends);

} // namespace picturecheck
