// Saving a drawing over a file while keeping what the file is.
//
// The normal way is crash-safe: the drawing goes to a temporary file in the
// same folder, which is given the old file's owner, group, mode and extended
// attributes (ACLs among them), flushed to disk, and renamed over the old one,
// so that a crash leaves either the old file or the new one. That is done only
// when the old file has a single name and every one of its attributes could be
// given to the new file. Otherwise (other hard links, another owner that only
// root could give, a group the user is not in, a folder the user may not
// write, an attribute that cannot be copied) the old file is rewritten in
// place, with its bytes kept in memory and written back if anything fails.
// This follows GLib's local file replace, except that GLib keeps what it can
// of the extended attributes while this falls back to writing in place.

#include "drawingfile/drawingfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace drawingfile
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

// A name that no file in the folder is likely to have; O_EXCL makes sure.
std::string UniqueName(const std::string& folder)
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          (++counter * 0x9E3779B97F4A7C15u);
    std::string name = folder + "/.kavoru-save-";
    for (int i = 0; i < 10; ++i, value /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return name;
}

// A temporary file that is removed unless it has taken the target's place.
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
        if (!ReadLink(current, link) || link.empty())
            return false;
        current = link.front() == '/' ? link : ParentFolder(current) + '/' + link;
    }
    return false;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder;
// the new file is in place by then, so this is done on a best-effort basis.
void SyncFolder(const std::string& folder)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

// ---------------------------------------------------------------- the old file

// The file being saved over, opened without being changed.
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

// Gives the new file exactly the old one's extended attributes, ACLs
// included: a folder's default ACL may have given the new file some of its
// own, which go. Only the attributes that this user can see are copied, as
// any program that copies a file can.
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

// Gives the new file the old one's owner, group, mode and extended
// attributes; false when any of them could not be given. Called once the data
// are written, since a write by an ordinary user clears the setuid bit.
bool GiveAttributes(const Original& original, int fd)
{
    const struct stat& old = original.status;
    // fchown clears the setuid and setgid bits, so fchmod comes after it; an
    // ordinary user's fchmod drops setgid silently for a group they are not in,
    // which the final check catches.
    struct stat result{};
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 && ::fchmod(fd, old.st_mode & 07777) == 0 &&
           CopyAttributes(original.fd.Get(), fd) && ::fstat(fd, &result) == 0 && result.st_uid == old.st_uid &&
           result.st_gid == old.st_gid && (result.st_mode & 07777) == (old.st_mode & 07777);
}

enum class Outcome
{
    Saved,
    Failed,
    KeepInPlace, // the new file could not be given all that the old one is
};

// Writes the text to a temporary file and renames it over `target`. Without
// an original, the new file takes the mode that the umask gives.
Outcome ReplaceByRename(const std::string& target, const std::string& text, const Original* original)
{
    const std::string folder = ParentFolder(target);
    TempFile temp(folder, original ? 0600 : 0666);
    if (!temp.IsOpen())
        return original ? Outcome::KeepInPlace : Outcome::Failed;
    if (!WriteAll(temp.Fd(), text))
        return Outcome::Failed;
    if (original && !GiveAttributes(*original, temp.Fd()))
        return Outcome::KeepInPlace;
    if (::fsync(temp.Fd()) != 0 || !temp.Close() || !temp.RenameTo(target))
        return Outcome::Failed;
    SyncFolder(folder);
    return Outcome::Saved;
}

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

// Rewrites the old file itself, which keeps its inode and so everything about
// it. On failure the old bytes are written back.
bool RewriteInPlace(const std::string& target, const std::string& text, Original& original)
{
    std::string old;
    if (!original.readable || !ReadAll(original.fd.Get(), original.status.st_size, old))
        return false; // with no copy to restore, nothing is risked
    if (!Overwrite(original.fd.Get(), text))
    {
        Overwrite(original.fd.Get(), old);
        return false;
    }
    if (!original.fd.Close())
    {
        // The descriptor is gone even when close() fails.
        const UniqueFd again(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (again.IsOpen())
            Overwrite(again.Get(), old);
        return false;
    }
    return true;
}

} // namespace

bool Save(const std::string& path, const Drawing& drawing)
{
    std::ostringstream out;
    std::string target;
    if (path.empty() || !Write(out, drawing) || !ResolveLinks(path, target))
        return false;
    const std::string text = out.str();

    Original original;
    switch (OpenOriginal(target, original))
    {
    case OpenResult::Missing:
        return ReplaceByRename(target, text, nullptr) == Outcome::Saved;
    case OpenResult::Refused:
        return false;
    case OpenResult::Opened:
        break;
    }
    if (original.status.st_nlink == 1)
    {
        const Outcome outcome = ReplaceByRename(target, text, &original);
        if (outcome != Outcome::KeepInPlace)
            return outcome == Outcome::Saved;
    }
    return RewriteInPlace(target, text, original);
}

} // namespace drawingfile
