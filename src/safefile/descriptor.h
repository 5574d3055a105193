#pragma once

// What every unit of the file layer shares: a descriptor that closes itself,
// and the last failed call's errno in the layer's terms. Not part of the
// layer's interface (safefile.h).

#include "safefile/safefile.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace safefile::detail
{
// An open file descriptor, closed when it goes out of scope.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

    // close() can report a deferred write error, so its result counts where
    // something was written.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

inline Result LastProblem(bool writing)
{
    return ResultOf(errno, writing);
}

} // namespace safefile::detail
