// Start-up and peak memory of the real programs, Kavoru against the floor:
// each is started several times, in alternation, with the first-frame shim
// preloaded; the time runs from just before the process is spawned to its
// first frame on screen. Peak resident memory is read once the program has
// settled, so that work done after the first frame counts too. A third
// program draws ten triangles in Kavoru's window and reports its peak; a
// fourth, the control, has the floor's canvas draw one triangle; a fifth is
// Kavoru started with a drawing on its command line, timed to the first frame
// that shows it, and a sixth the floor drawing the same triangles from its
// first frame, timed the same way; a seventh is Kavoru started with no
// drawing named, bringing back the same drawing kept by an earlier run, timed
// as the fifth. Every Kavoru keeps in a state folder of the benchmark's own,
// empty but for the seventh's kept drawing. Each round starts every program once, Kavoru and the floor
// back to back, in turns first; the start-up figures are the median and the
// range over the rounds, and each ratio is taken within its round, where
// both programs met the same machine. Only a machine that does nothing else
// gives figures worth keeping: the load is printed before and after.
//
// Usage: bench_startup [rounds]   (from an X display; default 11, at least 3)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "median.h"

extern char** environ;

namespace
{
constexpr int kSettleMs = 1000;
constexpr int kTimeoutMs = 30000;
constexpr int kChildFd = 100;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

long PeakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// What one started program reported, by key: "firstframe" (seconds on the
// monotonic clock, then kB), or any "<key> <kB>" line of the memory driver.
using Report = std::map<std::string, std::vector<double>>;

// Reads report lines from `fd` until every needed key has come.
bool ReadReport(int fd, const std::vector<std::string>& needed, Report& report)
{
    std::string pending;
    const double deadline = Now() + kTimeoutMs / 1000.0;
    for (;;)
    {
        const bool complete = std::all_of(needed.begin(), needed.end(),
                                          [&](const std::string& key) { return report.count(key); });
        if (complete)
            return true;
        const int left = static_cast<int>((deadline - Now()) * 1000);
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, left) <= 0)
            return false;
        char buffer[512];
        const ssize_t length = read(fd, buffer, sizeof buffer);
        if (length <= 0)
            return false;
        pending.append(buffer, static_cast<std::size_t>(length));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos)
        {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string key;
            line >> key;
            std::vector<double> values;
            for (double value; line >> value;)
                values.push_back(value);
            report[key] = values;
        }
    }
}

struct Program
{
    std::string label;
    std::vector<std::string> argv;
    bool preloadShim;
    std::vector<std::string> needed;      // report keys to wait for
    std::vector<std::string> environment; // added to this program's
};

struct Outcome
{
    bool ok = false;
    double firstFrameMs = 0;
    Report report;
    long settledPeakKb = -1;
};

