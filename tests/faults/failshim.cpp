// Preloaded (LD_PRELOAD) into a program that reads or writes files, to make
// one chosen file-system call go wrong and to record every call in order.
//
// KAVORU_FAIL="fsync:2:5" makes the second fsync() fail with errno 5 (EIO).
// The names counted are those of the calls, whatever their variant: an
// openat() is an "open", renameat() and renameat2() are "rename", unlinkat()
// "unlink", linkat() "link", mkdirat() "mkdir", readlinkat() "readlink",
// fstatat() "stat", lseek() "lseek", pread() "pread", read() "read".
// KAVORU_FAIL="kill:7:9" sends signal 9 (SIGKILL) to the process just before
// its seventh file-system call of any kind, as a crash or a power cut would
// stop it there; with a signal that the program holds back or handles, the
// call then goes on.
// KAVORU_FAIL="shortwrite:3:7" makes the third write() write no more than 7
// bytes and return that count, as a pipe or a signal may make it do; the
// program must go on from where it stopped.
// KAVORU_FAIL="plant:1:420" creates, just before the first rename of any
// kind, the file KAVORU_PLANT with mode 420 (0644; the mode is decimal) and a
// line of its own, as another program making a file at a name that the
// program found free.
// KAVORU_FAIL="exchange:4:1" exchanges, just before the fourth open of any
// kind, the files KAVORU_PLANT and KAVORU_SWAP (renameat2 with
// RENAME_EXCHANGE), as another user swapping a file for a FIFO of theirs in a
// loop would at that moment; the last number is unused.
// KAVORU_TRACE=PATH appends one line per call to PATH, tab-separated: the
// call, its file descriptor (or -1), its path, its second path, its flags and
// its mode in octal, and its result. Every path is absolute: a name relative
// to a folder's descriptor or to the working directory is joined to that
// folder, and a call on a descriptor gives the path that the descriptor
// leads to, as does an open of /proc/self/fd/N; an attribute's name is the
// second path of the call that sets or removes it. The descriptor of an open
// is the one it gave; of another call relative to a folder, the folder's.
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
#include <climits>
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
    int error = 0; // for "kill", the signal; for "shortwrite", the bytes written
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

bool Planned(const char* call)
{
    return std::strcmp(plan.call, call) == 0;
}

// Makes the planted file, through the real calls, which count for nothing.
bool Plant()
{
    static const auto realOpen = Next<int (*)(const char*, int, ...)>("open64");
    static const auto realClose = Next<int (*)(int)>("close");
    static const auto realFchmod = Next<int (*)(int, mode_t)>("fchmod");
    const char* path = std::getenv("KAVORU_PLANT");
    if (path == nullptr)
        return false;
    const int saved = errno;
    const int fd = realOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(plan.error));
    const char line[] = "planted\n";
    const bool made = fd >= 0 && RealWrite(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1) &&
                      realFchmod(fd, static_cast<mode_t>(plan.error)) == 0;
    if (fd >= 0)
        realClose(fd);
    errno = saved;
    return made;
}

// Exchanges the two files named, through the real call, which counts for
// nothing.
bool Exchange()
{
    static const auto realRename = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const char* first = std::getenv("KAVORU_PLANT");
    const char* second = std::getenv("KAVORU_SWAP");
    if (first == nullptr || second == nullptr)
        return false;
    const int saved = errno;
    const bool done = realRename(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) == 0;
    errno = saved;
    return done;
}

// True, with errno set, when this call is the one that must fail; sends the
// signal first when the plan is a kill.
bool ShouldFail(const char* call)
{
    if (!plan.armed)
        return false;
    if (Planned("kill"))
    {
        if (++plan.seen == plan.which)
        {
            plan.injected = true;
            ::kill(::getpid(), plan.error);
        }
        return false;
    }
    if (Planned("plant"))
    {
        if (std::strcmp(call, "rename") == 0 && ++plan.seen == plan.which)
            plan.injected = Plant();
        return false;
    }
    if (Planned("exchange"))
    {
        if (std::strcmp(call, "open") == 0 && ++plan.seen == plan.which)
            plan.injected = Exchange();
        return false;
    }
    if (!Planned(call) || ++plan.seen != plan.which)
        return false;
    plan.injected = true;
    errno = plan.error;
    return true;
}

bool Tracing()
{
    return plan.armed && plan.trace >= 0;
}

// A path as the trace gives it: absolute, or empty.
struct TracePath
{
    char text[PATH_MAX + 64] = "";
};

void Copy(TracePath& path, const char* text)
{
    std::snprintf(path.text, sizeof path.text, "%s", text);
}

