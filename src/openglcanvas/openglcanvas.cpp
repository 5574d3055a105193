/*
 * Turns mouse, wheel and key events into placed corners, edits of drawn triangles or changes of
 * the view, and repaints through OpenGL. The frame owns the drawing: Draw copies it into `scene`,
 * lets `edit` lay its preview over that copy, gathers the overlays and passes everything to the
 * painter. Pointer and cross share PlaceCorner and DragCorner, which take scene points, so pixels
 * go through ToScene first. With drawing mode off, `edit` is offered presses and keys before
 * anything else here.
 */
#include "openglcanvas/openglcanvas.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>

#include "editing/extent.h"
#include "editing/move.h"
#include "mainframe/mainframe.h"

// A quick second press arrives as a double click instead of a left-down, so both events lead to
// OnLeftDown; otherwise that press could not start a drag.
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
}

OpenGLCanvas::~OpenGLCanvas()
{
    // A drag may still hold the mouse, and wxWidgets requires a window to give up its capture
    // before it is destroyed.
    if (HasCapture())
        ReleaseMouse();
}

CMainFrame* OpenGLCanvas::Frame() const
{
    // The cast is unchecked, so the canvas must be a direct child of the CMainFrame, with no panel
    // in between.
    return static_cast<CMainFrame*>(GetParent());
}

wxSize OpenGLCanvas::GetDeviceSize() const
{
    const double scale = GetContentScaleFactor();
    const wxSize size = GetClientSize();
    // Rounded, not truncated: 801 window pixels at a scale of 1.5 make 1201.5, hence 1202 device
    // pixels.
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
    // Scene y grows upwards, so the bottom-left pixel gives both lower bounds and the top-right
    // both upper ones. Pixels end at size - 1: a height of 200 has its bottom row at 199. A client
    // size of 0 is taken as 1, which keeps each low bound from passing its high one, as std::clamp
    // requires.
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
    // The paint DC is needed though nothing draws with it: on Windows, without it the window stays
    // marked as needing paint and paint events keep coming.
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

void OpenGLCanvas::Draw()
{
    const CMainFrame& frame = *Frame();
    // Names are left out: unused here, and costly to copy on every pointer
    // move.
    frame.FillDrawing(scene, false);
    CanvasOverlays overlays;
    // Must follow FillDrawing, which would overwrite the preview; only the copy in `scene` is
    // altered.
    edit.Show(scene, overlays);
    const int fixedCorners = frame.GetCurPoint();
    if (frame.IsDrawing() && fixedCorners > 0)
    {
        // A full table has no slot for one more: the frame gives no record.
        if (const Triangle* underway = frame.GetTriangle(frame.GetNumTri()))
        {
            // Corners count from 1, and the one after the fixed ones follows the pointer. One
            // fixed corner gives two points, an open segment; two give three points, which the
            // painter closes.
            for (int corner = 1; corner <= fixedCorners + 1; ++corner)
                overlays.construction.push_back({underway->GetPoint(corner).x, underway->GetPoint(corner).y});
            overlays.constructionThickness = frame.GetCurTrait();
        }
    }
    overlays.crossShown = cross_shown;
    if (cross_shown)
        overlays.crossPixel = ToPixel(GetCross());
    painter.Paint(scene, overlays, view, GetClientSize(), GetDeviceSize(), GetContentScaleFactor());
    // Comes after `scene` is filled, because the zoom-out limit is worked out from its extent and
    // can change with any edit or resize.
    ShowZoomLimits();
}

void OpenGLCanvas::ShowZoomLimits()
{
    const canvasview::Whole size = Size();
    Frame()->ShowZoomLimits(view.CanStepIn(), view.CanStepOut(canvasview::LeastZoom(editing::Extent(scene), size)));
}

// --- Mouse input ---------------------------------------------------------------

void OpenGLCanvas::PlaceCorner(const wxPoint& scene)
{
    CMainFrame& frame = *Frame();
    frame.AddPoint(scene.x, scene.y);
    // Fixes the corner that AddPoint has just positioned, so it has to come second; DragCorner
    // leaves this step out and the corner stays free.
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
    // A drag under way takes the move whole: neither the cursor nor a triangle under construction
    // is touched.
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
    // Release is asked first, whatever the mode, so that a drag is always ended. The release that
    // ends one never places a corner as well.
    if (edit.Release() || !Frame()->IsDrawing())
        return;
    PlaceCorner(ToScene(event.GetPosition()));
}

void OpenGLCanvas::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Once the capture is gone the button's release may never reach the canvas, so the move is
    // dropped here rather than left hanging.
    edit.PutBack();
    Frame()->Actualiser();
}

void OpenGLCanvas::PutDownMove()
{
    edit.PutDown();
}

void OpenGLCanvas::OnRightDown(wxMouseEvent& event)
{
    CMainFrame& frame = *Frame();
    frame.PopupMenu(event);
    frame.Actualiser();
}

// --- Keyboard input ------------------------------------------------------------

void OpenGLCanvas::MoveCross(int dx, int dy)
{
    // Starts from the clamped position, so that after the canvas has shrunk the first key press
    // moves the cross visibly instead of using up the distance outside.
    const wxPoint from = GetCross();
    const drawing::Point to = editing::Offset({from.x, from.y}, dx, dy);
    cross = OnCanvas(wxPoint(to.x, to.y));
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
    // The key works on a copy: when `edit` refuses it, the cross and its visibility stay as they
    // were and OnKeyDown goes on to its own switch.
    wxPoint moved = GetCross();
    if (!edit.Key(code, step, moved))
        return false;
    cross = OnCanvas(moved);
    // `shown` was worked out before the key was handled, since the key may end the drag and
    // IsDragging would then answer false.
    cross_shown = shown;
    Render();
    return true;
}

// Keys that the canvas does not use go on, to the main window's menus.
void OpenGLCanvas::OnKeyDown(wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers();
    // Ctrl and Alt combinations are left to the menus; Shift alone passes, as it lengthens the
    // step from 1 to 10.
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
        // Leaving the switch by break reaches the Skip at the end, so the key travels on; the
        // returns mark a key as used.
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
    // A menu opened from the keyboard may carry no position, and the cross stands in; otherwise
    // the position is in screen coordinates and is converted.
    const wxPoint pixel = where == wxDefaultPosition ? ToPixel(GetCross()) : ScreenToClient(where);
    CMainFrame& frame = *Frame();
    frame.PopupMenuAt(pixel);
    frame.Actualiser();
}

// --- The view ---------------------------------------------------------------

geometry::Box OpenGLCanvas::DrawingExtent()
{
    // Read afresh because `scene` dates from the last paint. The preview of a move is not laid
    // over it, so the extent is that of the unmoved drawing.
    Frame()->FillDrawing(scene, false);
    return editing::Extent(scene);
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
    // A rotation of 120 with a delta of 120 is one notch, and 30 from a finer wheel is 0.25. The
    // floor of 1 prevents a division by zero.
    const double notches = static_cast<double>(event.GetWheelRotation()) / std::max(1, event.GetWheelDelta());
    if (event.ControlDown())
    {
        const wxPoint pointer = event.GetPosition();
        // Each notch multiplies the zoom by the square root of 2, so two notches double it and two
        // the other way halve it, within the view's limits. Fractions add up: four quarter notches
        // ask for the same factor as a whole one.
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
