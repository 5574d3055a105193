/*
 * Keeps a run's seed, step count and last actions, and reports them when the run dies or hangs.
 * Start and NextStep stamp a steady-clock beat; the Watchdog's thread checks its age about once a
 * second and ends the process with status 3 past the limit. Report can be called from other
 * threads, so a mutex guards the actions, while the step and the beat are atomics.
 */
#include "runrecord.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

// The sanitizers' runtime, where the program has it: this code is built
// once, without the sanitizers, for both builds, and finds it when linked.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace
{
using Clock = std::chrono::steady_clock;

long long Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

constexpr size_t kRecentActions = 40;
} // namespace

// The beat makes the watchdog count from here: before it lastBeat is 0, so its age would be the
// clock's whole reading.
void RunRecord::Start(unsigned long long s)
{
    seed = s;
    Beat();
}

void RunRecord::NextStep()
{
    ++step;
    Beat();
}

void RunRecord::Note(const std::string& what)
{
    std::lock_guard<std::mutex> lock(mutex);
    recent.push_back("step " + std::to_string(step.load()) + ": " + what);
    if (recent.size() > kRecentActions)
        recent.pop_front();
}

std::string RunRecord::Report(const std::string& why)
{
    // A sanitizer may stop the run while this thread holds the lock.
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return "\n*** " + why + "\n*** seed " + std::to_string(seed) + ", step " +
               std::to_string(step.load()) + "\n";
    std::ostringstream out;
    out << "\n*** " << why << "\n*** seed " << seed << ", step " << step.load()
        << "; replay with KAVORU_SEED=" << seed << "\n*** last actions, oldest first:\n";
    for (const std::string& line : recent)
        out << "    " << line << "\n";
    return out.str();
}

long long RunRecord::MillisecondsSinceBeat() const
{
    return Now() - lastBeat.load();
}

void RunRecord::Beat()
{
    lastBeat = Now();
}

namespace
{
RunRecord* g_dyingRecord = nullptr;

void OnSanitizerDeath()
{
    const std::string report =
        g_dyingRecord->Report("the sanitizer stopped the run (see its report)");
    std::fputs(report.c_str(), stderr);
}
} // namespace

void ReportOnSanitizerDeath(RunRecord& record)
{
    if (__sanitizer_set_death_callback == nullptr)
        return;
    // Set before the callback is installed, which uses the pointer without a check.
    g_dyingRecord = &record;
    __sanitizer_set_death_callback(OnSanitizerDeath);
}

// The thread is the last member declared, so the mutex, wake and stop exist before Watch uses
// them.
Watchdog::Watchdog(RunRecord& record, int limitSeconds)
    : thread([this, &record, limitSeconds] { Watch(record, limitSeconds * 1000LL); })
{
}

Watchdog::~Watchdog()
{
    {
        // Under the lock, stop cannot change between Watch's test and its wait, which would lose
        // the wake-up and delay the join by up to a second.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    thread.join();
}

void Watchdog::Watch(RunRecord& record, long long limitMilliseconds)
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop)
    {
        wake.wait_for(lock, std::chrono::seconds(1));
        if (!stop && record.MillisecondsSinceBeat() > limitMilliseconds)
        {
            const std::string why = "no step ended for " + std::to_string(limitMilliseconds / 1000) +
                                    " s: the run hangs";
            std::fputs(record.Report(why).c_str(), stderr);
            std::fflush(stderr);
            // _Exit runs no destructors or exit handlers, which could block on what the stuck
            // thread holds.
            std::_Exit(3);
        }
    }
}
