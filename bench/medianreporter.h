#pragma once

// What the repaint benchmarks share: their two canvas sizes, their
// registration at each, and Google Benchmark's console report that also
// keeps each benchmark's median, for the ratios printed after its table.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/gdicmn.h>

// A small window and a full-HD one, by name.
inline const std::pair<const char*, wxSize> kCanvasSizes[] = {{"500x500", wxSize(500, 500)},
                                                              {"1920x1080", wxSize(1920, 1080)}};

// Registers `function` once at each size, as "<prefix>/<size>", timed in
// real time: a repaint ends on the X server, not in this process.
template <class Function>
void RegisterAtEachSize(const std::string& prefix, Function function)
{
    for (const auto& [name, size] : kCanvasSizes)
        benchmark::RegisterBenchmark((prefix + "/" + name).c_str(), function, size)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
}

// The sizes' names, in order.
inline std::vector<std::string> CanvasSizeNames()
{
    std::vector<std::string> names;
    for (const auto& size : kCanvasSizes)
        names.push_back(size.first);
    return names;
}

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    // The median real time of the benchmark so named; 0 if it did not run.
    double Median(const std::string& name) const
    {
        const auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> medians;
};