// The path that a descriptor leads to, or the working directory's.
void PathOfDescriptor(int fd, TracePath& path)
{
    const int saved = errno;
    if (fd == AT_FDCWD)
    {
        if (::getcwd(path.text, sizeof path.text) == nullptr)
            Copy(path, "?cwd");
    }
    else
    {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t length = ::readlink(link, path.text, sizeof path.text - 1);
        if (length < 0)
            std::snprintf(path.text, sizeof path.text, "?fd%d", fd);
        else
            path.text[length] = '\0';
    }
    errno = saved;
}

// `name` relative to the folder `folder` (a descriptor, or AT_FDCWD), as an
// absolute path; "." or "" is the folder itself.
void PathAt(int folder, const char* name, TracePath& path)
{
    // A file opened again through its descriptor is that descriptor's file.
    const char self[] = "/proc/self/fd/";
    if (name != nullptr && std::strncmp(name, self, sizeof self - 1) == 0)
    {
        PathOfDescriptor(std::atoi(name + sizeof self - 1), path);
        return;
    }
    if (name != nullptr && name[0] == '/')
    {
        Copy(path, name);
        return;
    }
    PathOfDescriptor(folder, path);
    while (name != nullptr && name[0] == '.' && name[1] == '/')
        name += 2;
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0)
        return;
    const std::size_t length = std::strlen(path.text);
    std::snprintf(path.text + length, sizeof path.text - length, "%s%s",
                  length > 0 && path.text[length - 1] == '/' ? "" : "/", name);
}

// Resolves, only while tracing, the paths that a call's line gives.
struct Paths
{
    TracePath first;
    TracePath second;

    static Paths At(int folder, const char* name)
    {
        Paths paths;
        if (Tracing())
            PathAt(folder, name, paths.first);
        return paths;
    }
    static Paths At(int folder, const char* name, int folder2, const char* name2)
    {
        Paths paths;
        if (Tracing())
        {
            PathAt(folder, name, paths.first);
            PathAt(folder2, name2, paths.second);
        }
        return paths;
    }
    static Paths Of(int fd)
    {
        Paths paths;
        if (Tracing())
            PathOfDescriptor(fd, paths.first);
        return paths;
    }
    static Paths Named(int fd, const char* attribute)
    {
        Paths paths = Of(fd);
        if (Tracing())
            Copy(paths.second, attribute);
        return paths;
    }
};

void Trace(const char* call, int fd, const Paths& paths, int flags, unsigned mode, long result)
{
    if (!Tracing())
        return;
    const int saved = errno;
    char line[2 * sizeof(TracePath) + 256];
    const int length = std::snprintf(line, sizeof line, "%s\t%d\t%s\t%s\t%o\t%o\t%ld\n", call, fd,
                                     paths.first.text, paths.second.text, flags, mode, result);
    if (length > 0)
        RealWrite(plan.trace, line, static_cast<size_t>(std::min<int>(length, sizeof line - 1)));
    errno = saved;
}

