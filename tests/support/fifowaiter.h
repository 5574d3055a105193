#pragma once

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A process that opens a FIFO, for reading or for writing, and so waits in
// its open until someone opens the other end: whether it woke tells whether
// the code under test opened the FIFO, even for a moment. An alarm ends it
// should the test be cut short; it is killed when the test is done with it.
class FifoWaiter
{
public:
    FifoWaiter(const std::string& fifo, int how) : pid_(::fork())
    {
        if (pid_ == 0)
        {
            ::alarm(30);
            ::_exit(::open(fifo.c_str(), how) >= 0 ? 0 : 1);
        }
        // It sleeps only in its open.
        for (int i = 0; i < 500 && pid_ > 0 && !Sleeps(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~FifoWaiter()
    {
        if (pid_ > 0 && !ended_)
        {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    FifoWaiter(const FifoWaiter&) = delete;
    FifoWaiter& operator=(const FifoWaiter&) = delete;

    // True once it sleeps in its open.
    bool Started() const { return pid_ > 0 && Sleeps(); }

    // Whether it got past its open, given a fifth of a second to do so.
    bool Woke()
    {
        int status = 0;
        for (int i = 0; i < 20 && !ended_; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ended_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
        }
        return ended_;
    }

private:
    bool Sleeps() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t end = text.rfind(')');
        return end != std::string::npos && text.compare(end, 4, ") S ") == 0;
    }

    pid_t pid_;
    bool ended_ = false;
};
