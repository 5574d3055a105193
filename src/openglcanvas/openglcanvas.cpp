#include "openglcanvas/openglcanvas.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>

#include "geometry/clip.h"
#include "mainframe/mainframe.h"
#include "picture/picture.h"

wxBEGIN_EVENT_TABLE(OpenGLCanvas, wxGLCanvas)
    EVT_PAINT(OpenGLCanvas::OnPaint)
    EVT_SIZE(OpenGLCanvas::OnSize)
    EVT_ERASE_BACKGROUND(OpenGLCanvas::OnEraseBackground)
    EVT_MOTION(OpenGLCanvas::OnMouseMove)
    EVT_LEFT_DOWN(OpenGLCanvas::OnLeftDown)
    EVT_LEFT_DCLICK(OpenGLCanvas::OnLeftDown)
    EVT_LEFT_UP(OpenGLCanvas::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(OpenGLCanvas::OnCaptureLost)
    EVT_RIGHT_DOWN(OpenGLCanvas::OnRightDown)
    EVT_KEY_DOWN(OpenGLCanvas::OnKeyDown)
    EVT_CONTEXT_MENU(OpenGLCanvas::OnContextMenu)
    EVT_MOUSEWHEEL(OpenGLCanvas::OnMouseWheel)
wxEND_EVENT_TABLE()

OpenGLCanvas::OpenGLCanvas(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : wxGLCanvas(parent, id, nullptr, pos, size, style, name, wxNullPalette), context(*this)
{
    // Menus, tools and shortcuts all come to the main window as commands.
    parent->Bind(wxEVT_MENU, &OpenGLCanvas::OnFrameCommand, this);
}

OpenGLCanvas::~OpenGLCanvas()
{
    GetParent()->Unbind(wxEVT_MENU, &OpenGLCanvas::OnFrameCommand, this);
    if (HasCapture())
        ReleaseMouse();
}

CMainFrame* OpenGLCanvas::Frame() const
{
    return static_cast<CMainFrame*>(GetParent());
}

wxSize OpenGLCanvas::GetDeviceSize() const
{
    const double scale = GetContentScaleFactor();
    const wxSize size = GetClientSize();
    return wxSize(wxRound(size.x * scale), wxRound(size.y * scale));
}

canvasview::Whole OpenGLCanvas::Size() const
{
    const wxSize size = GetClientSize();
    return {size.x, size.y};
}

wxPoint OpenGLCanvas::ToScene(const wxPoint& pixel) const
{
    const canvasview::Whole scene = view.ToScene({pixel.x, pixel.y}, Size());
    return wxPoint(scene.x, scene.y);
}

wxPoint OpenGLCanvas::ToPixel(const wxPoint& scene) const
{
    const canvasview::Whole pixel = view.ToPixel({scene.x, scene.y}, Size());
    return wxPoint(pixel.x, pixel.y);
}

wxPoint OpenGLCanvas::OnCanvas(const wxPoint& scene) const
{
    const wxSize size = GetClientSize();
    const wxPoint low = ToScene(wxPoint(0, std::max(size.y, 1) - 1));
    const wxPoint high = ToScene(wxPoint(std::max(size.x, 1) - 1, 0));
    return wxPoint(std::clamp(scene.x, low.x, high.x), std::clamp(scene.y, low.y, high.y));
}

wxPoint OpenGLCanvas::GetCross() const
{
    // The canvas may have shrunk since the cross last moved.
    return OnCanvas(cross);
}

bool OpenGLCanvas::MakeCurrent()
{
    // Making a context current on a window that is not mapped asserts on GTK.
    return IsShownOnScreen() && context.MakeCurrent(*this);
}

void OpenGLCanvas::OnSize(wxSizeEvent&)
{
    // Draw sets the viewport from the client size at every paint.
}

void OpenGLCanvas::OnEraseBackground(wxEraseEvent&)
{
    // Every pixel is painted by Draw; erasing would only flicker.
}

void OpenGLCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
}

void OpenGLCanvas::Render()
{
    if (!MakeCurrent())
        return;
    Draw();
    SwapBuffers();
}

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

// The first corners of a triangle, where the painter draws them.
geometry::Polygon Corners(const Triangle& triangle, int count, const canvasview::View& view)
{
    geometry::Polygon corners;
    for (int corner = 1; corner <= count; ++corner)
    {
        const wxPoint p = triangle.GetPoint(corner);
        corners.push_back(view.ToPainter({static_cast<double>(p.x), static_cast<double>(p.y)}));
    }
    return corners;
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
picture::View PictureView(const geometry::Box& box, const LineWidth& width, const canvasview::View& seen)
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

void Paint(const picture::Picture& shown, const LineWidth& width)
{
    const drawing::Rgb& background = shown.background;
    glClearColor(background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const picture::Shape& shape : shown.shapes)
        PaintShape(shape, width);
}

// Black lines through the points, back to the first when `closed`. Each is
// cut to the box on its own, so the box's sides are never drawn.
void Outline(const geometry::Polygon& points, bool closed, const geometry::Box& box)
{
    glColor3f(0.0f, 0.0f, 0.0f);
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

// The triangle under construction: a segment, then a closed outline; never filled.
void DrawConstruction(const Triangle& triangle, int fixedCorners, int thickness, const LineWidth& width,
                      const geometry::Box& box, const canvasview::View& view)
{
    if (fixedCorners == 0)
        return;
    width.SetThickness(thickness, view.Zoom());
    Outline(Corners(triangle, fixedCorners + 1, view), fixedCorners == 2, box);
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

// Whether any of a triangle's fill or outline shows within the half sides
// of the canvas, its corners where the painter draws them and its outline
// `half` pixels wide on each side of its edges.
bool InSight(const geometry::Polygon& corners, double half, const wxSize& size)
{
    const geometry::Box seen{-size.x * 0.5 - half, -size.y * 0.5 - half, size.x * 0.5 + half,
                             size.y * 0.5 + half};
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        geometry::Point a = corners[i];
        geometry::Point b = corners[(i + 1) % corners.size()];
        if (geometry::ClipSegment(a, b, seen))
            return true;
    }
    // No edge crosses: the canvas may still lie wholly inside the fill.
    return geometry::ClipPolygon(corners, seen).size() >= 3;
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

// A mark at the edge of the canvas for each triangle of which nothing shows,
// on the side where it lies: the drawing is never out of sight without a
// sign. The marks are the canvas's own, not part of the drawing's picture.
void DrawMarks(const drawing::Drawing& drawing, const canvasview::View& view, const wxSize& size,
               const LineWidth& width)
{
    constexpr double inset = 10.0;
    const double halfX = std::max(0.0, size.x * 0.5 - inset);
    const double halfY = std::max(0.0, size.y * 0.5 - inset);
    for (const drawing::TriangleData& triangle : drawing.triangles)
    {
        geometry::Polygon corners;
        geometry::Point middle;
        for (const drawing::Point& p : triangle.corners)
        {
            corners.push_back(view.ToPainter({double(p.x), double(p.y)}));
            middle = {middle.x + corners.back().x / 3.0, middle.y + corners.back().y / 3.0};
        }
        const double outline = picture::OutlineWidth(triangle.thickness, width.Widest() / view.Zoom()) * view.Zoom();
        if (InSight(corners, outline * 0.5 + 1.0, size))
            continue;
        DrawMark({std::clamp(middle.x, -halfX, halfX), std::clamp(middle.y, -halfY, halfY)}, middle, width);
    }
}
} // namespace

void OpenGLCanvas::Draw()
{
    const CMainFrame& frame = *Frame();
    const wxSize size = GetClientSize();
    const double scale = GetContentScaleFactor();
    const wxSize device = GetDeviceSize();
    const LineWidth width(scale);
    const int overscan = Overscan(width, device, scale);
    SetView(size, device, scale, overscan);

    const geometry::Box box = ClipBox(size, overscan);
    // Names are left out: unused here, and costly to copy on every pointer
    // move.
    frame.FillDrawing(scene, false);
    picture::Compose(scene, PictureView(box, width, view), shown);
    Paint(shown, width);
    DrawMarks(scene, view, size, width);

    const int fixedCorners = frame.GetCurPoint();
    if (frame.IsDrawing() && fixedCorners > 0)
    {
        // A full table has no slot for one more: the frame gives no record.
        if (const Triangle* underway = frame.GetTriangle(frame.GetNumTri()))
            DrawConstruction(*underway, fixedCorners, frame.GetCurTrait(), width, box, view);
    }
    if (cross_shown)
        DrawCross(ToPixel(GetCross()), size, width);
}

// --- Mouse input ---------------------------------------------------------------

void OpenGLCanvas::PlaceCorner(const wxPoint& scene)
{
    CMainFrame& frame = *Frame();
    frame.AddPoint(scene.x, scene.y);
    frame.ValidatePoint();
    frame.Actualiser();
}

void OpenGLCanvas::DragCorner(const wxPoint& scene)
{
    CMainFrame& frame = *Frame();
    frame.AddPoint(scene.x, scene.y);
    frame.Actualiser();
}

void OpenGLCanvas::OnMouseMove(wxMouseEvent& event)
{
    CMainFrame& frame = *Frame();
    if (edit.Drag(event.GetPosition()))
    {
        frame.Actualiser();
        return;
    }
    edit.ShowCursor(event.GetPosition());
    if (!frame.IsDrawing() || frame.GetCurPoint() == 0)
        return;
    DragCorner(ToScene(event.GetPosition()));
}

void OpenGLCanvas::OnLeftDown(wxMouseEvent& event)
{
    // The toolkit's own handling gives the canvas the focus.
    event.Skip();
    if (!Frame()->IsDrawing())
        edit.Press(event.GetPosition());
}

void OpenGLCanvas::OnLeftUp(wxMouseEvent& event)
{
    if (edit.Release() || !Frame()->IsDrawing())
        return;
    PlaceCorner(ToScene(event.GetPosition()));
}

void OpenGLCanvas::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    edit.PutBack();
    Frame()->Actualiser();
}

void OpenGLCanvas::OnFrameCommand(wxCommandEvent& event)
{
    event.Skip();
    edit.PutDown();
}

void OpenGLCanvas::OnRightDown(wxMouseEvent& event)
{
    CMainFrame& frame = *Frame();
    edit.PutDown();
    frame.PopupMenu(event);
    frame.Actualiser();
}

// --- Keyboard input ------------------------------------------------------------

void OpenGLCanvas::MoveCross(int dx, int dy)
{
    cross = OnCanvas(GetCross() + wxPoint(dx, dy));
    cross_shown = true;
    const CMainFrame& frame = *Frame();
    if (frame.IsDrawing() && frame.GetCurPoint() > 0)
        DragCorner(cross);
    else
        Render();
}

bool OpenGLCanvas::EditKey(int code, int step)
{
    // A mouse user's Escape during a drag does not bring up the cross.
    const bool shown = cross_shown || !edit.IsDragging();
    wxPoint moved = GetCross();
    if (!edit.Key(code, step, moved))
        return false;
    cross = OnCanvas(moved);
    cross_shown = shown;
    Render();
    return true;
}

// Keys that the canvas does not use go on, to the main window's menus.
void OpenGLCanvas::OnKeyDown(wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers();
    if (modifiers != wxMOD_NONE && modifiers != wxMOD_SHIFT)
    {
        event.Skip();
        return;
    }
    const int step = modifiers == wxMOD_SHIFT ? 10 : 1;
    CMainFrame& frame = *Frame();
    if (!frame.IsDrawing() && EditKey(event.GetKeyCode(), step))
        return;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        MoveCross(-step, 0);
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        MoveCross(step, 0);
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        MoveCross(0, step);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        MoveCross(0, -step);
        return;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!frame.IsDrawing())
            break;
        PlaceCorner(GetCross());
        return;
    case WXK_ESCAPE:
        if (!frame.IsDrawing() || frame.GetCurPoint() == 0)
            break;
        frame.AbandonTriangle();
        return;
    }
    event.Skip();
}