// The descriptor field of a call relative to a folder.
int FolderField(int folder)
{
    return folder == AT_FDCWD ? -1 : folder;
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

// O_TMPFILE holds O_DIRECTORY's bit, so it is told by all of its bits.
mode_t ModeArgument(int flags, va_list& arguments)
{
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return creates ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int OpenAt(const char* name, int folder, const char* path, int flags, mode_t mode)
{
    const Paths paths = Paths::At(folder, path);
    int fd = -1;
    if (!ShouldFail("open"))
    {
        static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
        fd = real(folder, path, flags, mode);
    }
    Trace(name, fd, paths, flags, mode, fd);
    return fd;
}

template <typename Status>
int StatAt(const char* symbol, int folder, const char* path, Status* status, int flags)
{
    const Paths paths = Paths::At(folder, path);
    int result = -1;
    if (!ShouldFail("stat"))
    {
        static const auto real = Next<int (*)(int, const char*, Status*, int)>(symbol);
        result = real(folder, path, status, flags);
    }
    Trace("stat", FolderField(folder), paths, flags, 0, result);
    return result;
}

off64_t Seek(int fd, off64_t offset, int whence)
{
    static const auto real = Next<off64_t (*)(int, off64_t, int)>("lseek64");
    const Paths paths = Paths::Of(fd);
    const off64_t result = ShouldFail("lseek") ? -1 : real(fd, offset, whence);
    Trace("lseek", fd, paths, whence, 0, result);
    return result;
}

int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const Paths paths = Paths::At(fromFolder, from, toFolder, to);
    const int result = ShouldFail("rename") ? -1 : real(fromFolder, from, toFolder, to, flags);
    Trace("rename", FolderField(fromFolder), paths, static_cast<int>(flags), 0, result);
    return result;
}

int UnlinkAt(int folder, const char* path, int flags)
{
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    const Paths paths = Paths::At(folder, path);
    const int result = ShouldFail("unlink") ? -1 : real(folder, path, flags);
    Trace("unlink", FolderField(folder), paths, flags, 0, result);
    return result;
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

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenAt("open", folder, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenAt("open", folder, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenAt("open", AT_FDCWD, path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenAt("open", AT_FDCWD, path, flags, mode);
}

int fstatat64(int folder, const char* path, struct stat64* status, int flags)
{
    return StatAt("fstatat64", folder, path, status, flags);
}

int fstatat(int folder, const char* path, struct stat* status, int flags)
{
    return StatAt("fstatat", folder, path, status, flags);
}

ssize_t readlinkat(int folder, const char* path, char* buffer, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
    const Paths paths = Paths::At(folder, path);
    const ssize_t result = ShouldFail("readlink") ? -1 : real(folder, path, buffer, size);
    Trace("readlink", FolderField(folder), paths, 0, 0, result);
    return result;
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    const Paths paths = Paths::Of(fd);
    ssize_t result = -1;
    if (plan.armed && Planned("shortwrite"))
    {
        if (++plan.seen == plan.which && size > static_cast<size_t>(plan.error))
        {
            plan.injected = true;
            size = static_cast<size_t>(plan.error);
        }
        result = RealWrite(fd, buffer, size);
    }
    else if (!ShouldFail("write"))
        result = RealWrite(fd, buffer, size);
    Trace("write", fd, paths, 0, 0, result);
    return result;
}

ssize_t read(int fd, void* buffer, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
    const Paths paths = Paths::Of(fd);
    const ssize_t result = ShouldFail("read") ? -1 : real(fd, buffer, size);
    Trace("read", fd, paths, 0, 0, result);
    return result;
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    const Paths paths = Paths::Of(fd);
    const ssize_t result = ShouldFail("pread") ? -1 : real(fd, buffer, size, offset);
    Trace("pread", fd, paths, 0, 0, result);
    return result;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    return pread64(fd, buffer, size, offset);
}

off64_t lseek64(int fd, off64_t offset, int whence)
{
    return Seek(fd, offset, whence);
}

off_t lseek(int fd, off_t offset, int whence)
{
    return Seek(fd, offset, whence);
}

int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    const Paths paths = Paths::Of(fd);
    const int result = ShouldFail("fsync") ? -1 : real(fd);
    Trace("fsync", fd, paths, 0, 0, result);
    return result;
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    const Paths paths = Paths::Of(fd);
    const int result = ShouldFail("ftruncate") ? -1 : real(fd, length);
    Trace("ftruncate", fd, paths, 0, 0, result);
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
    const Paths paths = Paths::Of(fd);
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
    Trace("close", fd, paths, 0, 0, result);
    return result;
}

int rename(const char* from, const char* to)
{
    return RenameAt(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    return RenameAt(fromFolder, from, toFolder, to, 0);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    return RenameAt(fromFolder, from, toFolder, to, flags);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const Paths paths = Paths::At(fromFolder, from, toFolder, to);
    const int result = ShouldFail("link") ? -1 : real(fromFolder, from, toFolder, to, flags);
    Trace("link", FolderField(fromFolder), paths, flags, 0, result);
    return result;
}

int unlink(const char* path)
{
    return UnlinkAt(AT_FDCWD, path, 0);
}

int unlinkat(int folder, const char* path, int flags)
{
    return UnlinkAt(folder, path, flags);
}

int mkdirat(int folder, const char* path, mode_t mode)
{
    static const auto real = Next<int (*)(int, const char*, mode_t)>("mkdirat");
    const Paths paths = Paths::At(folder, path);
    const int result = ShouldFail("mkdir") ? -1 : real(folder, path, mode);
    Trace("mkdir", FolderField(folder), paths, 0, mode, result);
    return result;
}

int fchmod(int fd, mode_t mode)
{
    static const auto real = Next<int (*)(int, mode_t)>("fchmod");
    const Paths paths = Paths::Of(fd);
    const int result = ShouldFail("fchmod") ? -1 : real(fd, mode);
    Trace("fchmod", fd, paths, 0, mode, result);
    return result;
}

int fchown(int fd, uid_t user, gid_t group)
{
    static const auto real = Next<int (*)(int, uid_t, gid_t)>("fchown");
    const Paths paths = Paths::Of(fd);
    const int result = ShouldFail("fchown") ? -1 : real(fd, user, group);
    Trace("fchown", fd, paths, 0, 0, result);
    return result;
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    static const auto real = Next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    const Paths paths = Paths::Named(fd, name);
    const int result = ShouldFail("fsetxattr") ? -1 : real(fd, name, value, size, flags);
    Trace("fsetxattr", fd, paths, flags, 0, result);
    return result;
}

int fremovexattr(int fd, const char* name)
{
    static const auto real = Next<int (*)(int, const char*)>("fremovexattr");
    const Paths paths = Paths::Named(fd, name);
    const int result = ShouldFail("fremovexattr") ? -1 : real(fd, name);
    Trace("fremovexattr", fd, paths, 0, 0, result);
    return result;
}

} // extern "C"
