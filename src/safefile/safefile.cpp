// How a file is replaced. The normal way is crash-safe: the bytes go to a
// temporary file in the same folder, created readable by its owner alone,
// which is then given the old file's owner, group, mode and extended
// attributes (ACLs among them), flushed to disk, and renamed over the old
// one, so that a crash leaves either the old file or the new one. That is done
// only when the old file has a single name and every one of its attributes
// could be given to the new file. Otherwise the old file is rewritten in
// place, after its bytes are flushed to a backup beside it.

#include "safefile/safefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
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

    // close() can report a deferred write error, so its result counts where
    // something was written.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// A name that no file in the folder is likely to have; O_EXCL makes sure. Its
// length is fixed, so that it fits wherever the target's name does.
std::string UniqueName(const std::string& folder)
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          (++counter * 0x9E3779B97F4A7C15u);
    std::string name = folder + "/.kavoru-";
    for (int i = 0; i < 10; ++i, value /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return name;
}

// A new file that is removed unless it has taken another's place.
class TempFile
{
public:
    // `mode` goes through the umask and the folder's default ACL, as for any
    // new file: the kernel applies them, so the umask is never read or set.
    TempFile(const std::string& folder, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::string name = UniqueName(folder);
            fd_ = UniqueFd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd_.IsOpen())
            {
                path_ = std::move(name);
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    bool IsOpen() const { return fd_.IsOpen(); }
    int Fd() const { return fd_.Get(); }
    bool Close() { return fd_.Close(); }

    bool RenameTo(const std::string& target)
    {
        if (std::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        path_.clear();
        return true;
    }

    // The same, but never over an existing file.
    bool RenameToNew(const std::string& target)
    {
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        {
            // A file system without the flag: look first.
            struct stat status{};
            if ((errno != EINVAL && errno != ENOSYS) || ::lstat(target.c_str(), &status) == 0 || errno != ENOENT)
                return false;
            return RenameTo(target);
        }
        path_.clear();
        return true;
    }

private:
    UniqueFd fd_;
    std::string path_;
};

std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ReadLink(const std::string& path, std::string& contents)
{
    for (std::size_t size = 256; size <= 65536; size *= 2)
    {
        std::vector<char> buffer(size);
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size())
        {
            contents.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
    }
    return false;
}

// The kernel's protected_symlinks rule: in a sticky, world-writable folder
// (/tmp), a link is followed only by its owner or when the folder's owner
// made it, so that another user cannot plant a name that leads elsewhere.
bool MayFollow(const std::string& link, const struct stat& linkStatus)
{
    struct stat folder{};
    if (::stat(ParentFolder(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

// Follows symbolic links from `path` to the file that they lead to, which may
// not exist yet. Only the last component matters: rename() replaces a link
// itself, not what it points to.
bool ResolveLinks(const std::string& path, std::string& target)
{
    constexpr int kMaxLinks = 40; // as the kernel's own limit, to stop loops
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links)
    {
        struct stat status{};
        if (::lstat(current.c_str(), &status) != 0)
        {
            target = current;
            return errno == ENOENT;
        }
        if (!S_ISLNK(status.st_mode))
        {
            target = current;
            return true;
        }
        std::string link;
        if (!MayFollow(current, status) || !ReadLink(current, link) || link.empty())
            return false;
        current = link.front() == '/' ? link : ParentFolder(current) + '/' + link;
    }
    return false;
}

// Makes a rename or a removal itself durable. Some file systems cannot sync a
// folder; the new file is in place by then, so this is done on a best-effort
// basis.
void SyncFolder(const std::string& folder)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

// ---------------------------------------------------------------- the old file

// The file being replaced, opened without being changed.
struct Original
{
    UniqueFd fd;
    bool readable = false;
    struct stat status{};
};

enum class OpenResult
{
    Opened,
    Missing, // no file at the path: a new one is made
    Refused, // the user may not write it, or it is not a regular file
};

// Opening the file for writing is the test of whether the user may write it,
// made before anything changes. Reading is asked too, for the copy that
// rewriting in place keeps; a file that may be written but not read is still
// opened.
OpenResult OpenOriginal(const std::string& target, Original& original)
{
    // O_NONBLOCK: a FIFO put in the file's place must not block the open; it
    // changes nothing for a regular file.
    const int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    original.fd = UniqueFd(::open(target.c_str(), O_RDWR | flags));
    original.readable = original.fd.IsOpen();
    if (!original.readable && errno == EACCES)
        original.fd = UniqueFd(::open(target.c_str(), O_WRONLY | flags));
    if (!original.fd.IsOpen())
        return errno == ENOENT ? OpenResult::Missing : OpenResult::Refused;
    if (::fstat(original.fd.Get(), &original.status) != 0 || !S_ISREG(original.status.st_mode))
        return OpenResult::Refused;
    return OpenResult::Opened;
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

// Gives file `to` the owner, group, mode and extended attributes of `from`,
// whose status is `old`; false when any of them could not be given. Called
// once the data are written, since a write by an ordinary user clears the
// setuid bit.
bool GiveAttributes(int from, const struct stat& old, int to)
{
    // fchown clears the setuid and setgid bits, so fchmod comes after it; an
    // ordinary user's fchmod drops setgid silently for a group they are not in,
    // which the final check catches.
    struct stat result{};
    return ::fchown(to, old.st_uid, old.st_gid) == 0 && ::fchmod(to, old.st_mode & 07777) == 0 &&
           CopyAttributes(from, to) && ::fstat(to, &result) == 0 && result.st_uid == old.st_uid &&
           result.st_gid == old.st_gid && (result.st_mode & 07777) == (old.st_mode & 07777);
}

// Gives a temporary file, created readable by its owner alone, what a new
// file of the folder gets: the mode that the umask or the folder's default
// ACL gives to 0666, and that ACL. An empty file made for the purpose shows
// it, so the kernel decides and the umask is never read or set.
bool GiveNewFileAttributes(const std::string& folder, int to)
{
    const TempFile model(folder, 0666);
    struct stat status{};
    return model.IsOpen() && ::fstat(model.Fd(), &status) == 0 && GiveAttributes(model.Fd(), status, to);
}

enum class Outcome
{
    Saved,
    Failed,
    KeepInPlace, // the new file could not be given all that the old one is
};

// Writes the bytes to a temporary file and renames it over `target`. Without
// an original, the new file takes what a new file of the folder gets.
Outcome ReplaceByRename(const std::string& target, const std::string& bytes, const Original* original)
{
    const std::string folder = ParentFolder(target);
    TempFile temp(folder, 0600);
    if (!temp.IsOpen())
        return original ? Outcome::KeepInPlace : Outcome::Failed;
    if (!WriteAll(temp.Fd(), bytes))
        return Outcome::Failed;
    if (original && !GiveAttributes(original->fd.Get(), original->status, temp.Fd()))
        return Outcome::KeepInPlace;
    if (!original && !GiveNewFileAttributes(folder, temp.Fd()))
        return Outcome::Failed;
    if (::fsync(temp.Fd()) != 0 || !temp.Close() || !temp.RenameTo(target))
        return Outcome::Failed;
    SyncFolder(folder);
    return Outcome::Saved;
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
bool Overwrite(int fd, const std::string& bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) &&
           ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// The old bytes of a file rewritten in place, on disk beside it as "NAME~"
// (the desktop's own name for a backup) for as long as the file may be half
// written, so that a crash in the middle of the rewrite loses nothing. Made
// only where the folder allows it and no "NAME~" is there already: that one
// may be the backup left by an earlier crash, still to be recovered.
class Backup
{
public:
    Backup(const std::string& target, const std::string& old, const Original& original)
    {
        const std::string folder = ParentFolder(target);
        TempFile temp(folder, 0600);
        if (!temp.IsOpen() || !WriteAll(temp.Fd(), old))
            return;
        // Owned and readable as the file itself where this user may give it
        // the file's owner; otherwise it stays readable by this user alone.
        if (::fchown(temp.Fd(), original.status.st_uid, original.status.st_gid) == 0)
            ::fchmod(temp.Fd(), original.status.st_mode & 0666);
        if (::fsync(temp.Fd()) != 0 || !temp.Close() || !temp.RenameToNew(target + '~'))
            return;
        SyncFolder(folder);
        path_ = target + '~';
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // The file holds whole bytes again, old or new: the backup goes.
    void Discard()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
    }

private:
    std::string path_;
};

// Rewrites the old file itself, which keeps its inode and so everything about
// it. On failure the old bytes are written back.
bool RewriteInPlace(const std::string& target, const std::string& bytes, Original& original)
{
    std::string old;
    if (!original.readable || !ReadAll(original.fd.Get(), original.status.st_size, old))
        return false; // with no copy to restore, nothing is risked
    Backup backup(target, old, original);
    if (!Overwrite(original.fd.Get(), bytes))
    {
        if (Overwrite(original.fd.Get(), old))
            backup.Discard();
        return false;
    }
    if (!original.fd.Close())
    {
        // The descriptor is gone even when close() fails.
        const UniqueFd again(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (again.IsOpen() && Overwrite(again.Get(), old))
            backup.Discard();
        return false;
    }
    backup.Discard();
    return true;
}

} // namespace

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool Replace(const std::string& path, const std::string& bytes)
{
    std::string target;
    if (path.empty() || !ResolveLinks(path, target))
        return false;

    Original original;
    switch (OpenOriginal(target, original))
    {
    case OpenResult::Missing:
        return ReplaceByRename(target, bytes, nullptr) == Outcome::Saved;
    case OpenResult::Refused:
        return false;
    case OpenResult::Opened:
        break;
    }
    if (original.status.st_nlink == 1)
    {
        const Outcome outcome = ReplaceByRename(target, bytes, &original);
        if (outcome != Outcome::KeepInPlace)
            return outcome == Outcome::Saved;
    }
    return RewriteInPlace(target, bytes, original);
}

} // namespace safefile
