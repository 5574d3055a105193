// One repaint as the rubber band does it, against the floor's clear and swap,
// at two canvas sizes. Kavoru's window holds nine finished triangles, which
// cover about three quarters of the canvas, and the tenth under construction
// (two corners fixed, the third following the pointer): the most that can be
// on screen while the band is drawn, since a full table ends drawing mode.
// As a control, the floor's canvas also draws the same scene with the same
// OpenGL calls, without Kavoru. Kavoru's repaint is measured at the opening
// view and, the same scene, zoomed in (4 x, most triangles cut at the
// canvas's edges) and out (0.25 x): a view should cost nothing. Every repaint counts until its frame is on
// the X server's screen, on all sides alike.
//
// Run through tools/bench.sh, from the folder that holds the help book.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "benchsupport.h"
#include "drawingfile/drawingfile.h"
#include "floorframe.h"
#include "medianreporter.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
CMainFrame* kavoru = nullptr;
FloorFrame* floorFrame = nullptr;

// Only the measured window is shown: an overlapped window would get its
// pixels clipped away, which is cheaper than showing them.
bool ShowAlone(wxFrame& shown, wxWindow& canvas, wxFrame& hidden, const wxSize& size)
{
    hidden.Hide();
    shown.Show();
    shown.Raise();
    if (!ResizeCanvas(shown, canvas, size))
        return false;
    Flush(100);
    return true;
}

constexpr int kBandThickness = 2; // Kavoru's thickness at start-up

void SetUpRubberBand(CMainFrame& frame, const wxSize& size)
{
    frame.UnDraw();
    frame.SetDrawing(FilledDrawing(MAX_TRIANGLES - 1, size));
    frame.MiseAJour();
    frame.SetCurTrait(kBandThickness);
    StartDrawing(frame);
    for (int corner = 0; corner < 2; ++corner)
    {
        const wxPoint p = TriangleCorner(MAX_TRIANGLES - 1, corner, size);
        frame.AddPoint(p.x, p.y);
        frame.ValidatePoint();
    }
}

void Vertex(const drawing::Point& p)
{
    glVertex2f(static_cast<float>(p.x), static_cast<float>(p.y));
}

// The same scene with the same OpenGL calls, straight from plain data: what
// the drawing costs the renderer, whatever program issues it.
void DrawBareRubberBand(const drawing::Drawing& drawing, const wxSize& size,
                        const wxPoint& pointer)
{
    for (const drawing::TriangleData& triangle : drawing.triangles)
    {
        glColor3f(triangle.colour.red / 255.0f, triangle.colour.green / 255.0f,
                  triangle.colour.blue / 255.0f);
        glBegin(GL_TRIANGLES);
        for (const drawing::Point& p : triangle.corners)
            Vertex(p);
        glEnd();
        glLineWidth(static_cast<float>(triangle.thickness));
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_LOOP);
        for (const drawing::Point& p : triangle.corners)
            Vertex(p);
        glEnd();
    }
    glLineWidth(static_cast<float>(kBandThickness));
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    for (int corner = 0; corner < 2; ++corner)
    {
        const wxPoint p = TriangleCorner(MAX_TRIANGLES - 1, corner, size);
        Vertex({p.x, p.y});
    }
    Vertex({pointer.x, pointer.y});
    glEnd();
}

// The pointer's path: a circle around the middle of the canvas.
wxPoint Pointer(int step, const wxSize& size)
{
    const double angle = step * 0.05;
    const double radius = 0.3 * std::min(size.x, size.y);
    return wxPoint(static_cast<int>(radius * std::cos(angle)),
                   static_cast<int>(radius * std::sin(angle)));
}

// Zoom steps from the opening view: in when positive, out when negative.
void SetZoomSteps(OpenGLCanvas& canvas, int steps)
{
    canvas.ResetView();
    for (int step = 0; step < steps; ++step)
        canvas.ZoomIn();
    for (int step = 0; step > steps; --step)
        canvas.ZoomOut();
}

