// Preloaded (LD_PRELOAD) into a program that writes files, to make one chosen
// file-system call go wrong and to record every call in order.
//
// KAVORU_FAIL="fsync:2:5" makes the second fsync() fail with errno 5 (EIO).
// KAVORU_FAIL="kill:7:9" sends signal 9 (SIGKILL) to the process just before
// its seventh file-system call of any kind, as a crash or a power cut would
// stop it there; with a signal that the program holds back, the call then
// goes on.
// KAVORU_TRACE=PATH appends one line per call to PATH, tab-separated: the
// call, its file descriptor (or -1), its path, its second path, its flags and
// its mode in octal, and its result.
//
// Calls are counted from the program's kavoru_fail_arm(), or from the start
// when KAVORU_ARM_AT_START is set (for programs that know nothing of the
// shim).

// Both the plain and the large-file names of each call are defined below:
// the toolkit's flags build the program with 64-bit file offsets, which
// renames its calls (open becomes open64), while other code keeps the plain
// names.
#undef _FILE_OFFSET_BITS

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

struct Plan
{
    char call[32] = "";
    long which = 0;
    int error = 0; // for "kill", the signal
    long seen = 0;
    bool armed = false;
    bool injected = false;
    int trace = -1;
};

Plan plan;

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

ssize_t RealWrite(int fd, const void* buffer, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, buffer, size);
}

// True, with errno set, when this call is the one that must fail; sends the
// signal first when the plan is a kill.
bool ShouldFail(const char* call)
{
    if (!plan.armed)
        return false;
    if (std::strcmp(plan.call, "kill") == 0)
    {
        if (++plan.seen == plan.which)
        {
            plan.injected = true;
            ::kill(::getpid(), plan.error);
        }
        return false;
    }
    if (std::strcmp(call, plan.call) != 0 || ++plan.seen != plan.which)
        return false;
    plan.injected = true;
    errno = plan.error;
    return true;
}

void Trace(const char* call, int fd, const char* path, const char* path2, int flags, unsigned mode, long result)
{
    if (!plan.armed || plan.trace < 0)
        return;
    const int saved = errno;
    char line[8192];
    const int length = std::snprintf(line, sizeof line, "%s\t%d\t%s\t%s\t%o\t%o\t%ld\n", call, fd, path ? path : "",
                                     path2 ? path2 : "", flags, mode, result);
    if (length > 0)
        RealWrite(plan.trace, line, static_cast<size_t>(std::min<int>(length, sizeof line - 1)));
    errno = saved;
}

// Reads the plan from the environment; false when it is malformed.
bool Arm()
{
    plan = Plan{};
    if (const char* path = std::getenv("KAVORU_TRACE"))
    {
        static const auto realOpen = Next<int (*)(const char*, int, ...)>("open");
        plan.trace = realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    const char* text = std::getenv("KAVORU_FAIL");
    if (text != nullptr &&
        (std::sscanf(text, "%31[a-z]:%ld:%d", plan.call, &plan.which, &plan.error) != 3 || plan.which < 1 ||
         plan.error < 1))
        return false;
    plan.armed = true;
    return true;
}

__attribute__((constructor)) void ArmAtStart()
{
    if (std::getenv("KAVORU_ARM_AT_START") != nullptr)
        Arm();
}

mode_t ModeArgument(int flags, va_list& arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

// Reads KAVORU_FAIL and KAVORU_TRACE and starts counting.
bool kavoru_fail_arm()
{
    return Arm();
}

// Stops counting; true when the chosen call was reached and made to fail.
bool kavoru_fail_disarm()
{
    plan.armed = false;
    return plan.injected;
}

int open64(const char* path, int flags, ...)
{
    static const auto real = Next<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    const int fd = ShouldFail("open") ? -1 : real(path, flags, mode);
    Trace("open", fd, path, nullptr, flags, mode, fd);
    return fd;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return open64(path, flags, mode);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    const ssize_t result = ShouldFail("write") ? -1 : RealWrite(fd, buffer, size);
    Trace("write", fd, nullptr, nullptr, 0, 0, result);
    return result;
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    const ssize_t result = ShouldFail("pread") ? -1 : real(fd, buffer, size, offset);
    Trace("pread", fd, nullptr, nullptr, 0, 0, result);
    return result;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    return pread64(fd, buffer, size, offset);
}

int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    const int result = ShouldFail("fsync") ? -1 : real(fd);
    Trace("fsync", fd, nullptr, nullptr, 0, 0, result);
    return result;
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    const int result = ShouldFail("ftruncate") ? -1 : real(fd, length);
    Trace("ftruncate", fd, nullptr, nullptr, 0, 0, result);
    return result;
}

int ftruncate(int fd, off_t length)
{
    return ftruncate64(fd, length);
}

// As the kernel does, a failed close() still releases the descriptor.
int close(int fd)
{
    static const auto real = Next<int (*)(int)>("close");
    int result = 0;
    if (!ShouldFail("close"))
        result = real(fd);
    else
    {
        const int error = errno;
        real(fd);
        errno = error;
        result = -1;
    }
    Trace("close", fd, nullptr, nullptr, 0, 0, result);
    return result;
}

int rename(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = ShouldFail("rename") ? -1 : real(from, to);
    Trace("rename", -1, from, to, 0, 0, result);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = ShouldFail("rename") ? -1 : real(fromFolder, from, toFolder, to, flags);
    Trace("rename", -1, from, to, static_cast<int>(flags), 0, result);
    return result;
}

int unlink(const char* path)
{
    static const auto real = Next<int (*)(const char*)>("unlink");
    const int result = ShouldFail("unlink") ? -1 : real(path);
    Trace("unlink", -1, path, nullptr, 0, 0, result);
    return result;
}

int fchmod(int fd, mode_t mode)
{
    static const auto real = Next<int (*)(int, mode_t)>("fchmod");
    const int result = ShouldFail("fchmod") ? -1 : real(fd, mode);
    Trace("fchmod", fd, nullptr, nullptr, 0, mode, result);
    return result;
}

int fchown(int fd, uid_t user, gid_t group)
{
    static const auto real = Next<int (*)(int, uid_t, gid_t)>("fchown");
    const int result = ShouldFail("fchown") ? -1 : real(fd, user, group);
    Trace("fchown", fd, nullptr, nullptr, 0, 0, result);
    return result;
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = Next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    const int result = ShouldFail("fsetxattr") ? -1 : real(fd, name, value, size, flags);
    Trace("fsetxattr", fd, name, nullptr, flags, 0, result);
    return result;
}

int fremovexattr(int fd, const char* name)
{
    static const auto real = Next<int (*)(int, const char*)>("fremovexattr");
    const int result = ShouldFail("fremovexattr") ? -1 : real(fd, name);
    Trace("fremovexattr", fd, name, nullptr, 0, 0, result);
    return result;
}

} // extern "C"
