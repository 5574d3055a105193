// One pointer move while a drawn triangle is dragged, against a plain
// repaint of the same drawing, at two canvas sizes; and the heap in use over
// a long drag. Kavoru's window holds ten triangles with drawing mode off;
// the topmost one is pressed inside and follows the pointer around a circle.
// Each move goes through the canvas's event table as the toolkit sends it,
// and counts until its frame is on the X server's screen, as the plain
// repaint does.
//
// Run through tools/bench.sh, from the folder that holds the help book.

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchsupport.h"
#include "median.h"
#include "medianreporter.h"
#include "drawingfile/drawingfile.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
CMainFrame* kavoru = nullptr;

bool SetUp(const wxSize& size)
{
    if (!ResizeCanvas(*kavoru, *kavoru->GetCanvas(), size))
        return false;
    // GTK gives the window its new size on screen at its next frames.
    kavoru->Raise();
    Flush(100);
    kavoru->UnDraw();
    kavoru->SetDrawing(FilledDrawing(MAX_TRIANGLES, size));
    kavoru->MiseAJour();
    kavoru->Actualiser();
    FinishFrame();
    return true;
}

// The middle of the topmost triangle, as a window pixel.
wxPoint PressPixel(const wxSize& size)
{
    wxPoint sum;
    for (int corner = 0; corner < 3; ++corner)
        sum += TriangleCorner(MAX_TRIANGLES - 1, corner, size);
    return SceneToPixel(*kavoru, sum.x / 3, sum.y / 3);
}

// The pointer's path: a circle around the press.
wxPoint Pointer(const wxPoint& press, int step, const wxSize& size)
{
    const double angle = step * 0.05;
    const double radius = 0.2 * std::min(size.x, size.y);
    return press + wxPoint(static_cast<int>(radius * std::cos(angle)), static_cast<int>(radius * std::sin(angle)));
}

void PlainRepaint(benchmark::State& state, wxSize size)
{
    if (!SetUp(size))
    {
        state.SkipWithError("the canvas did not take its size");
        return;
    }
    for (auto _ : state)
    {
        kavoru->Actualiser();
        FinishFrame();
    }
}

void PointerMove(benchmark::State& state, wxSize size)
{
    if (!SetUp(size))
    {
        state.SkipWithError("the canvas did not take its size");
        return;
    }
    const drawing::Drawing before = kavoru->GetDrawing();
    const wxPoint press = PressPixel(size);
    SendCanvasMouse(*kavoru, wxEVT_LEFT_DOWN, press.x, press.y);
    int step = 0;
    for (auto _ : state)
    {
        const wxPoint p = Pointer(press, step++, size);
        SendCanvasMouse(*kavoru, wxEVT_MOTION, p.x, p.y);
        FinishFrame();
    }
    // The drawing changes once, when the move is put down.
    SendCanvasMouse(*kavoru, wxEVT_LEFT_UP, press.x, press.y);
    const bool moved = kavoru->GetDrawing() != before;
    if (!moved)
        state.SkipWithError("the drag moved nothing");
}

// Moves and plain repaints in turns, each timed on its own: a machine that
// other work slows down now and then slows both alike. Prints the median of
// each and their ratio.
void PairedMedians(const char* name, const wxSize& size, int pairs)
{
    if (!SetUp(size))
        return;
    const wxPoint press = PressPixel(size);
    SendCanvasMouse(*kavoru, wxEVT_LEFT_DOWN, press.x, press.y);
    std::vector<double> moves;
    std::vector<double> repaints;
    using Clock = std::chrono::steady_clock;
    const auto microseconds = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    for (int step = 0; step < pairs; ++step)
    {
        const Clock::time_point start = Clock::now();
        kavoru->Actualiser();
        FinishFrame();
        const Clock::time_point repainted = Clock::now();
        const wxPoint p = Pointer(press, step, size);
        SendCanvasMouse(*kavoru, wxEVT_MOTION, p.x, p.y);
        FinishFrame();
        repaints.push_back(microseconds(repainted - start));
        moves.push_back(microseconds(Clock::now() - repainted));
    }
    SendCanvasMouse(*kavoru, wxEVT_LEFT_UP, press.x, press.y);
    const double move = Median(moves);
    const double repaint = Median(repaints);
    std::printf("%-20s %12.0f %15.0f %7.2f   (%d of each, in turns)\n", name, move, repaint, move / repaint, pairs);
}

// The heap in use, in bytes.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The heap in use after a short drag and after a long one, on the same
// drawing: what a drag keeps grows with its length only if these differ.
void HeapOverALongDrag()
{
    const wxSize size(500, 500);
    if (!SetUp(size))
        return;
    const wxPoint press = PressPixel(size);
    SendCanvasMouse(*kavoru, wxEVT_LEFT_DOWN, press.x, press.y);
    int step = 0;
    const auto moves = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            const wxPoint p = Pointer(press, step++, size);
            SendCanvasMouse(*kavoru, wxEVT_MOTION, p.x, p.y);
            FinishFrame();
        }
    };
    moves(1000);
    const size_t after1000 = HeapInUse();
    const long peak1000 = PeakResidentKb();
    moves(10000);
    const size_t after11000 = HeapInUse();
    const long peak11000 = PeakResidentKb();
    SendCanvasMouse(*kavoru, wxEVT_LEFT_UP, press.x, press.y);
    std::printf("\nHeap in use during a drag, 500 x 500: %zu bytes after 1,000 moves, %zu after 11,000 (%+ld); "
                "peak resident memory %ld kB and %ld kB\n",
                after1000, after11000, static_cast<long>(after11000) - static_cast<long>(after1000), peak1000,
                peak11000);
}

// One pointer move of a drag against one plain repaint, by size.
void PrintRatios(const MedianReporter& reporter, const std::vector<std::string>& sizes)
{
    std::printf("\nMedian (us)          pointer move   plain repaint   ratio\n");
    for (const std::string& size : sizes)
    {
        const double move = reporter.Median("drag/pointer_move/" + size);
        const double repaint = reporter.Median("drag/plain_repaint/" + size);
        if (move <= 0 || repaint <= 0)
            continue;
        std::printf("%-20s %12.0f %15.0f %7.2f\n", size.c_str(), move, repaint, move / repaint);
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

    RegisterAtEachSize("drag/pointer_move", PointerMove);
    RegisterAtEachSize("drag/plain_repaint", PlainRepaint);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, CanvasSizeNames());
    for (const auto& [name, size] : kCanvasSizes)
        PairedMedians(name, size, 2000);
    HeapOverALongDrag();
    benchmark::Shutdown();

    kavoru->Destroy();
    Flush(50);
    StopToolkit();
    return 0;
}
