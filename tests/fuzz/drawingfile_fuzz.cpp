// libFuzzer target for the drawing-file reader and the export: any input
// either leaves the drawing untouched or gives a drawing that the writer
// saves and the reader reads back unchanged, and that kavoru-export's
// renderer draws, in the canvas's view and framed, without a Cairo error.
// The canvas's cut of each triangle to a box around its view keeps to the
// box and to the triangle's edges, and the picture that both painters paint
// keeps to the drawing and to its view.
#include "drawingfile/drawingfile.h"
#include "export/render.h"
#include "geometry/clip.h"
#include "picture/picture.h"

#include <cairo.h>
#include <cmath>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

namespace
{

using drawing::Drawing;

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "drawingfile_fuzz: broken invariant: %s\n", what);
    std::abort();
}

Drawing Prefilled()
{
    Drawing drawing;
    drawing.background = {7, 8, 9};
    drawing.triangles = {{"avant", {{{1, 2}, {3, 4}, {5, 6}}}, {10, 20, 30}, 4}};
    return drawing;
}

// Hands out one byte per refill, so every token crosses buffer boundaries.
class TrickleBuffer : public std::streambuf
{
public:
    explicit TrickleBuffer(const std::string& text) : text_(text) {}

protected:
    int_type underflow() override
    {
        if (next_ >= text_.size())
            return traits_type::eof();
        current_ = text_[next_++];
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    const std::string& text_;
    std::size_t next_ = 0;
    char current_ = 0;
};

// An independent decoder: code points, not byte ranges.
bool IsValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                   : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte & 0x3F);
        }
        static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool InByte(int value) { return value >= 0 && value <= 255; }

bool InBytes(const drawing::Rgb& c) { return InByte(c.red) && InByte(c.green) && InByte(c.blue); }

bool HasAsciiSpace(const std::string& name)
{
    return name.find_first_of(" \t\n\r\v\f") != std::string::npos;
}

