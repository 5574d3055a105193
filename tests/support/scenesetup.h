#pragma once

// Building a drawing directly in the scene, for tests that start from one.

#include <memory>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/toolbar.h>

#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"

// The canvas's own background, and the colours the tests give triangles.
inline const wxColour kBackground(50, 50, 200);
inline const wxColour kBlack(0, 0, 0);
inline const wxColour kRed(255, 0, 0);
inline const wxColour kGreen(0, 255, 0);

// Appends a finished triangle, as Open would, without repainting or
// updating the command states.
inline Triangle& AppendTriangle(CMainFrame& frame, const wxPoint& a, const wxPoint& b,
                                const wxPoint& c, const wxColour& colour, const char* name,
                                int thickness = 2)
{
    auto triangle = std::make_unique<Triangle>();
    triangle->SetPoint(1, a.x, a.y);
    triangle->SetPoint(2, b.x, b.y);
    triangle->SetPoint(3, c.x, c.y);
    triangle->SetColor(colour.Red(), colour.Green(), colour.Blue());
    triangle->SetThickness(thickness);
    triangle->SetNom(name);
    Triangle& added = *triangle;
    const int index = frame.GetNumTri();
    frame.SetTriangle(index, std::move(triangle));
    frame.SetNumTri(index + 1);
    return added;
}

// Left-button releases on the canvas at scene points.
inline void ReleaseAt(CMainFrame& frame, std::initializer_list<wxPoint> points)
{
    for (const wxPoint& p : points)
    {
        const wxPoint pixel = SceneToPixel(frame, p.x, p.y);
        SendCanvasMouse(frame, wxEVT_LEFT_UP, pixel.x, pixel.y);
    }
}

// The colour that the canvas shows at a scene point.
inline Rgb SceneColour(CMainFrame& frame, int x, int y)
{
    const wxPoint pixel = SceneToPixel(frame, x, y);
    return CanvasPixel(frame, pixel.x, pixel.y);
}
