// Preloaded (LD_PRELOAD) into the save helper to make one chosen call to the
// file system fail: KAVORU_FAIL="fsync:2:5" makes the second fsync() fail with
// errno 5 (EIO). Calls are counted only after the helper arms the plan, so
// that its own start-up is left alone.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

struct Plan
{
    char call[32] = "";
    long which = 0;
    int error = 0;
    long seen = 0;
    bool armed = false;
    bool injected = false;
};

Plan plan;

// True, with errno set, when this call is the one that must fail.
bool ShouldFail(const char* call)
{
    if (!plan.armed || std::strcmp(call, plan.call) != 0 || ++plan.seen != plan.which)
        return false;
    plan.injected = true;
    errno = plan.error;
    return true;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Reads KAVORU_FAIL and starts counting; false when it is missing or malformed.
bool kavoru_fail_arm()
{
    const char* text = std::getenv("KAVORU_FAIL");
    plan = Plan{};
    if (text == nullptr ||
        std::sscanf(text, "%31[a-z]:%ld:%d", plan.call, &plan.which, &plan.error) != 3 ||
        plan.which < 1 || plan.error < 1)
        return false;
    plan.armed = true;
    return true;
}

// Stops counting; true when the chosen call was reached and made to fail.
bool kavoru_fail_disarm()
{
    plan.armed = false;
    return plan.injected;
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return ShouldFail("write") ? -1 : real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return ShouldFail("pread") ? -1 : real(fd, buffer, size, offset);
}

int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    return ShouldFail("fsync") ? -1 : real(fd);
}

int ftruncate(int fd, off_t length)
{
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    return ShouldFail("ftruncate") ? -1 : real(fd, length);
}

// As the kernel does, a failed close() still releases the descriptor.
int close(int fd)
{
    static const auto real = Next<int (*)(int)>("close");
    if (!ShouldFail("close"))
        return real(fd);
    const int error = errno;
    real(fd);
    errno = error;
    return -1;
}

int rename(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return ShouldFail("rename") ? -1 : real(from, to);
}

} // extern "C"
