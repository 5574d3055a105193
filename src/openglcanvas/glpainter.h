#pragma once

#include <vector>

#include <wx/gdicmn.h>

#include "drawing/drawing.h"
#include "editing/view.h"
#include "picture/picture.h"

// What the canvas shows in one frame, besides the drawing itself: the parts
// that are the canvas's own and never the drawing's.
struct CanvasOverlays
{
    // The triangle under construction: its fixed corners and the one that
    // follows the pointer (none, or two or three corners), closed once it
    // has three.
    std::vector<drawing::Point> construction;
    int constructionThickness = 1;
    // The picked triangle's slot (-1 for none) and, 1 to 3, its picked
    // corner, or 0 for the whole.
    int picked = -1;
    int pickedCorner = 0;
    // The keyboard's cross, over a pixel of the client area.
    bool crossShown = false;
    wxPoint crossPixel;
};

// Paints the canvas with OpenGL, its context current: the drawing as every
// painter shows it, then the canvas's own overlays (the construction, the
// picked triangle's outline, the marks of triangles out of sight, the
// keyboard's cross), through the view. It keeps the last picture, so that
// the next frame reuses its storage.
class GLPainter
{
public:
    // `size` is the client area in window pixels, `device` in device pixels
    // (`scale` times as many).
    void Paint(const drawing::Drawing& drawing, const CanvasOverlays& overlays, const canvasview::View& view,
               const wxSize& size, const wxSize& device, double scale);

private:
    picture::Picture shown;
};
