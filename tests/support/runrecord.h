#pragma once

// What a long run has done, for a report at any moment: from the test when it
// fails, from the sanitizer when it stops the process, and from a watchdog
// when the run hangs.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// The seed, the step and the last actions. Read from the sanitizer's death
// callback and from the watchdog's thread as well, hence the lock.
class RunRecord
{
public:
    void Start(unsigned long long seed);
    void NextStep();
    void Note(const std::string& what);
    // The reason, the seed, the step and the last actions, oldest first.
    std::string Report(const std::string& why);
    long long MillisecondsSinceBeat() const;
    long Step() const { return step.load(); }

private:
    void Beat();

    unsigned long long seed = 0;
    std::atomic<long> step{0};
    std::atomic<long long> lastBeat{0};
    std::mutex mutex;
    std::deque<std::string> recent;
};

// Prints the record's report when the sanitizer stops the process. The
// record must outlive the process's end: the leak check runs after the
// globals are gone.
void ReportOnSanitizerDeath(RunRecord& record);

// Ends the process with the record's report when no step has ended for
// `limitSeconds`: a menu or a dialog that nothing answers would otherwise hang
// until the test command's timeout, without saying where.
class Watchdog
{
public:
    Watchdog(RunRecord& record, int limitSeconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(RunRecord& record, long long limitMilliseconds);

    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};
