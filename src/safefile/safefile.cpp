// How a file is replaced. The path is first resolved into a descriptor of the
// folder that holds the file, refusing the links that another user may have
// planted in a shared folder; everything after works relative to that
// descriptor, so that a folder swapped meanwhile cannot move the write. The
// normal way is crash-safe: the bytes go to a temporary file in the same
// folder, created readable by its owner alone, which is then given the old
// file's owner, group, extended attributes (ACLs among them) and mode,
// flushed to disk, and renamed over the old one, so that a crash leaves
// either the old file or the new one. That is done only when the old file has
// a single name and every one of its attributes could be given to the new
// file. Otherwise the old file is rewritten in place, after its bytes are
// flushed to a backup.

#include "safefile/safefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace safefile
{
namespace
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

Problem LastProblem(bool writing)
{
    return ProblemOf(errno, writing);
}

// ------------------------------------------------------------ signals held

// The asynchronous signals whose default action ends the program. The ones a
// fault raises (SIGSEGV, SIGBUS...) cannot wait, and SIGKILL cannot be held.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};

volatile sig_atomic_t pendingSignals[NSIG];

extern "C" void RecordSignal(int signal)
{
    if (signal > 0 && signal < NSIG)
        pendingSignals[signal] = 1;
}

// Holds back, for the whole process, the signals that would end it while a
// file is replaced, so that no temporary file is left and no file is left
// half written; each one that came is delivered when the replace is over, to
// the action that the program had. Handlers rather than a signal mask: the
// window's program has other threads (the GL driver's, GLib's), which a mask
// would not cover. A file-size limit is ignored meanwhile, so that a write
// past it fails with EFBIG instead of ending the program.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        struct sigaction record{};
        record.sa_handler = RecordSignal;
        record.sa_flags = SA_RESTART;
        sigfillset(&record.sa_mask);
        ForEachSignal([&](int signal) {
            struct sigaction old{};
            if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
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
    ~SignalsHeld()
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
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    template <typename Function>
    static void ForEachSignal(Function function)
    {
        for (const int signal : kEndingSignals)
            function(signal);
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            function(signal);
    }

    std::vector<std::pair<int, struct sigaction>> saved_;
    struct sigaction oldFileSize_{};
    bool fileSizeSaved_ = false;
};

// ------------------------------------------------------------------ folders

// The rules of the kernel against traps that another user can set in a
// shared folder such as /tmp, applied whatever the machine's settings.
struct SharedFolder
{
    struct stat status{};

    // protected_symlinks: sticky and world-writable.
    bool SharedForLinks() const
    {
        return (status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    }
    // protected_regular=2: sticky and writable by others, world or group.
    bool SharedForFiles() const
    {
        return (status.st_mode & S_ISVTX) != 0 && (status.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    }
    // A link there is followed only when the user or the folder's owner made
    // it: the owners are compared, not the groups.
    bool MayFollow(const struct stat& link) const
    {
        return !SharedForLinks() || link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
    }
    // Another user may have planted a file there for the user to write into,
    // or a second name of a private file.
    Problem RefusesFile(const struct stat& file) const
    {
        if (!SharedForFiles())
            return Problem::NoProblem;
        if (file.st_uid != ::geteuid() && file.st_uid != status.st_uid)
            return Problem::OtherUsersFile;
        if (file.st_nlink > 1)
            return Problem::SharedHardLink;
        return Problem::NoProblem;
    }
};

// The folder that holds the file, as a descriptor, and the file's name in it.
struct Place
{
    UniqueFd folder;
    SharedFolder rules;
    std::string name;
};

bool ReadLinkAt(int folder, const std::string& name, std::string& contents)
{
    for (std::size_t size = 256; size <= 65536; size *= 2)
    {
        std::vector<char> buffer(size);
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size())
        {
            contents.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

// The components of a path, without empty ones and ".".
std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

UniqueFd OpenFolder(int at, const char* name)
{
    return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Follows the symbolic link `name` in `folder`, if it is one and the folder's
// rules allow: its components take the place of the name. False with nothing
// to follow; Problem on a link that must not be followed.
Problem FollowLink(Place& place, const std::string& name, const struct stat& status,
                   std::deque<std::string>& remaining, int& links)
{
    constexpr int kMaxLinks = 40; // the kernel's own limit, against loops
    if (++links > kMaxLinks)
        return Problem::TooManyLinks;
    if (!place.rules.MayFollow(status))
        return Problem::PlantedLink;
    std::string target;
    if (!ReadLinkAt(place.folder.Get(), name, target))
        return LastProblem(true);
    if (target.empty())
        return Problem::FolderMissing;
    std::deque<std::string> parts = Components(target);
    remaining.insert(remaining.begin(), parts.begin(), parts.end());
    if (target.front() == '/')
    {
        place.folder = OpenFolder(AT_FDCWD, "/");
        if (!place.folder.IsOpen() || ::fstat(place.folder.Get(), &place.rules.status) != 0)
            return LastProblem(true);
    }
    // A link to "/" or to "." leaves a folder as the last component.
    if (remaining.empty())
        return Problem::IsFolder;
    return Problem::NoProblem;
}

// Walks `path` from the working directory (or the root), one component at a
// time, so that each link met is checked against the rules of the folder
// that holds it. Ends with the folder that holds the file and the file's
// name there, which is not a link (and may not exist).
Problem Resolve(const std::string& path, Place& place)
{
    if (path.empty())
        return Problem::Missing;
    if (path.back() == '/')
        return Problem::IsFolder;
    std::deque<std::string> remaining = Components(path);
    if (remaining.empty() || remaining.back() == "..")
        return Problem::IsFolder;
    place.folder = OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".");
    if (!place.folder.IsOpen() || ::fstat(place.folder.Get(), &place.rules.status) != 0)
        return LastProblem(true);
    int links = 0;
    while (!remaining.empty())
    {
        const std::string name = remaining.front();
        remaining.pop_front();
        struct stat status{};
        const bool exists = ::fstatat(place.folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && (errno != ENOENT || !remaining.empty()))
            return errno == ENOENT ? Problem::FolderMissing : LastProblem(true);
        if (exists && S_ISLNK(status.st_mode))
        {
            const Problem problem = FollowLink(place, name, status, remaining, links);
            if (problem != Problem::NoProblem)
                return problem;
            continue;
        }
        if (remaining.empty())
        {
            if (name == "..")
                return Problem::IsFolder;
            place.name = name;
            return Problem::NoProblem;
        }
        if (!S_ISDIR(status.st_mode))
            return Problem::NotAFolder;
        UniqueFd next = OpenFolder(place.folder.Get(), name.c_str());
        if (!next.IsOpen() || ::fstat(next.Get(), &place.rules.status) != 0)
            return errno == ENOTDIR || errno == ELOOP ? Problem::Changed : LastProblem(true);
        place.folder = std::move(next);
    }
    return Problem::IsFolder;
}

// Makes a rename or a removal itself durable. The folder is opened through
// the descriptor that the save works in; some file systems cannot sync a
// folder, and a folder may be searchable without being readable: by then the
// files are in place, so this is done on a best-effort basis.
void SyncFolder(int folder)
{
    const UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

// A name that no file in the folder is likely to have; O_EXCL makes sure. Its
// length is fixed, so that it fits wherever the target's name does.
std::string UniqueName()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          (++counter * 0x9E3779B97F4A7C15u);
    std::string name = ".kavoru-";
    for (int i = 0; i < 10; ++i, value /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return name;
}

// Renames without ever replacing a file that is there. Where the file system
// lacks the flag, a hard link does the same, and failing that a look first.
bool RenameNoReplace(int folder, const std::string& from, int toFolder, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(folder, from.c_str(), toFolder, to.c_str(), 0) == 0)
    {
        ::unlinkat(folder, from.c_str(), 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    struct stat status{};
    if (::fstatat(toFolder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::renameat(folder, from.c_str(), toFolder, to.c_str()) == 0;
}

// A new file that is removed unless it has taken another's place.
class TempFile
{
public:
    // `mode` goes through the umask and the folder's default ACL, as for any
    // new file: the kernel applies them, so the umask is never read or set.
    TempFile(int folder, mode_t mode) : folder_(folder)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::string name = UniqueName();
            fd_ = UniqueFd(
                ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd_.IsOpen())
            {
                name_ = std::move(name);
                return;
            }
            if (errno != EEXIST)
            {
                problem_ = LastProblem(true);
                if (problem_ == Problem::NoRightToWrite)
                    problem_ = Problem::NoRightInFolder;
                return;
            }
        }
        problem_ = Problem::Other;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!name_.empty())
            ::unlinkat(folder_, name_.c_str(), 0);
    }

    bool IsOpen() const { return fd_.IsOpen(); }
    Problem GetProblem() const { return problem_; }
    int Fd() const { return fd_.Get(); }
    bool Close() { return fd_.Close(); }

    bool RenameTo(const std::string& target)
    {
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0)
            return false;
        name_.clear();
        return true;
    }

    // The same, but never over an existing file: EEXIST then.
    bool RenameToNew(int folder, const std::string& target)
    {
        if (!RenameNoReplace(folder_, name_, folder, target))
            return false;
        name_.clear();
        return true;
    }

private:
    int folder_;
    UniqueFd fd_;
    std::string name_;
    Problem problem_ = Problem::NoProblem;
};

// ---------------------------------------------------------------- the old file

// The file being replaced, opened without being changed.
struct Original
{
    UniqueFd fd;
    bool readable = false;
    struct stat status{};
};

enum class Opening
{
    Opened,
    Missing, // no file at the name: a new one is made
    Refused,
};

// The file's type, and whether it may be touched at all, is checked on a
// descriptor that opens nothing (a device would act on being opened); only a
// regular file is then opened, for writing, which is the test of whether the
// user may write it, made before anything changes. Reading is asked too, for
// the copy that rewriting in place keeps.
Opening OpenOriginal(const Place& place, const FileId* notThis, Original& original, Problem& problem)
{
    const UniqueFd probe(::openat(place.folder.Get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status{};
    if (!probe.IsOpen() && errno == ENOENT)
        return Opening::Missing;
    if (!probe.IsOpen() || ::fstat(probe.Get(), &status) != 0)
    {
        problem = LastProblem(true);
        return Opening::Refused;
    }
    if (S_ISLNK(status.st_mode))
        problem = Problem::Changed; // a link put there since the path was resolved
    else if (S_ISDIR(status.st_mode))
        problem = Problem::IsFolder;
    else if (!S_ISREG(status.st_mode))
        problem = Problem::SpecialFile;
    else if (notThis != nullptr && FileId::Of(status) == *notThis)
        problem = Problem::SameAsSource;
    else
        problem = place.rules.RefusesFile(status);
    if (problem != Problem::NoProblem)
        return Opening::Refused;

    // O_NONBLOCK: should a FIFO take the file's place after all, the open
    // must not wait for a reader; it changes nothing for a regular file.
    const int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    original.fd = UniqueFd(::openat(place.folder.Get(), place.name.c_str(), O_RDWR | flags));
    original.readable = original.fd.IsOpen();
    if (!original.readable && errno == EACCES)
        original.fd = UniqueFd(::openat(place.folder.Get(), place.name.c_str(), O_WRONLY | flags));
    if (!original.fd.IsOpen() || ::fstat(original.fd.Get(), &original.status) != 0)
    {
        problem = errno == ENOENT ? Problem::Changed : LastProblem(true);
        return Opening::Refused;
    }
    if (!(FileId::Of(original.status) == FileId::Of(status)))
    {
        problem = Problem::Changed;
        return Opening::Refused;
    }
    return Opening::Opened;
}

// The names of a file's extended attributes; none where the file system has
// no such thing.
bool ListAttributes(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::vector<char> buffer;
    for (;;)
    {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        buffer.resize(static_cast<std::size_t>(size));
        const ssize_t length = ::flistxattr(fd, buffer.data(), buffer.size());
        if (length < 0 && errno == ERANGE)
            continue; // the list grew in between
        if (length < 0)
            return false;
        for (auto name = buffer.begin(); name < buffer.begin() + length;)
        {
            const auto end = std::find(name, buffer.begin() + length, '\0');
            names.emplace_back(name, end);
            name = end + 1;
        }
        return true;
    }
}

bool GetAttribute(int fd, const std::string& name, std::vector<char>& value)
{
    for (;;)
    {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t length = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (length >= 0)
        {
            value.resize(static_cast<std::size_t>(length));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Gives a file exactly another's extended attributes, ACLs included: a
// folder's default ACL may have given it some of its own, which go. Only the
// attributes that this user can see are copied, as any program that copies a
// file can.
bool CopyAttributes(int from, int to)
{
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!ListAttributes(from, wanted) || !ListAttributes(to, present))
        return false;
    for (const std::string& name : present)
    {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    std::vector<char> value;
    for (const std::string& name : wanted)
    {
        if (!GetAttribute(from, name, value) || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// Gives file `to`, created readable by its owner alone, the owner, group,
// extended attributes and mode of `from`, whose status is `old`; false when
// any of them could not be given. The order keeps the new file, at every
// step, readable by no one whom the old one shuts out: the owner and group
// first, while the mode still lets only the owner in; then the ACL, which
// names exactly who else may read; the mode bits last. Called once the data
// are written, since a write by an ordinary user clears the setuid bit, and
// fchown clears it too, so fchmod comes after it; an ordinary user's fchmod
// drops setgid silently for a group they are not in, which the final check
// catches.
bool GiveAttributes(int from, const struct stat& old, int to)
{
    struct stat result{};
    return ::fchown(to, old.st_uid, old.st_gid) == 0 && CopyAttributes(from, to) &&
           ::fchmod(to, old.st_mode & 07777) == 0 && ::fstat(to, &result) == 0 && result.st_uid == old.st_uid &&
           result.st_gid == old.st_gid && (result.st_mode & 07777) == (old.st_mode & 07777);
}

// Back to readable by its owner alone: mode 0600 first, which masks every
// entry of an ACL that may be there, then no ACL.
bool MakePrivate(int fd)
{
    return ::fchmod(fd, 0600) == 0 &&
           (::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP);
}

// Gives a temporary file, created readable by its owner alone, what a new
// file of the folder gets: the mode that the umask or the folder's default
// ACL gives to 0666, and that ACL. An empty file made for the purpose shows
// it, so the kernel decides and the umask is never read or set.
Problem GiveNewFileAttributes(int folder, int to)
{
    const TempFile model(folder, 0666);
    if (!model.IsOpen())
        return model.GetProblem();
    struct stat status{};
    if (::fstat(model.Fd(), &status) != 0 || !GiveAttributes(model.Fd(), status, to))
        return LastProblem(true);
    return Problem::NoProblem;
}

// A save's outcome, with room for "this way cannot keep the file what it is".
struct Outcome
{
    Problem problem = Problem::NoProblem;
    bool keepInPlace = false;
    bool appeared = false; // a file appeared at a name that was free
};

// Writes the bytes to a temporary file and renames it over the file. Without
// an original, the new file takes what a new file of the folder gets, and is
// put in place only where no file has appeared meanwhile.
Outcome ReplaceByRename(const Place& place, const std::string& bytes, const Original* original)
{
    TempFile temp(place.folder.Get(), 0600);
    if (!temp.IsOpen())
        return original ? Outcome{temp.GetProblem(), true} : Outcome{temp.GetProblem()};
    if (const Result written = WriteAll(temp.Fd(), bytes); !written)
        return {written.GetProblem()};
    if (original && !GiveAttributes(original->fd.Get(), original->status, temp.Fd()))
        return {Problem::NoProblem, true};
    if (!original)
    {
        if (const Problem problem = GiveNewFileAttributes(place.folder.Get(), temp.Fd()); problem != Problem::NoProblem)
            return {problem};
    }
    if (::fsync(temp.Fd()) != 0 || !temp.Close())
        return {LastProblem(true)};
    if (original ? !temp.RenameTo(place.name) : !temp.RenameToNew(place.folder.Get(), place.name))
    {
        if (!original && errno == EEXIST)
            return {Problem::Changed, false, true};
        return {LastProblem(true)};
    }
    SyncFolder(place.folder.Get());
    return {};
}

// ------------------------------------------------------- rewriting in place

// The largest file whose bytes are kept in memory to rewrite it in place.
constexpr off_t kMaxKeptBytes = 64 << 20;

bool ReadAll(int fd, off_t size, std::string& bytes)
{
    if (size > kMaxKeptBytes)
        return false;
    bytes.clear();
    std::vector<char> buffer(65536);
    for (;;)
    {
        const ssize_t length = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(bytes.size()));
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            return false;
        if (length == 0)
            return true;
        bytes.append(buffer.data(), static_cast<std::size_t>(length));
        if (bytes.size() > static_cast<std::size_t>(kMaxKeptBytes))
            return false; // the file grows while it is read
    }
}

// Replaces a file's whole contents with `bytes`, on disk.
Problem Overwrite(int fd, const std::string& bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return LastProblem(true);
    if (const Result written = WriteAll(fd, bytes); !written)
        return written.GetProblem();
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        return LastProblem(true);
    return Problem::NoProblem;
}

// The user's own folder for backups that the file's folder does not take:
// $XDG_STATE_HOME/kavoru, or ~/.local/state/kavoru; made, readable by the
// user alone, where it is missing.
UniqueFd PrivateBackupFolder()
{
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/')
        base = state;
    else if (home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return UniqueFd();
    UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::deque<std::string> parts = Components(base);
    parts.push_back("kavoru");
    for (std::size_t i = 0; i < parts.size() && folder.IsOpen(); ++i)
    {
        if (::mkdirat(folder.Get(), parts[i].c_str(), 0700) != 0 && errno != EEXIST)
            return UniqueFd();
        // The user's own folders: links there are the user's to make. The
        // last one is opened for reading, so that it can be flushed.
        const int how = i + 1 == parts.size() ? O_RDONLY : O_PATH;
        folder = UniqueFd(::openat(folder.Get(), parts[i].c_str(), how | O_DIRECTORY | O_CLOEXEC));
    }
    if (!folder.IsOpen())
        return UniqueFd();
    struct stat status{};
    if (::fstat(folder.Get(), &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        return UniqueFd(); // not private: no backup there
    return folder;
}

// The names that a backup may take, in order: the desktop's own "NAME~",
// then numbered ones as GNU's tools make them, then, for a name too long to
// take a suffix, a short one of Kavoru's own.
std::vector<std::string> BackupNames(const std::string& name)
{
    std::vector<std::string> names = {name + '~'};
    for (int number = 1; number <= 9; ++number)
        names.push_back(name + ".~" + std::to_string(number) + '~');
    names.push_back("kavoru-sauvegarde" + UniqueName().substr(7) + '~');
    return names;
}

// The old bytes of a file rewritten in place, on disk for as long as the file
// may be half written, so that a crash in the middle of the rewrite loses
// nothing. An existing backup, perhaps left by an earlier crash and still to
// be recovered, is never replaced.
class Backup
{
public:
    Backup(const Place& place, const std::string& old, const Original& original)
    {
        problem_ = MakeIn(place.folder.Get(), place.name, old, &original);
        if (problem_ == Problem::NoProblem || !TakesNoNewFile(problem_))
            return;
        UniqueFd own = PrivateBackupFolder();
        if (own.IsOpen() && MakeIn(own.Get(), place.name, old, nullptr) == Problem::NoProblem)
        {
            ownFolder_ = std::move(own);
            folder_ = ownFolder_.Get();
            problem_ = Problem::NoProblem;
        }
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // NoProblem once the old bytes are on disk.
    Problem GetProblem() const { return problem_ == Problem::NoProblem ? Problem::NoProblem : Problem::NoBackup; }

    // The file holds whole bytes again, old or new: the backup goes, and its
    // removal is flushed, so that a power cut cannot bring back a stale
    // backup that would pass for a newer one.
    void Discard()
    {
        if (name_.empty())
            return;
        if (::unlinkat(folder_, name_.c_str(), 0) == 0)
            SyncFolder(folder_);
        name_.clear();
    }

private:
    // The folder beside the file takes no new file: the user may not write
    // it, or its disk is read-only or full. The user's own folder may be on
    // another disk.
    static bool TakesNoNewFile(Problem problem)
    {
        return problem == Problem::NoRightInFolder || problem == Problem::NoRightToWrite ||
               problem == Problem::ReadOnlyFileSystem || problem == Problem::DiskFull ||
               problem == Problem::QuotaExceeded;
    }

    // Writes the backup in `folder`: a temporary file flushed, then renamed to
    // the first free backup name, then the folder flushed. `original` is
    // given where the backup sits beside the file and may take its
    // attributes; elsewhere, and where they cannot all be given, it stays
    // readable by its owner alone.
    Problem MakeIn(int folder, const std::string& name, const std::string& old, const Original* original)
    {
        TempFile temp(folder, 0600);
        if (!temp.IsOpen())
            return temp.GetProblem();
        if (const Result written = WriteAll(temp.Fd(), old); !written)
            return written.GetProblem();
        if (original != nullptr && !GiveAttributes(original->fd.Get(), original->status, temp.Fd()) &&
            !MakePrivate(temp.Fd()))
            return LastProblem(true);
        if (::fsync(temp.Fd()) != 0 || !temp.Close())
            return LastProblem(true);
        Problem problem = Problem::Other;
        for (const std::string& candidate : BackupNames(name))
        {
            if (temp.RenameToNew(folder, candidate))
            {
                SyncFolder(folder);
                folder_ = folder;
                name_ = candidate;
                return Problem::NoProblem;
            }
            if (errno != EEXIST && errno != ENAMETOOLONG)
                return LastProblem(true);
            problem = LastProblem(true);
        }
        return problem;
    }

    UniqueFd ownFolder_;
    int folder_ = -1;
    std::string name_;
    Problem problem_ = Problem::Other;
};

// Rewrites the old file itself, which keeps its inode and so everything about
// it. Nothing changes before its old bytes are on disk in a backup; on
// failure they are written back.
Problem RewriteInPlace(const Place& place, const std::string& bytes, Original& original)
{
    // With no copy to keep, nothing is risked.
    if (!original.readable)
        return Problem::NoRightToRead;
    std::string old;
    if (!ReadAll(original.fd.Get(), original.status.st_size, old))
        return Problem::NoBackup;
    Backup backup(place, old, original);
    if (backup.GetProblem() != Problem::NoProblem)
        return backup.GetProblem();
    if (const Problem problem = Overwrite(original.fd.Get(), bytes); problem != Problem::NoProblem)
    {
        if (Overwrite(original.fd.Get(), old) == Problem::NoProblem)
            backup.Discard();
        return problem;
    }
    if (!original.fd.Close())
    {
        const Problem problem = LastProblem(true);
        // The descriptor is gone even when close() fails.
        const UniqueFd again(::openat(place.folder.Get(), place.name.c_str(),
                                      O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (again.IsOpen() && Overwrite(again.Get(), old) == Problem::NoProblem)
            backup.Discard();
        return problem;
    }
    backup.Discard();
    return Problem::NoProblem;
}

// One attempt at the whole replace; `appeared` when a file took a free name
// meanwhile, and the attempt is to be made again with it as the old file.
Outcome ReplaceOnce(const Place& place, const std::string& bytes, const FileId* notThis)
{
    Original original;
    Problem problem = Problem::NoProblem;
    switch (OpenOriginal(place, notThis, original, problem))
    {
    case Opening::Missing:
        return ReplaceByRename(place, bytes, nullptr);
    case Opening::Refused:
        return {problem};
    case Opening::Opened:
        break;
    }
    if (original.status.st_nlink == 1)
    {
        const Outcome outcome = ReplaceByRename(place, bytes, &original);
        if (!outcome.keepInPlace)
            return outcome;
    }
    return {RewriteInPlace(place, bytes, original)};
}

} // namespace

Problem ProblemOf(int error, bool writing)
{
    switch (error)
    {
    case 0:
        return Problem::NoProblem;
    case ENOENT:
        return writing ? Problem::FolderMissing : Problem::Missing;
    case ENOTDIR:
        return writing ? Problem::NotAFolder : Problem::Missing;
    case EACCES:
    case EPERM:
        return writing ? Problem::NoRightToWrite : Problem::NoRightToRead;
    case EISDIR:
        return Problem::IsFolder;
    case ELOOP:
        return Problem::TooManyLinks;
    case ENAMETOOLONG:
        return Problem::NameTooLong;
    case ENOSPC:
        return Problem::DiskFull;
    case EDQUOT:
        return Problem::QuotaExceeded;
    case EROFS:
        return Problem::ReadOnlyFileSystem;
    case EFBIG:
        return Problem::FileTooLarge;
    case EIO:
        return writing ? Problem::WriteError : Problem::ReadError;
    case ENXIO:
    case ENODEV:
        return Problem::SpecialFile;
    default:
        return Problem::Other;
    }
}

Result WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // A non-blocking pipe or terminal that is full for now.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                return LastProblem(true);
            continue;
        }
        if (written < 0)
            return LastProblem(true);
        if (written == 0)
            return Problem::Other;
        done += static_cast<std::size_t>(written);
    }
    return Problem::NoProblem;
}

Result Replace(const std::string& path, const std::string& bytes, const FileId* notThis)
{
    Place place;
    if (const Problem problem = Resolve(path, place); problem != Problem::NoProblem)
        return problem == Problem::NoRightToWrite ? Problem::NoRightInFolder : problem;
    const SignalsHeld held;
    // A file that appears at a free name between the look and the rename is
    // taken for the old file, once or twice; past that, the save gives up.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const Outcome outcome = ReplaceOnce(place, bytes, notThis);
        if (!outcome.appeared)
            return outcome.problem;
    }
    return Problem::Changed;
}

int OpenForReading(const std::string& path, struct stat& status, Problem& problem)
{
    problem = Problem::NoProblem;
    const UniqueFd probe(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!probe.IsOpen() || ::fstat(probe.Get(), &status) != 0)
    {
        problem = LastProblem(false);
        return -1;
    }
    if (S_ISDIR(status.st_mode))
        problem = Problem::IsFolder;
    else if (!S_ISREG(status.st_mode))
        problem = Problem::SpecialFile;
    if (problem != Problem::NoProblem)
        return -1;
    // The very file probed, opened again for reading; without /proc, by its
    // name, and then it must be the same file.
    const std::string self = "/proc/self/fd/" + std::to_string(probe.Get());
    UniqueFd fd(::open(self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen() && errno == ENOENT)
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened{};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0)
    {
        problem = LastProblem(false);
        return -1;
    }
    if (!(FileId::Of(opened) == FileId::Of(status)))
    {
        problem = Problem::Changed;
        return -1;
    }
    status = opened;
    return fd.Release();
}

} // namespace safefile
