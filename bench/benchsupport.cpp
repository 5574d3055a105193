/*
 * Drives the program's real window for a measurement and builds a drawing scaled to its canvas.
 * The window must exist before its canvas is resized, and a drawing fits only the canvas size it
 * was built for. FilledDrawing takes its corners from TriangleCorner, so a caller passing the same
 * size can work out where a triangle lies.
 */
#include "benchsupport.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "startup/startup.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

CMainFrame* StartKavoruWindow()
{
    wxString error;
    CMainFrame* frame = StartKavoru(StartOptions{}, error);
    if (!frame)
    {
        std::fprintf(stderr, "%s\n", error.utf8_str().data());
        return nullptr;
    }
    // The objects behind these two getters may still be missing once the canvas shows, hence the
    // second wait.
    if (!WaitFor([frame] { return frame->GetCanvas()->IsShownOnScreen(); }) ||
        !WaitFor([frame] { return frame->GetDlgVersion() && frame->GetMenuFond(); }))
        return nullptr;
    return frame;
}

bool ResizeCanvas(wxWindow& frame, wxWindow& canvas, const wxSize& size)
{
    frame.SetClientSize(size);
    return WaitFor([&] { return canvas.IsShownOnScreen() && canvas.GetClientSize() == size; });
}

wxPoint TriangleCorner(int index, int corner, const wxSize& canvas)
{
    // A 4 x 3 grid of cells, each triangle larger than its cell so that they
    // overlap, as a drawing usually does.
    static const double shape[3][2] = {{-0.7, -0.6}, {0.8, -0.5}, {0.1, 0.75}};
    const double cellWidth = canvas.x / 4.0;
    const double cellHeight = canvas.y / 3.0;
    // Subtracting half the canvas puts the origin at its centre. On a 400 x 300 canvas, index 5
    // falls in column 1, row 1, whose centre is (-50, 0); corner 2 adds (10, 75) and gives (-40,
    // 75).
    const double centreX = (index % 4 + 0.5) * cellWidth - canvas.x / 2.0;
    const double centreY = (index / 4 + 0.5) * cellHeight - canvas.y / 2.0;
    return wxPoint(static_cast<int>(centreX + shape[corner][0] * cellWidth),
                   static_cast<int>(centreY + shape[corner][1] * cellHeight));
}

drawing::Drawing FilledDrawing(int count, const wxSize& canvas)
{
    drawing::Drawing drawing;
    drawing.background = {50, 50, 200};
    for (int index = 0; index < count; ++index)
    {
        drawing::TriangleData triangle;
        triangle.name = "Triangle_" + std::to_string(index + 1);
        for (int corner = 0; corner < 3; ++corner)
        {
            const wxPoint p = TriangleCorner(index, corner, canvas);
            triangle.corners[corner] = {p.x, p.y};
        }
        triangle.colour = {(index * 70) % 256, (index * 130 + 60) % 256, (index * 40 + 120) % 256};
        triangle.thickness = 1 + index;
        drawing.triangles.push_back(triangle);
    }
    return drawing;
}

void FinishFrame()
{
    // glFinish waits for the GL commands, XSync for the X requests; without a current GLX context
    // there is no display to sync.
    glFinish();
    if (Display* display = glXGetCurrentDisplay())
        XSync(display, False);
}

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        // The number follows the six characters of the label; strtol skips the blanks before it
        // and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void ReportToHarness(const std::string& key, long value)
{
    const char* fd = std::getenv("KAVORU_BENCH_FD");
    if (!fd)
        return;
    const std::string line = key + ' ' + std::to_string(value) + '\n';
    if (write(std::atoi(fd), line.data(), line.size()) < 0)
        std::perror("KAVORU_BENCH_FD");
}
