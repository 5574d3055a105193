#pragma once

#include <wx/glcanvas.h>

class CMainFrame;

// The drawing surface. It keeps no drawing data: every paint reads the scene
// from the main window, its parent, and draws it with one unit per pixel and
// the origin at the centre, y upwards.
class OpenGLCanvas : public wxGLCanvas
{
public:
    OpenGLCanvas(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~OpenGLCanvas() override;

    // Draws the scene and shows it before returning. Does nothing until the
    // canvas is on screen, since its context cannot be made current before.
    void Render();

    // Scene point under a pixel of the client area (integer halves).
    wxPoint ToScene(const wxPoint& pixel) const;

    // The client area in device pixels.
    wxSize GetDeviceSize() const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);

private:
    CMainFrame* Frame() const;
    bool MakeCurrent();
    void Draw();

    wxGLContext context;

    wxDECLARE_EVENT_TABLE();
};
