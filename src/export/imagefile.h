#pragma once

#include <string>

#include "export/render.h"

// Pictures of drawings, as the bytes of a picture file.
namespace exportimage
{

enum class Format
{
    Png,
    Svg,
    Pdf,
};

// The format that a file name's extension (any case) asks for: ".png",
// ".svg" or ".pdf"; false for any other.
bool FormatFromPath(const std::string& path, Format& format);

// The same from a format's own name ("png", "svg", "pdf", any case).
bool FormatFromName(const std::string& name, Format& format);

// The picture's bytes in the format: PNG pixels match the canvas's; SVG and
// PDF hold the same shapes, one pixel to one unit. Gives Cairo's status
// (a cairo_status_t): 0, CAIRO_STATUS_SUCCESS, when `bytes` hold the picture.
int EncodePicture(Format format, const drawing::Drawing& drawing, const View& view, std::string& bytes);

// What Cairo says of a status, in its own words (English).
std::string CairoSaid(int status);

} // namespace exportimage