void KavoruRubberBand(benchmark::State& state, wxSize size, int zoomSteps)
{
    if (!ShowAlone(*kavoru, *kavoru->GetCanvas(), *floorFrame, size))
    {
        state.SkipWithError("the canvas did not take its size");
        return;
    }
    SetUpRubberBand(*kavoru, size);
    SetZoomSteps(*kavoru->GetCanvas(), zoomSteps);
    kavoru->Actualiser();
    FinishFrame();
    int step = 0;
    for (auto _ : state)
    {
        const wxPoint p = Pointer(step++, size);
        kavoru->AddPoint(p.x, p.y);
        kavoru->Actualiser();
        FinishFrame();
    }
    const double zoom = kavoru->GetCanvas()->GetView().Zoom();
    SetZoomSteps(*kavoru->GetCanvas(), 0);
    if (kavoru->GetNumTri() != MAX_TRIANGLES - 1 || kavoru->GetCurPoint() != 2)
        state.SkipWithError("the scene is not the one measured");
    else if (std::fabs(zoom - std::exp2(zoomSteps / 2.0)) > 1e-9)
        state.SkipWithError("the view is not the one measured");
}

void FloorClearAndSwap(benchmark::State& state, wxSize size)
{
    if (!ShowAlone(*floorFrame, *floorFrame->GetCanvas(), *kavoru, size))
    {
        state.SkipWithError("the canvas did not take its size");
        return;
    }
    floorFrame->GetCanvas()->Render();
    FinishFrame();
    for (auto _ : state)
    {
        floorFrame->GetCanvas()->Render();
        FinishFrame();
    }
}

void BareRubberBand(benchmark::State& state, wxSize size)
{
    if (!ShowAlone(*floorFrame, *floorFrame->GetCanvas(), *kavoru, size))
    {
        state.SkipWithError("the canvas did not take its size");
        return;
    }
    const drawing::Drawing drawing = FilledDrawing(MAX_TRIANGLES - 1, size);
    int step = 0;
    const auto draw = [&](const wxSize&) { DrawBareRubberBand(drawing, size, Pointer(step, size)); };
    floorFrame->GetCanvas()->Render(draw);
    FinishFrame();
    for (auto _ : state)
    {
        ++step;
        floorFrame->GetCanvas()->Render(draw);
        FinishFrame();
    }
}

// Kavoru's repaint against the floor's and the bare OpenGL calls', by size.
void PrintRatios(const MedianReporter& reporter, const std::vector<std::string>& sizes)
{
    std::printf("\nOne repaint, median (us)   Kavoru    floor    ratio   bare GL   Kavoru/bare GL\n");
    for (const std::string& size : sizes)
    {
        const double kavoru = reporter.Median("repaint/kavoru/" + size);
        const double floor = reporter.Median("repaint/floor/" + size);
        const double bare = reporter.Median("repaint/bare_gl/" + size);
        if (kavoru <= 0 || floor <= 0 || bare <= 0)
            continue;
        std::printf("%-24s %8.0f %8.0f %8.2f  %8.0f %16.2f\n", size.c_str(), kavoru, floor, kavoru / floor, bare,
                    kavoru / bare);
    }
    std::printf("\nKavoru zoomed, median (us)   4 x   / opening   0.25 x   / opening\n");
    for (const std::string& size : sizes)
    {
        const double opening = reporter.Median("repaint/kavoru/" + size);
        const double in = reporter.Median("repaint/kavoru_zoom_4x/" + size);
        const double out = reporter.Median("repaint/kavoru_zoom_0.25x/" + size);
        if (opening <= 0 || in <= 0 || out <= 0)
            continue;
        std::printf("%-24s %8.0f %10.2f %8.0f %10.2f\n", size.c_str(), in, in / opening, out, out / opening);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!StartToolkit(argc, argv, "run this through tools/bench.sh."))
        return 1;
    kavoru = StartKavoruWindow();
    if (!kavoru)
        return 1;
    floorFrame = new FloorFrame;
    floorFrame->Show();
    if (!WaitFor([] { return floorFrame->GetCanvas()->IsShownOnScreen(); }))
        return 1;

    RegisterAtEachSize("repaint/kavoru", [](benchmark::State& state, wxSize size) { KavoruRubberBand(state, size, 0); });
    RegisterAtEachSize("repaint/kavoru_zoom_4x",
                       [](benchmark::State& state, wxSize size) { KavoruRubberBand(state, size, 4); });
    RegisterAtEachSize("repaint/kavoru_zoom_0.25x",
                       [](benchmark::State& state, wxSize size) { KavoruRubberBand(state, size, -4); });
    RegisterAtEachSize("repaint/floor", FloorClearAndSwap);
    RegisterAtEachSize("repaint/bare_gl", BareRubberBand);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, CanvasSizeNames());
    benchmark::Shutdown();

    kavoru->Destroy();
    floorFrame->Destroy();
    Flush(50);
    StopToolkit();
    return 0;
}
