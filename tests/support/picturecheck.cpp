#include "picturecheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include <cairo.h>

namespace picturecheck
{
namespace
{
// OpenGL and the export clamp wide lines to this.
constexpr double kWidestLine = 255.0;

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// An antialiased renderer blends into a pixel the shapes that cover part
// of it, thin tips and slivers included, which a crisp one leaves out or
// puts one pixel over: the blend lies within the range of the colours
// within two pixels.
bool WithinRange(const Picture& around, int x, int y, const Rgb& colour, int tolerance)
{
    Rgb low{255, 255, 255}, high{0, 0, 0};
    for (int j = std::max(0, y - 2); j <= std::min(around.height - 1, y + 2); ++j)
    {
        for (int i = std::max(0, x - 2); i <= std::min(around.width - 1, x + 2); ++i)
        {
            const Rgb& c = around.At(i, j);
            low = {std::min(low.r, c.r), std::min(low.g, c.g), std::min(low.b, c.b)};
            high = {std::max(high.r, c.r), std::max(high.g, c.g), std::max(high.b, c.b)};
        }
    }
    const auto in = [&](int v, int lo, int hi) { return v >= lo - tolerance && v <= hi + tolerance; };
    return in(colour.r, low.r, high.r) && in(colour.g, low.g, high.g) && in(colour.b, low.b, high.b);
}

bool AmongNeighbours(const Picture& around, int x, int y, const Rgb& colour, int tolerance)
{
    for (int j = std::max(0, y - 1); j <= std::min(around.height - 1, y + 1); ++j)
    {
        for (int i = std::max(0, x - 1); i <= std::min(around.width - 1, x + 1); ++i)
        {
            if (Near(around.At(i, j), colour, tolerance))
                return true;
        }
    }
    return false;
}

// Along an outline: the colour is one of the pixels around the same place
// in the other picture, or with `blends`, within the range of their colours.
bool NearOutlineAgrees(const Picture& around, int x, int y, const Rgb& colour, int tolerance, bool blends)
{
    return blends ? WithinRange(around, x, y, colour, tolerance) : AmongNeighbours(around, x, y, colour, tolerance);
}
} // namespace

bool LoadPng(const std::string& path, Picture& picture)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (ok)
    {
        cairo_surface_flush(surface);
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        picture.pixels.clear();
        for (int y = 0; y < picture.height; ++y)
        {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < picture.width; ++x)
            {
                const std::uint32_t p = row[x]; // opaque: no premultiplication to undo
                picture.pixels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                          static_cast<int>(p & 0xFF)});
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

std::vector<bool> NearOutlines(const drawing::Drawing& drawing, int width, int height)
{
    std::vector<bool> near(static_cast<std::size_t>(width) * height, false);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const double sx = x + 0.5 - width * 0.5;
            const double sy = height * 0.5 - (y + 0.5);
            double lineWidth = 1.0;
            for (const auto& t : drawing.triangles)
            {
                if (t.thickness > 0)
                    lineWidth = std::min<double>(t.thickness, kWidestLine);
                // A wide line is widened across its main direction, so its
                // band reaches up to half a width times the square root of
                // two from the segment.
                const double reach = lineWidth * 0.5 * std::sqrt(2.0) + 1.5;
                for (int k = 0; k < 3; ++k)
                {
                    const auto& a = t.corners[k];
                    const auto& b = t.corners[(k + 1) % 3];
                    if (DistanceToSegment(sx, sy, a.x, a.y, b.x, b.y) <= reach)
                        near[static_cast<std::size_t>(y) * width + x] = true;
                }
            }
        }
    }
    return near;
}

std::string Compare(const Picture& seen, const Picture& expected, const std::vector<bool>& nearOutline,
                    int tolerance, bool blends)
{
    if (seen.width != expected.width || seen.height != expected.height)
    {
        std::ostringstream out;
        out << "sizes differ: " << seen.width << " x " << seen.height << " against " << expected.width
            << " x " << expected.height;
        return out.str();
    }
    std::ostringstream report;
    int differences = 0;
    for (int y = 0; y < seen.height; ++y)
    {
        for (int x = 0; x < seen.width; ++x)
        {
            const Rgb& a = seen.At(x, y);
            const Rgb& b = expected.At(x, y);
            const bool ok = nearOutline[static_cast<std::size_t>(y) * seen.width + x]
                                ? NearOutlineAgrees(expected, x, y, a, tolerance, blends) &&
                                      NearOutlineAgrees(seen, x, y, b, tolerance, blends)
                                : Near(a, b, tolerance);
            if (ok)
                continue;
            if (++differences > 8)
                continue;
            report << "(" << x << ", " << y << ")"
                   << (nearOutline[static_cast<std::size_t>(y) * seen.width + x] ? " by an outline" : "")
                   << ": " << a << " against " << b << "; ";
        }
    }
    if (differences > 0)
        report << differences << " pixels differ";
    return report.str();
}

} // namespace picturecheck
