#include "safefile/signalsheld.h"

#include <csignal>

namespace safefile::detail
{
namespace
{

// The asynchronous signals whose default action ends the program. SIGKILL
// cannot be held. The synchronous ones (SIGSEGV, SIGBUS, SIGABRT, SIGTRAP,
// SIGSYS) are left out even when `kill` sends them: they stand for a crash,
// and a program that has crashed must not go on writing a file.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};

volatile sig_atomic_t pendingSignals[NSIG];

extern "C" void RecordSignal(int signal)
{
    if (signal > 0 && signal < NSIG)
        pendingSignals[signal] = 1;
}

template <typename Function>
void ForEachSignal(Function function)
{
    for (const int signal : kEndingSignals)
        function(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        function(signal);
}

} // namespace

SignalsHeld::SignalsHeld()
{
    struct sigaction record{};
    record.sa_handler = RecordSignal;
    record.sa_flags = SA_RESTART;
    sigfillset(&record.sa_mask);
    ForEachSignal([&](int signal) {
        struct sigaction old{};
        // A signal that the program ignores or handles itself does not end
        // it: its action is left as it is, and its siginfo reaches it.
        if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
            old.sa_handler != SIG_DFL)
            return;
        pendingSignals[signal] = 0;
        if (::sigaction(signal, &record, &old) == 0)
            saved_.emplace_back(signal, old);
    });
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &oldFileSize_) == 0)
        fileSizeSaved_ = true;
}

SignalsHeld::~SignalsHeld()
{
    if (fileSizeSaved_)
        ::sigaction(SIGXFSZ, &oldFileSize_, nullptr);
    for (const auto& [signal, old] : saved_)
        ::sigaction(signal, &old, nullptr);
    for (const auto& [signal, old] : saved_)
    {
        if (pendingSignals[signal] != 0)
        {
            pendingSignals[signal] = 0;
            ::raise(signal);
        }
    }
}

} // namespace safefile::detail
