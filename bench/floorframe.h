#pragma once

#include <functional>
#include <utility>

#include <wx/frame.h>
#include <wx/glcanvas.h>

// The floor that the toolkit itself sets: a frame with a menu bar, a toolbar
// and an OpenGL canvas that only clears to a colour. Kavoru's figures are
// measured against this.
class FloorCanvas : public wxGLCanvas
{
public:
    explicit FloorCanvas(wxWindow* parent);

    // Clears and swaps, the least work that puts a frame on screen. Does
    // nothing until the canvas is on screen. The benchmarks' control runs
    // draw more between the two, in the same one-unit-per-pixel projection
    // as Kavoru's; the floor program never does.
    void Render(const std::function<void(const wxSize&)>& draw = {});

    // What every paint draws after clearing, from the first frame on: the
    // control that shows a drawing at start-up, as Kavoru does with one
    // named on its command line.
    void SetScene(std::function<void(const wxSize&)> draw) { scene = std::move(draw); }

private:
    void OnPaint(wxPaintEvent& event);

    wxGLContext context;
    std::function<void(const wxSize&)> scene;

    wxDECLARE_EVENT_TABLE();
};

// The start-up drawing of the benchmarks, drawn as Kavoru draws a drawing
// (each triangle filled, then outlined), for the floor's control that shows
// it: nine small green triangles with thin outlines and, over the centre, one
// in a colour of its own.
void DrawStartupScene(const wxSize& client);

class FloorFrame : public wxFrame
{
public:
    // Same title bar size and place as Kavoru's window.
    FloorFrame();

    FloorCanvas* GetCanvas() const { return canvas; }

private:
    void OnQuit(wxCommandEvent& event);

    FloorCanvas* canvas = nullptr;

    wxDECLARE_EVENT_TABLE();
};
