// The whole kavoru-export process making a 256-pixel preview of a drawing of
// ten triangles, as a file manager runs it through the thumbnailer entry,
// against the floor: a bare Cairo program that writes a blank 256-pixel PNG.
// The two are started in turn, each run timed from just before the process
// is spawned to its end; the figures are medians, and the ratio is the
// median of each pair's own ratio.
//
// Usage: bench_export [runs]   (default 11; each run is 20 pairs)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "drawingfile/drawingfile.h"
#include "median.h"
#include "scratchfolder.h"

extern char** environ;

namespace
{
constexpr int kPairsPerRun = 20;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0; // user and system
    long peakKb = 0;
};

bool RunOnce(const std::vector<std::string>& arguments, Timing& timing)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const double start = Now();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    timing.wallMs = (Now() - start) * 1000.0;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    timing.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    timing.peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ten overlapping triangles over a 500 x 433 canvas, outlines 1 to 10 wide.
drawing::Drawing TenTriangles()
{
    drawing::Drawing drawing;
    drawing.background = {50, 50, 200};
    for (int i = 0; i < drawing::kMaxTriangles; ++i)
    {
        const int x = (i % 5) * 100 - 200;
        const int y = (i / 5) * 180 - 90;
        drawing.triangles.push_back({"Triangle_" + std::to_string(i + 1),
                                     {{{x - 80, y - 70}, {x + 90, y - 60}, {x + 10, y + 110}}},
                                     {(i * 40) % 256, (i * 90) % 256, (255 - i * 25) % 256},
                                     i + 1});
    }
    return drawing;
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const ScratchFolder folder{"kavoru-bench-export"};
    const std::string drawing = (folder / "dix.tri").string();
    const std::string preview = (folder / "dix.png").string();
    const std::string blank = (folder / "vide.png").string();
    if (!drawingfile::Save(drawing, TenTriangles()))
        return 1;
    const std::vector<std::string> exporter{EXPORT_PROGRAM, "--cadrer", "--format", "png", "--taille", "256",
                                            drawing, preview};
    const std::vector<std::string> floor{FLOOR_PROGRAM, blank};

    std::vector<double> wall[2], cpu[2], peak[2], ratios;
    // The first round only warms the file cache.
    for (int pair = -2; pair < runs * kPairsPerRun; ++pair)
    {
        const bool exportFirst = pair % 2 == 0;
        Timing timing[2];
        for (int turn = 0; turn < 2; ++turn)
        {
            const int side = (turn == 0) == exportFirst ? 0 : 1;
            if (!RunOnce(side == 0 ? exporter : floor, timing[side]))
            {
                std::fprintf(stderr, "%s failed\n", side == 0 ? EXPORT_PROGRAM : FLOOR_PROGRAM);
                return 1;
            }
        }
        if (pair < 0)
            continue;
        for (int side = 0; side < 2; ++side)
        {
            wall[side].push_back(timing[side].wallMs);
            cpu[side].push_back(timing[side].cpuMs);
            peak[side].push_back(timing[side].peakKb / 1024.0);
        }
        ratios.push_back(timing[0].wallMs / timing[1].wallMs);
    }
    std::printf("A 256-pixel preview of ten triangles, whole process, median of %d runs\n",
                runs * kPairsPerRun);
    std::printf("%-44s%10s%10s%10s\n", "", "export", "floor", "ratio");
    const auto row = [](const char* figure, const std::vector<double>& a, const std::vector<double>& b) {
        std::printf("%-44s%10.2f%10.2f%10.2f\n", figure, Median(a), Median(b), Median(a) / Median(b));
    };
    row("wall time (ms)", wall[0], wall[1]);
    std::printf("%-64s%10.2f\n", "  the same, median of each pair's own ratio", Median(ratios));
    row("processor time, user and system (ms)", cpu[0], cpu[1]);
    row("peak memory (MB)", peak[0], peak[1]);
    return 0;
}
