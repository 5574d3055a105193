#include "openglcanvas/glpainter.h"

#include <algorithm>
#include <cmath>

#include <wx/glcanvas.h>

#include "editing/marks.h"
#include "geometry/clip.h"

namespace
{
void SetColour(const drawing::Rgb& colour)
{
    glColor3f(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f);
}

void Vertex(const geometry::Point& p)
{
    glVertex2f(static_cast<float>(p.x), static_cast<float>(p.y));
}

// Outline widths: the scene's thicknesses are in window pixels, the GL draws
// in device pixels, and it refuses a width outside the range it supports,
// keeping the previous one in force.
class LineWidth
{
public:
    explicit LineWidth(double scale) : scale(scale)
    {
        // Lines are not smoothed, so the aliased range is the one in use.
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    }

    // Sets a width in window pixels, as near as the GL accepts.
    void Set(double width) const
    {
        glLineWidth(static_cast<float>(std::clamp(width * scale, double{range[0]}, double{range[1]})));
    }

    // Sets the width that an outline of this thickness is drawn at, at a
    // zoom (outlines grow and shrink with the drawing).
    void SetThickness(int thickness, double zoom = 1.0) const
    {
        Set(picture::OutlineWidth(thickness, Widest() / zoom) * zoom);
    }

    // The widest line, in window pixels.
    double Widest() const { return range[1] / scale; }

private:
    double scale;
    GLfloat range[2] = {1.0f, 1.0f};
};

// The GL clips a line to the view before it widens it, so a wide outline
// whose edge runs just off the view would lose the part of its width that
// reaches in. The GL is therefore given the view and, out of sight around
// it, room for more than half the widest line: this many window pixels, as
// far as the largest viewport that the GL takes allows.
int Overscan(const LineWidth& width, const wxSize& device, double scale)
{
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    const int room = std::min(largest[0] - device.x, largest[1] - device.y) / 2;
    const int wanted = static_cast<int>(std::ceil(width.Widest())) + 4;
    return std::max(2, std::min(wanted, static_cast<int>(room / scale)));
}

// Where shapes are cut before they reach the GL, a little inside what it
// draws into, so that it never clips them itself. The GL works in
// single-precision floats, which would put far-off corners tens of pixels
// off (in steps of 64 at a billion): cut to this box in double precision
// first, every coordinate that it receives is small. The sides of a cut
// fill and the cut ends of an outline lie out of sight.
geometry::Box ClipBox(const wxSize& size, int overscan)
{
    const double margin = overscan - 2.0;
    return {-size.x * 0.5 - margin, -size.y * 0.5 - margin, size.x * 0.5 + margin, size.y * 0.5 + margin};
}

// One unit per window pixel, the origin at the centre, y upwards: the
// projection spans the exact halves of the canvas, and `overscan` window
// pixels more on each side, over the viewport (in device pixels) that
// reaches as far past the window's edges.
void SetView(const wxSize& size, const wxSize& device, double scale, int overscan)
{
    const int deviceOverscan = wxRound(overscan * scale);
    glViewport(-deviceOverscan, -deviceOverscan, device.x + 2 * deviceOverscan, device.y + 2 * deviceOverscan);
    const double extra = deviceOverscan / scale;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-size.x * 0.5 - extra, size.x * 0.5 + extra, -size.y * 0.5 - extra, size.y * 0.5 + extra, -1.0,
            3.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The GL draws in window pixels from the canvas's centre, y upwards (at the
// opening view, the scene's own coordinates); shapes and outlines are cut
// to the box.
picture::View CanvasPictureView(const geometry::Box& box, const LineWidth& width, const canvasview::View& seen)
{
    picture::View view;
    view.centre = seen.Centre();
    view.scale = seen.Zoom();
    view.cut = box;
    view.widestLine = width.Widest() / seen.Zoom();
    return view;
}

void PaintShape(const picture::Shape& shape, const LineWidth& width)
{
    SetColour(shape.colour);
    if (shape.fill.size() >= 3)
    {
        glBegin(GL_TRIANGLE_FAN);
        for (const geometry::Point& p : shape.fill)
            Vertex(p);
        glEnd();
    }
    width.Set(shape.width);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (const picture::Segment& edge : shape.outline)
    {
        Vertex(edge.from);
        Vertex(edge.to);
    }
    glEnd();
}

void PaintPicture(const picture::Picture& shown, const LineWidth& width)
{
    const drawing::Rgb& background = shown.background;
    glClearColor(background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const picture::Shape& shape : shown.shapes)
        PaintShape(shape, width);
}

// Black lines through the points, back to the first when `closed`. Each is
// cut to the box on its own, so the box's sides are never drawn.
void Outline(const geometry::Polygon& points, bool closed, const geometry::Box& box, float grey = 0.0f)
{
    glColor3f(grey, grey, grey);
    glBegin(GL_LINES);
    const std::size_t count = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < count; ++i)
    {
        geometry::Point a = points[i];
        geometry::Point b = points[(i + 1) % points.size()];
        if (!geometry::ClipSegment(a, b, box))
            continue;
        Vertex(a);
        Vertex(b);
    }
    glEnd();
}

// Points where the painter draws them.
geometry::Polygon Painted(const drawing::Point* points, std::size_t count, const canvasview::View& view)
{
    geometry::Polygon painted;
    for (std::size_t i = 0; i < count; ++i)
        painted.push_back(view.ToPainter({double(points[i].x), double(points[i].y)}));
    return painted;
}

// The triangle under construction: a segment, then a closed outline; never filled.
void DrawConstruction(const CanvasOverlays& overlays, const LineWidth& width, const geometry::Box& box,
                      const canvasview::View& view)
{
    if (overlays.construction.size() < 2)
        return;
    width.SetThickness(overlays.constructionThickness, view.Zoom());
    Outline(Painted(overlays.construction.data(), overlays.construction.size(), view),
            overlays.construction.size() == 3, box);
}

// The keyboard's cross over a pixel: white on a black border, so that it
// shows on any background and over any triangle.
void DrawCross(const wxPoint& pixel, const wxSize& size, const LineWidth& width)
{
    // The lines go through the pixel's centre.
    const double x = pixel.x + 0.5 - size.x * 0.5;
    const double y = size.y * 0.5 - pixel.y - 0.5;
    constexpr double arm = 6.0;
    const auto lines = [&](int thickness, float grey, double reach) {
        width.SetThickness(thickness);
        glColor3f(grey, grey, grey);
        glBegin(GL_LINES);
        Vertex({x - reach, y});
        Vertex({x + reach + 1.0, y});
        Vertex({x, y - reach - 1.0});
        Vertex({x, y + reach});
        glEnd();
    };
    lines(3, 0.0f, arm + 1.0);
    lines(1, 1.0f, arm);
}

// A small arrow at the edge of the canvas, pointing from `at` towards
// `towards` (painter coordinates): white on a black border, as the cross.
void DrawMark(const geometry::Point& at, const geometry::Point& towards, const LineWidth& width)
{
    const double dx = towards.x - at.x;
    const double dy = towards.y - at.y;
    const double length = std::hypot(dx, dy);
    const geometry::Point along = length > 0.0 ? geometry::Point{dx / length, dy / length} : geometry::Point{1.0, 0.0};
    const geometry::Point across{-along.y, along.x};
    const geometry::Polygon arrow = {{at.x + along.x * 6.0, at.y + along.y * 6.0},
                                     {at.x - along.x * 5.0 + across.x * 6.0, at.y - along.y * 5.0 + across.y * 6.0},
                                     {at.x - along.x * 5.0 - across.x * 6.0, at.y - along.y * 5.0 - across.y * 6.0}};
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    for (const geometry::Point& p : arrow)
        Vertex(p);
    glEnd();
    width.Set(2.0);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    for (const geometry::Point& p : arrow)
        Vertex(p);
    glEnd();
}

// The picked triangle, in the cross's colours: white over a black border
// along its edges and, when a corner is picked, a square around it.
void DrawPicked(const drawing::Drawing& drawing, const CanvasOverlays& overlays, const LineWidth& width,
                const geometry::Box& box, const canvasview::View& view)
{
    if (overlays.picked < 0 || overlays.picked >= static_cast<int>(drawing.triangles.size()))
        return;
    const auto& corners = drawing.triangles[overlays.picked].corners;
    const geometry::Polygon edges = Painted(corners.data(), corners.size(), view);
    std::vector<geometry::Polygon> shapes{edges};
    if (overlays.pickedCorner >= 1 && overlays.pickedCorner <= 3)
    {
        constexpr double kHalf = 5.0;
        const geometry::Point at = edges[overlays.pickedCorner - 1];
        shapes.push_back({{at.x - kHalf, at.y - kHalf},
                          {at.x + kHalf, at.y - kHalf},
                          {at.x + kHalf, at.y + kHalf},
                          {at.x - kHalf, at.y + kHalf}});
    }
    width.SetThickness(4);
    for (const geometry::Polygon& shape : shapes)
        Outline(shape, true, box, 0.0f);
    width.SetThickness(2);
    for (const geometry::Polygon& shape : shapes)
        Outline(shape, true, box, 1.0f);
}

} // namespace

void GLPainter::Paint(const drawing::Drawing& drawing, const CanvasOverlays& overlays, const canvasview::View& view,
                      const wxSize& size, const wxSize& device, double scale)
{
    const LineWidth width(scale);
    const int overscan = Overscan(width, device, scale);
    SetView(size, device, scale, overscan);

    const geometry::Box box = ClipBox(size, overscan);
    picture::Compose(drawing, CanvasPictureView(box, width, view), shown);
    PaintPicture(shown, width);
    for (const editing::Mark& mark : editing::EdgeMarks(drawing, view, size.x, size.y, width.Widest() / view.Zoom()))
        DrawMark(mark.at, mark.towards, width);
    DrawPicked(drawing, overlays, width, box, view);
    DrawConstruction(overlays, width, box, view);
    if (overlays.crossShown)
        DrawCross(overlays.crossPixel, size, width);
}
