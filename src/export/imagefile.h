#pragma once

#include <string>

#include "export/render.h"

// Pictures of drawings written to files, complete or not at all.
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

// Writes the picture to a new file in the folder of `path`, then renames it
// over `path` once complete and on disk. PNG pixels match the canvas's; SVG
// and PDF hold the same shapes, one pixel to one unit. Returns false on any
// failure, and then `path` is as it was and no temporary file is left.
bool WritePicture(const std::string& path, Format format, const drawingfile::Drawing& drawing,
                  const View& view);

} // namespace exportimage
