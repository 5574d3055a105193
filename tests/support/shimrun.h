#pragma once

// Running a program with the failure shim preloaded, as the fault tests of
// saving and exporting do: its settings, its user, its file-size limit, and
// how it ended. KAVORU_FAILSHIM names the built shim.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "scratchfolder.h"

extern char** environ;

namespace shimrun
{

struct Ending
{
    bool exited = false;
    int code = -1;  // when it exited
    int signal = 0; // when a signal ended it
    std::string err; // what it said on its standard error

    bool ExitedWith(int expected) const { return exited && code == expected; }
    std::string Describe() const
    {
        std::string text = "could not be run";
        if (exited)
            text = "exited with status " + std::to_string(code);
        else if (signal != 0)
            text = std::string("ended by SIG") + ::sigabbrev_np(signal);
        return err.empty() ? text : text + ", saying: " + err;
    }
};

// How a program is started: with the shim preloaded, these settings of its
// own, all signals back to their default actions and none blocked, whatever
// the test runner inherited.
struct Launch
{
    std::vector<std::string> arguments;
    std::vector<std::string> settings; // NAME=VALUE, over the runner's own
    std::string shim = KAVORU_FAILSHIM;
    uid_t user = 0; // becomes this user and their group when not 0
    rlim_t fileSize = RLIM_INFINITY;
    std::string out; // where standard output goes; /dev/null otherwise
    std::string err; // where standard error goes, to be told; /dev/null otherwise
};

// Starts the program; its process id, or -1.
inline pid_t StartWithShim(const Launch& launch)
{
    std::vector<std::string> variables = launch.settings;
    variables.push_back("LD_PRELOAD=" + launch.shim);
    const std::vector<std::string> own = variables;
    // The runner's own variables, but those set here and the shim's.
    const auto setHere = [&](const std::string& text) {
        const std::string name = text.substr(0, text.find('=') + 1);
        return name.rfind("KAVORU_", 0) == 0 ||
               std::any_of(own.begin(), own.end(), [&](const std::string& mine) { return mine.rfind(name, 0) == 0; });
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        if (!setHere(*variable))
            variables.push_back(*variable);
    }
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (std::string& text : strings)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<std::string> argv = launch.arguments;
    const std::vector<char*> argp = pointers(argv), envp = pointers(variables);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        struct sigaction defaults{};
        defaults.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int out = launch.out.empty() ? ::open("/dev/null", O_WRONLY)
                                           : ::open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = launch.err.empty() ? ::open("/dev/null", O_WRONLY)
                                              : ::open(launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const rlimit size{launch.fileSize, launch.fileSize};
        // SIGXCPU and SIGQUIT dump core by default: no core files.
        const rlimit noCore{0, 0};
        if (out < 0 || errors < 0 || ::dup2(out, 1) < 0 || ::dup2(errors, 2) < 0 ||
            (launch.fileSize != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &size) != 0) ||
            ::setrlimit(RLIMIT_CORE, &noCore) != 0)
            ::_exit(125);
        if (launch.user != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(launch.user) != 0 || ::setuid(launch.user) != 0))
            ::_exit(126);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for a program started with StartWithShim to end.
inline Ending WaitForEnd(pid_t pid, const Launch& launch)
{
    int status = 0;
    Ending ending;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    {
        ending.exited = WIFEXITED(status);
        ending.code = ending.exited ? WEXITSTATUS(status) : -1;
        ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    if (!launch.err.empty())
        ending.err = ReadFile(launch.err);
    return ending;
}

inline Ending RunWithShim(const Launch& launch)
{
    return WaitForEnd(StartWithShim(launch), launch);
}


// A run's end as one number: its exit status, or 128 and the signal that
// ended it, as a shell tells it; -1 when it could not be run.
inline int StatusOf(const Ending& ending)
{
    if (ending.exited)
        return ending.code;
    return ending.signal != 0 ? 128 + ending.signal : -1;
}

} // namespace shimrun
