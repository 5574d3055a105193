// Kavoru's window started as the program starts it, then ten triangles drawn
// through the canvas's mouse handlers as a user draws them: the pointer moves
// to each corner (the rubber band follows) and the button is released there.
// Reports the process's peak resident memory after start-up and after the
// tenth triangle to bench_startup, which runs this program.
//
// With the argument "floor", the control instead: the floor's window, whose
// canvas then draws one outlined triangle with plain OpenGL calls. Mesa's
// software renderer compiles its first shaders for the first triangle that
// anything draws, and keeps the memory that this takes.

#include <cstring>

#include <GL/gl.h>

#include "benchsupport.h"
#include "floorframe.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
int FloorWithATriangle()
{
    auto* frame = new FloorFrame;
    frame->Show();
    FloorCanvas& canvas = *frame->GetCanvas();
    if (!WaitFor([&canvas] { return canvas.IsShownOnScreen(); }))
        return 1;
    Flush(1000);
    ReportToHarness("floor_start_kb", PeakResidentKb());
    canvas.Render([](const wxSize& size) {
        glColor3f(0.8f, 0.4f, 0.1f);
        glBegin(GL_TRIANGLES);
        for (int corner = 0; corner < 3; ++corner)
        {
            const wxPoint p = TriangleCorner(0, corner, size);
            glVertex2f(static_cast<float>(p.x), static_cast<float>(p.y));
        }
        glEnd();
        glLineWidth(2.0f);
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_LOOP);
        for (int corner = 0; corner < 3; ++corner)
        {
            const wxPoint p = TriangleCorner(0, corner, size);
            glVertex2f(static_cast<float>(p.x), static_cast<float>(p.y));
        }
        glEnd();
    });
    FinishFrame();
    Flush(500);
    ReportToHarness("floor_triangle_kb", PeakResidentKb());
    frame->Destroy();
    Flush(50);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (!StartToolkit(argc, argv, "run this through tools/bench.sh."))
        return 1;
    if (argc > 1 && std::strcmp(argv[1], "floor") == 0)
    {
        const int result = FloorWithATriangle();
        StopToolkit();
        return result;
    }
    CMainFrame* frame = StartKavoruWindow();
    if (!frame)
        return 1;
    Flush(1000);
    ReportToHarness("startup_kb", PeakResidentKb());

    StartDrawing(*frame);

    const wxSize size = frame->GetCanvas()->GetClientSize();
    const auto toPixel = [&](const wxPoint& scene) { return SceneToPixel(*frame, scene.x, scene.y); };
    constexpr int kSteps = 8;
    wxPoint pointer = toPixel(TriangleCorner(0, 0, size));
    for (int index = 0; index < MAX_TRIANGLES; ++index)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            const wxPoint target = toPixel(TriangleCorner(index, corner, size));
            for (int step = 1; step <= kSteps; ++step)
            {
                const wxPoint at = pointer + wxPoint((target.x - pointer.x) * step / kSteps,
                                                     (target.y - pointer.y) * step / kSteps);
                SendCanvasMouse(*frame, wxEVT_MOTION, at.x, at.y);
            }
            pointer = target;
            SendCanvasMouse(*frame, wxEVT_LEFT_UP, target.x, target.y);
        }
        Flush(20);
    }
    Flush(500);
    const bool drawn = frame->GetNumTri() == MAX_TRIANGLES;
    if (drawn)
        ReportToHarness("ten_triangles_kb", PeakResidentKb());

    frame->Destroy();
    Flush(50);
    StopToolkit();
    return drawn ? 0 : 1;
}