Outcome RunOnce(const Program& program, const std::string& shim)
{
    Outcome outcome;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return outcome;

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
    {
        if (std::strncmp(*entry, "LD_PRELOAD=", 11) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("KAVORU_BENCH_FD=" + std::to_string(kChildFd));
    environment.insert(environment.end(), program.environment.begin(), program.environment.end());
    if (program.preloadShim)
        environment.push_back("LD_PRELOAD=" + shim);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = program.argv;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The child gets the write end under a fixed number, without
    // close-on-exec; the toolkit's chatter goes nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], kChildFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const double start = Now();
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (failed != 0)
    {
        close(channel[0]);
        return outcome;
    }

    outcome.ok = ReadReport(channel[0], program.needed, outcome.report);
    if (outcome.ok && outcome.report.count("firstframe"))
    {
        const std::vector<double>& frame = outcome.report["firstframe"];
        outcome.firstFrameMs = (frame.at(0) + frame.at(1) * 1e-9 - start) * 1000.0;
    }
    if (outcome.ok)
    {
        usleep(kSettleMs * 1000);
        outcome.settledPeakKb = PeakResidentKb(pid);
    }
    close(channel[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Let the X server let go of the window before the next start.
    usleep(200 * 1000);
    return outcome;
}
} // namespace

namespace
{
// The processors' busy and total time so far, in clock ticks (/proc/stat).
void ProcessorTicks(double& busy, double& total)
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    stat >> cpu;
    busy = total = 0;
    double ticks[8] = {};
    for (int i = 0; i < 8 && stat >> ticks[i]; ++i)
    {
        total += ticks[i];
        // idle (3) and waiting for input or output (4) are not work.
        if (i != 3 && i != 4)
            busy += ticks[i];
    }
}

// How busy the processors are while this program waits, from 0 to 1: on a
// machine that is building or measuring something else, start-up times mean
// nothing.
double BusyFraction(int milliseconds)
{
    double busyBefore = 0, totalBefore = 0, busyAfter = 0, totalAfter = 0;
    ProcessorTicks(busyBefore, totalBefore);
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    ProcessorTicks(busyAfter, totalAfter);
    const double total = totalAfter - totalBefore;
    return total > 0 ? (busyAfter - busyBefore) / total : 0;
}

std::string Range(const Spread& s, const char* format)
{
    char text[96];
    const std::string full = std::string(format) + " (" + format + "-" + format + ")";
    std::snprintf(text, sizeof text, full.c_str(), s.median, s.least, s.greatest);
    return text;
}

// Median and range of each side and of the rounds' own ratios.
void PrintStartRow(const char* figure, const std::vector<double>& kavoru,
                   const std::vector<double>& floor, const std::vector<double>& ratios)
{
    std::printf("%-36s%-24s%-24s%s\n", figure, Range(SpreadOf(kavoru), "%.1f").c_str(),
                Range(SpreadOf(floor), "%.1f").c_str(), Range(SpreadOf(ratios), "%.3f").c_str());
}

void PrintRow(const char* figure, const std::vector<double>& kavoru,
              const std::vector<double>& floor, const char* format)
{
    const double k = Median(kavoru);
    const double f = Median(floor);
    std::printf("%-44s", figure);
    std::printf(format, k);
    std::printf(format, f);
    std::printf("%10.2f\n", f > 0 ? k / f : 0.0);
}

double Megabytes(double kilobytes)
{
    return kilobytes / 1024.0;
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
    const double busyBefore = BusyFraction(3000);
    // Kavoru needs its help book and images in its working directory.
    if (chdir(KAVORU_RUN_DIR) != 0)
    {
        std::perror(KAVORU_RUN_DIR);
        return 1;
    }
    // State folders of the benchmark's own: one empty, one that holds a
    // drawing kept by an earlier run.
    char emptyState[] = "/tmp/kavoru-bench-state-XXXXXX";
    char keptState[] = "/tmp/kavoru-bench-kept-XXXXXX";
    if (!mkdtemp(emptyState) || !mkdtemp(keptState))
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string noneKept = std::string("XDG_STATE_HOME=") + emptyState;
    const Program kavoru{"Kavoru", {KAVORU_PROGRAM}, true, {"firstframe"}, {noneKept}};
    const Program floor{"floor", {FLOOR_PROGRAM}, true, {"firstframe"}, {}};
    const Program drawing{"ten triangles", {MEMORY_PROGRAM}, false,
                          {"startup_kb", "ten_triangles_kb"}, {}};
    const Program control{"floor with a triangle", {MEMORY_PROGRAM, "floor"}, false,
                          {"floor_start_kb", "floor_triangle_kb"}, {}};
    // Ten triangles, the last one over the centre in a colour of its own
    // (bench/scene.tri), as the floor draws them with --scene.
    const std::filesystem::path drawingPath = BENCH_SCENE;
    const Program named{"Kavoru with a drawing", {KAVORU_PROGRAM, drawingPath.string()}, true,
                        {"firstframe"}, {"KAVORU_BENCH_CENTRE=201 31 31", noneKept}};
    const std::filesystem::path keptFolder = std::filesystem::path(keptState) / "kavoru";
    std::filesystem::create_directories(keptFolder);
    std::filesystem::permissions(keptFolder, std::filesystem::perms(0700));
    const std::filesystem::path keptCopy = keptFolder / "garde-v1-20260101-000000-1.tri";
    const Program kept{"Kavoru bringing a drawing back", {KAVORU_PROGRAM}, true, {"firstframe"},
                       {"KAVORU_BENCH_CENTRE=201 31 31", std::string("XDG_STATE_HOME=") + keptState}};
    // The floor drawing the same triangles from its first frame: what any
    // program pays to show a drawing, Mesa compiling its first shaders.
    const Program floorScene{"floor showing the drawing", {FLOOR_PROGRAM, "--scene"}, true,
                             {"firstframe"}, {"KAVORU_BENCH_CENTRE=201 31 31"}};

    std::vector<double> startMs[2], firstPeakMb[2], settledPeakMb[2], drawnMb, drawnStartMb;
    std::vector<double> controlStartMb, controlTriangleMb, namedMs, namedRatios;
    std::vector<double> sceneMs, sceneRatios, keptMs, keptRatios;
    int namedInFirstFrame = 0;
    // The first round only warms the file cache and the X server.
    for (int round = -1; round < runs; ++round)
    {
        // Alternate who goes first, so that neither always follows the other.
        const bool kavoruFirst = round % 2 == 0;
        const Program* order[] = {kavoruFirst ? &kavoru : &floor, kavoruFirst ? &floor : &kavoru,
                                  kavoruFirst ? &named : &floorScene,
                                  kavoruFirst ? &floorScene : &named, &kept, &drawing, &control};
        for (const Program* program : order)
        {
            if (program == &kept)
                std::filesystem::copy_file(drawingPath, keptCopy,
                                           std::filesystem::copy_options::overwrite_existing);
            Outcome outcome = RunOnce(*program, FIRSTFRAME_SHIM);
            if (!outcome.ok)
            {
                std::fprintf(stderr, "%s: no report from %s\n", program->label.c_str(),
                             program->argv[0].c_str());
                return 1;
            }
            if (round < 0)
                continue;
            if (program == &control)
            {
                controlStartMb.push_back(Megabytes(outcome.report["floor_start_kb"].at(0)));
                controlTriangleMb.push_back(Megabytes(outcome.report["floor_triangle_kb"].at(0)));
                continue;
            }
            if (program == &named)
            {
                namedMs.push_back(outcome.firstFrameMs);
                const std::vector<double>& frame = outcome.report["firstframe"];
                if (frame.size() > 3 && frame[3] == 0)
                    ++namedInFirstFrame;
                continue;
            }
            if (program == &kept)
            {
                keptMs.push_back(outcome.firstFrameMs);
                continue;
            }
            if (program == &floorScene)
            {
                sceneMs.push_back(outcome.firstFrameMs);
                continue;
            }
            if (program == &drawing)
            {
                drawnStartMb.push_back(Megabytes(outcome.report["startup_kb"].at(0)));
                drawnMb.push_back(Megabytes(outcome.report["ten_triangles_kb"].at(0)));
                continue;
            }
            const int side = program == &kavoru ? 0 : 1;
            startMs[side].push_back(outcome.firstFrameMs);
            firstPeakMb[side].push_back(Megabytes(outcome.report["firstframe"].at(2)));
            settledPeakMb[side].push_back(Megabytes(outcome.settledPeakKb));
        }
        std::fprintf(stderr, "round %d of %d: Kavoru %.1f ms, floor %.1f ms\n", round + 1, runs,
                     startMs[0].empty() ? 0.0 : startMs[0].back(),
                     startMs[1].empty() ? 0.0 : startMs[1].back());
    }

    for (int side = 0; side < 2; ++side)
    {
        std::vector<double> sorted = startMs[side];
        std::sort(sorted.begin(), sorted.end());
        std::fprintf(stderr, "%s start-up, sorted (ms):", side == 0 ? "Kavoru" : "floor");
        for (double ms : sorted)
            std::fprintf(stderr, " %.0f", ms);
        std::fprintf(stderr, "\n");
    }
    // Each round starts both programs back to back, so a round's own ratio
    // is the least disturbed by whatever else the machine is doing.
    std::vector<double> roundRatios;
    for (std::size_t i = 0; i < startMs[0].size() && i < startMs[1].size(); ++i)
        roundRatios.push_back(startMs[0][i] / startMs[1][i]);
    for (std::size_t i = 0; i < namedMs.size() && i < startMs[1].size(); ++i)
        namedRatios.push_back(namedMs[i] / startMs[1][i]);
    for (std::size_t i = 0; i < namedMs.size() && i < sceneMs.size(); ++i)
        sceneRatios.push_back(namedMs[i] / sceneMs[i]);
    for (std::size_t i = 0; i < keptMs.size() && i < namedMs.size(); ++i)
        keptRatios.push_back(keptMs[i] / namedMs[i]);
    std::filesystem::remove_all(emptyState);
    std::filesystem::remove_all(keptState);

    const double busyAfter = BusyFraction(3000);

    std::printf("\nStart-up to the first frame on screen, %d rounds: median (least-greatest)\n", runs);
    std::printf("%-36s%-24s%-24s%s\n", "", "Kavoru (ms)", "floor (ms)", "ratio, within each round");
    PrintStartRow("start-up to the first frame", startMs[0], startMs[1], roundRatios);
    PrintStartRow("the same with a named drawing", namedMs, startMs[1], namedRatios);
    std::printf("  The first frame showed the named drawing in %d of %d rounds.\n", namedInFirstFrame,
                runs);
    PrintStartRow("  against the floor showing it", namedMs, sceneMs, sceneRatios);
    PrintStartRow("a kept drawing brought back", keptMs, namedMs, keptRatios);
    std::printf("  (against Kavoru with the same drawing named: the middle column is then Kavoru's)\n");
    // A few percent is the X server and the desktop's own ticking.
    std::printf("  Processors busy with other work, 3 s before and after: %.0f%%, %.0f%%.%s\n",
                busyBefore * 100, busyAfter * 100,
                std::max(busyBefore, busyAfter) > 0.05
                    ? "\n  The machine was not idle: these figures are not to be kept."
                    : "");
    std::printf("\nPeak memory, median of %d runs\n", runs);
    std::printf("%-44s%10s%10s%10s\n", "", "Kavoru", "floor", "ratio");
    PrintRow("peak memory at the first frame (MB)", firstPeakMb[0], firstPeakMb[1], "%10.1f");
    PrintRow("peak memory after start-up, settled (MB)", settledPeakMb[0], settledPeakMb[1],
             "%10.1f");
    PrintRow("peak memory, ten triangles drawn (MB)", drawnMb, settledPeakMb[1], "%10.1f");
    std::printf("  The drawing program peaked at %.1f MB after its start-up. Control: the\n"
                "  floor's window peaked at %.1f MB, then at %.1f MB once its canvas had\n"
                "  drawn one triangle, when Mesa compiles its first shaders:\n",
                Median(drawnStartMb), Median(controlStartMb), Median(controlTriangleMb));
    PrintRow("ten triangles, against the control (MB)", drawnMb, controlTriangleMb, "%10.1f");
    return 0;
}