// Code points of a valid UTF-8 text: its bytes other than continuation bytes.
std::size_t CodePoints(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void CheckDrawing(const Drawing& drawing)
{
    Check(drawing.triangles.size() <= drawing::kMaxTriangles, "at most ten triangles");
    Check(InBytes(drawing.background), "background components in 0..255");
    for (const auto& triangle : drawing.triangles)
    {
        Check(InBytes(triangle.colour), "triangle components in 0..255");
        Check(!triangle.name.empty(), "names are not empty");
        Check(!HasAsciiSpace(triangle.name), "names hold no white space");
        Check(IsValidUtf8(triangle.name), "names are valid UTF-8");
        Check(triangle.name.find('\0') == std::string::npos, "names hold no NUL byte");
        Check(CodePoints(triangle.name) <= drawingfile::kMaxNameLength, "names are not too long");
    }
}

// Draws the drawing into a small in-memory picture, as kavoru-export does.
void CheckRendering(const Drawing& drawing, const exportimage::View& view)
{
    Check(view.width >= 1 && view.height >= 1 && view.width <= 64 && view.height <= 64, "picture within the size asked");
    Check(std::isfinite(view.scale) && view.scale > 0, "a finite, positive scale");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
    cairo_t* cr = cairo_create(surface);
    exportimage::Render(cr, drawing, view, true);
    Check(cairo_status(cr) == CAIRO_STATUS_SUCCESS, "Cairo draws the drawing");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A box around a canvas's view, and how far past it a cut may land by rounding.
const geometry::Box kCanvasBox{-300.0, -250.0, 300.0, 250.0};
constexpr double kSlack = 1e-4;

bool InCanvasBox(const geometry::Point& p)
{
    const geometry::Box& box = kCanvasBox;
    return p.x >= box.minX - kSlack && p.x <= box.maxX + kSlack && p.y >= box.minY - kSlack &&
           p.y <= box.maxY + kSlack;
}

// Cuts each triangle and each of its edges to a box, as the canvas does
// before OpenGL: what is left lies in the box (within rounding), edges keep
// their line and their direction, and what lay inside is kept as it was.
void CheckClipping(const Drawing& drawing)
{
    const geometry::Box& box = kCanvasBox;
    const auto strictlyIn = [&](const geometry::Point& p) {
        return p.x > box.minX && p.x < box.maxX && p.y > box.minY && p.y < box.maxY;
    };
    for (const auto& triangle : drawing.triangles)
    {
        geometry::Polygon corners;
        for (const drawing::Point& p : triangle.corners)
            corners.push_back({double(p.x), double(p.y)});
        const geometry::Polygon kept = geometry::ClipPolygon(corners, box);
        Check(kept.size() <= 7, "a triangle cut by four lines keeps at most seven corners");
        for (const geometry::Point& p : kept)
            Check(InCanvasBox(p), "the cut triangle lies in the box");
        for (std::size_t k = 0; k < 3; ++k)
        {
            const geometry::Point a = corners[k], b = corners[(k + 1) % 3];
            geometry::Point ca = a, cb = b;
            if (!geometry::ClipSegment(ca, cb, box))
            {
                Check(!strictlyIn(a) && !strictlyIn(b), "an edge with an end inside is kept");
                continue;
            }
            Check(InCanvasBox(ca) && InCanvasBox(cb), "the cut edge lies in the box");
            if (strictlyIn(a))
                Check(ca.x == a.x && ca.y == a.y, "an end inside stays as it was");
            if (strictlyIn(b))
                Check(cb.x == b.x && cb.y == b.y, "an end inside stays as it was");
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length = std::hypot(dx, dy);
            for (const geometry::Point& p : {ca, cb})
                Check(std::fabs(dx * (p.y - a.y) - dy * (p.x - a.x)) <= kSlack * std::max(1.0, length),
                      "the cut edge stays on its line");
            Check(dx * (cb.x - ca.x) + dy * (cb.y - ca.y) >= 0.0, "the cut edge keeps its direction");
        }
    }
}

// The shape of each triangle, in either kind of view: the table's order and
// colours, outlines at a width between 1 and the widest line, what is cut
// lies in the box, and whole outlines are the three edges, corner to corner.
void CheckShapes(const Drawing& drawing, const picture::View& view)
{
    const picture::Picture shown = picture::Compose(drawing, view);
    Check(shown.background == drawing.background, "the picture keeps the background");
    Check(shown.shapes.size() == drawing.triangles.size(), "one shape for each triangle");
    for (std::size_t i = 0; i < shown.shapes.size(); ++i)
    {
        const picture::Shape& shape = shown.shapes[i];
        const drawing::TriangleData& triangle = drawing.triangles[i];
        Check(shape.colour == triangle.colour, "shapes keep the table's order and colours");
        Check(shape.width >= 1.0 && shape.width <= view.widestLine, "outlines within 1 and the widest line");
        for (const geometry::Point& p : shape.fill)
            Check(InCanvasBox(p), "the cut fill lies in the box");
        Check(shape.outline.size() <= 3, "at most three outline segments");
        for (std::size_t k = 0; k < shape.outline.size(); ++k)
        {
            const picture::Segment& edge = shape.outline[k];
            if (view.cutOutlines)
            {
                Check(InCanvasBox(edge.from) && InCanvasBox(edge.to), "the cut outline lies in the box");
                continue;
            }
            const drawing::Point& from = triangle.corners[k];
            const drawing::Point& to = triangle.corners[(k + 1) % 3];
            Check(edge.from.x == from.x && edge.from.y == from.y && edge.to.x == to.x && edge.to.y == to.y,
                  "a whole outline runs from each corner to the next");
        }
        Check(view.cutOutlines || shape.outline.size() == 3, "a whole outline has its three edges");
    }
}

void CheckPicture(const Drawing& drawing)
{
    picture::View view;
    view.cut = kCanvasBox;
    view.widestLine = 40.0;
    CheckShapes(drawing, view);
    view.cutOutlines = false;
    CheckShapes(drawing, view);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    Drawing drawing = Prefilled();
    std::istringstream in(input);
    const bool ok = drawingfile::Read(in, drawing);

    TrickleBuffer trickle(input);
    std::istream slowIn(&trickle);
    Drawing slow = Prefilled();
    Check(drawingfile::Read(slowIn, slow) == ok, "same verdict whatever the buffering");
    Check(slow == drawing, "same drawing whatever the buffering");

    if (!ok)
    {
        Check(drawing == Prefilled(), "a refused file changes nothing");
        return 0;
    }
    CheckDrawing(drawing);
    CheckRendering(drawing, exportimage::CanvasView(64, 48));
    CheckRendering(drawing, exportimage::FramedView(drawing, 64, 64, true));
    CheckRendering(drawing, exportimage::FramedView(drawing, 40, 30, false));
    CheckClipping(drawing);
    CheckPicture(drawing);

    std::ostringstream out;
    Check(drawingfile::Write(out, drawing), "a drawing that was read can be written");
    std::istringstream back(out.str());
    Drawing again = Prefilled();
    Check(drawingfile::Read(back, again), "what was written reads back");
    Check(again == drawing, "the round trip keeps the drawing");
    std::ostringstream outAgain;
    Check(drawingfile::Write(outAgain, again) && outAgain.str() == out.str(), "writing is stable");
    return 0;
}
