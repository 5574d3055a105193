#pragma once

#include <wx/glcanvas.h>

#include "drawing/drawing.h"
#include "openglcanvas/canvascontext.h"
#include "openglcanvas/dragedit.h"
#include "openglcanvas/glpainter.h"
#include "editing/view.h"

class CMainFrame;

// The drawing surface. It holds no drawing of its own: every paint reads the
// scene from the main window, its parent, and draws it through its view:
// at first one unit per pixel and the origin at the centre, y upwards; the
// view commands and the wheel zoom and move it. While it has the focus, the
// keyboard has a cross of its own that places corners and opens the context
// menus as the mouse does. With drawing mode off, the mouse and the cross
// move drawn triangles and their corners.
class OpenGLCanvas : public wxGLCanvas
{
public:
    OpenGLCanvas(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~OpenGLCanvas() override;

    // Draws the scene and shows it before returning. Does nothing until the
    // canvas is on screen, since its context cannot be made current before.
    void Render();

    // Scene point under a pixel of the client area, through the view (at
    // the opening view, integer halves).
    wxPoint ToScene(const wxPoint& pixel) const;
    // The pixel whose scene point that is.
    wxPoint ToPixel(const wxPoint& scene) const;

    // The view commands, each repainting: the whole drawing in sight, the
    // opening view, one zoom step in or out around the centre.
    void FitView();
    void ResetView();
    void ZoomIn();
    void ZoomOut();
    const canvasview::View& GetView() const { return view; }

    // A move under way becomes one change of the drawing (see
    // TriangleEdit::PutDown); nothing when none is.
    void PutDownMove();

    // The client area in device pixels.
    wxSize GetDeviceSize() const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // Ctrl with the wheel zooms around the pointer; the wheel scrolls up and
    // down, Shift with it (or a sideways wheel) left and right.
    void OnMouseWheel(wxMouseEvent& event);

private:
    CMainFrame* Frame() const;
    bool MakeCurrent();
    void Draw();
    // Tells the main window whether a zoom step in or out would do anything.
    void ShowZoomLimits();
    // A corner at the scene point, as a left-button release there.
    void PlaceCorner(const wxPoint& scene);
    // The free corner follows the point, as it follows the pointer.
    void DragCorner(const wxPoint& scene);
    // The keyboard's cross, in scene coordinates, kept on the canvas.
    wxPoint GetCross() const;
    void MoveCross(int dx, int dy);
    // A key that picks, moves or puts down a drawn triangle; false for others.
    bool EditKey(int code, int step);
    // The nearest scene point whose pixel is on the canvas.
    wxPoint OnCanvas(const wxPoint& scene) const;
    canvasview::Whole Size() const;
    // The scene's corners and outlines, read from the frame; empty (maxX <
    // minX) without triangles.
    geometry::Box DrawingExtent();

    CanvasContext context;
    canvasview::View view;
    // Starts at the centre, and is drawn only once a key has moved it: a
    // mouse user never sees it.
    wxPoint cross{0, 0};
    bool cross_shown = false;
    // The scene at the last repaint, kept so that the next one reuses its
    // storage.
    drawing::Drawing scene;
    GLPainter painter;
    TriangleEdit edit{*this};

    wxDECLARE_EVENT_TABLE();
};
