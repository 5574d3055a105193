#include "openglcanvas/openglcanvas.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "mainframe/mainframe.h"

wxBEGIN_EVENT_TABLE(OpenGLCanvas, wxGLCanvas)
    EVT_PAINT(OpenGLCanvas::OnPaint)
    EVT_SIZE(OpenGLCanvas::OnSize)
    EVT_ERASE_BACKGROUND(OpenGLCanvas::OnEraseBackground)
    EVT_MOTION(OpenGLCanvas::OnMouseMove)
    EVT_LEFT_UP(OpenGLCanvas::OnLeftUp)
    EVT_RIGHT_DOWN(OpenGLCanvas::OnRightDown)
wxEND_EVENT_TABLE()

OpenGLCanvas::OpenGLCanvas(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : wxGLCanvas(parent, id, nullptr, pos, size, style, name, wxNullPalette), context(this)
{
}

OpenGLCanvas::~OpenGLCanvas() = default;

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

wxPoint OpenGLCanvas::ToScene(const wxPoint& pixel) const
{
    const wxSize size = GetClientSize();
    return wxPoint(pixel.x - size.x / 2, size.y / 2 - pixel.y);
}

bool OpenGLCanvas::MakeCurrent()
{
    // Making a context current on a window that is not mapped asserts on GTK.
    if (!IsShownOnScreen() || !context.IsOK())
        return false;
    SetCurrent(context);
    // The viewport is in device pixels, while the projection and the mouse
    // stay in window pixels: on a scaled screen both still span the canvas.
    const wxSize device = GetDeviceSize();
    glViewport(0, 0, device.x, device.y);
    return true;
}

void OpenGLCanvas::OnSize(wxSizeEvent&)
{
    MakeCurrent();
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
void SetColour(const wxColour& colour)
{
    glColor3f(colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f);
}

void Vertices(const Triangle& triangle)
{
    for (int corner = 1; corner <= 3; ++corner)
    {
        const wxPoint p = triangle.GetPoint(corner);
        glVertex2f(static_cast<float>(p.x), static_cast<float>(p.y));
    }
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

    // Sets the width nearest to the thickness that the GL accepts; a
    // thickness below 1 draws as 1.
    void Set(int thickness) const
    {
        const double wanted = std::max(1, thickness) * scale;
        glLineWidth(static_cast<float>(std::clamp(wanted, double{range[0]}, double{range[1]})));
    }

private:
    double scale;
    GLfloat range[2] = {1.0f, 1.0f};
};

void DrawFinished(const Triangle& triangle, const LineWidth& width)
{
    SetColour(triangle.GetColor());
    glBegin(GL_TRIANGLES);
    Vertices(triangle);
    glEnd();
    width.Set(triangle.GetThickness());
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    Vertices(triangle);
    glEnd();
}

// The triangle under construction: a segment, then a closed outline; never filled.
void DrawConstruction(const Triangle& triangle, int fixedCorners, int thickness,
                      const LineWidth& width)
{
    if (fixedCorners == 0)
        return;
    width.Set(thickness);
    glColor3f(0.0f, 0.0f, 0.0f);
    if (fixedCorners == 1)
    {
        const wxPoint a = triangle.GetPoint(1);
        const wxPoint b = triangle.GetPoint(2);
        glBegin(GL_LINES);
        glVertex2f(static_cast<float>(a.x), static_cast<float>(a.y));
        glVertex2f(static_cast<float>(b.x), static_cast<float>(b.y));
        glEnd();
        return;
    }
    glBegin(GL_LINE_LOOP);
    Vertices(triangle);
    glEnd();
}
} // namespace

void OpenGLCanvas::Draw()
{
    const CMainFrame& frame = *Frame();
    const wxSize size = GetClientSize();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-size.x * 0.5, size.x * 0.5, -size.y * 0.5, size.y * 0.5, -1.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const wxColour& background = frame.GetBgColor();
    glClearColor(background.Red() / 255.0f, background.Green() / 255.0f,
                 background.Blue() / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const LineWidth width(GetContentScaleFactor());
    for (int i = 0; i < frame.GetNumTri(); ++i)
        DrawFinished(*frame.GetTriangle(i), width);

    const int fixedCorners = frame.GetCurPoint();
    if (frame.IsDrawing() && fixedCorners > 0)
        DrawConstruction(*frame.GetTriangle(frame.GetNumTri()), fixedCorners, frame.GetCurTrait(),
                         width);
}

// --- Mouse input ---------------------------------------------------------------

void OpenGLCanvas::OnMouseMove(wxMouseEvent& event)
{
    CMainFrame& frame = *Frame();
    if (!frame.IsDrawing() || frame.GetCurPoint() == 0)
        return;
    const wxPoint p = ToScene(event.GetPosition());
    frame.AddPoint(p.x, p.y);
    frame.Actualiser();
}

void OpenGLCanvas::OnLeftUp(wxMouseEvent& event)
{
    CMainFrame& frame = *Frame();
    if (!frame.IsDrawing())
        return;
    const wxPoint p = ToScene(event.GetPosition());
    frame.AddPoint(p.x, p.y);
    frame.ValidatePoint();
    frame.Actualiser();
}

void OpenGLCanvas::OnRightDown(wxMouseEvent& event)
{
    CMainFrame& frame = *Frame();
    frame.PopupMenu(event);
    frame.Actualiser();
}