// The menu key and Shift-F10, through the toolkit: the menu that a right
// click at the cross would open. (A right click is handled as it is pressed
// and never comes here.)
void OpenGLCanvas::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint where = event.GetPosition();
    const wxPoint pixel = where == wxDefaultPosition ? ToPixel(GetCross()) : ScreenToClient(where);
    CMainFrame& frame = *Frame();
    edit.PutDown();
    frame.PopupMenuAt(pixel);
    frame.Actualiser();
}

// --- The view ---------------------------------------------------------------

geometry::Box OpenGLCanvas::DrawingExtent()
{
    Frame()->FillDrawing(scene, false);
    // Room for outlines up to the widest that a GL is likely to draw; wider
    // ones are drawn at its widest.
    constexpr double kWidestRoom = 255.0;
    geometry::Box extent{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const drawing::TriangleData& triangle : scene.triangles)
    {
        // Outlines reach half their width past the edges.
        const double half = picture::OutlineWidth(triangle.thickness, kWidestRoom) * 0.5;
        for (const drawing::Point& p : triangle.corners)
        {
            extent.minX = std::min(extent.minX, p.x - half);
            extent.minY = std::min(extent.minY, p.y - half);
            extent.maxX = std::max(extent.maxX, p.x + half);
            extent.maxY = std::max(extent.maxY, p.y + half);
        }
    }
    return extent;
}

void OpenGLCanvas::FitView()
{
    view.Fit(DrawingExtent(), Size());
    Render();
}

void OpenGLCanvas::ResetView()
{
    view.Reset();
    Render();
}

void OpenGLCanvas::ZoomIn()
{
    view.StepIn();
    Render();
}

void OpenGLCanvas::ZoomOut()
{
    view.StepOut(canvasview::LeastZoom(DrawingExtent(), Size()));
    Render();
}

void OpenGLCanvas::OnMouseWheel(wxMouseEvent& event)
{
    // A notch of the wheel: a zoom step, or this many pixels.
    constexpr double kScrollStep = 48.0;
    const double notches = static_cast<double>(event.GetWheelRotation()) / std::max(1, event.GetWheelDelta());
    if (event.ControlDown())
    {
        const wxPoint pointer = event.GetPosition();
        view.ZoomAround(std::pow(std::sqrt(2.0), notches), {pointer.x, pointer.y}, Size(),
                        canvasview::LeastZoom(DrawingExtent(), Size()));
    }
    else if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        view.Scroll(notches * kScrollStep, 0.0);
    else if (event.ShiftDown())
        view.Scroll(-notches * kScrollStep, 0.0);
    else
        view.Scroll(0.0, notches * kScrollStep);
    Render();
}
