/*
 * Creates temporary files, moves them to their final names, and clears away those left behind. A
 * TempFile takes a name from UniqueName, holds a lock, and unlinks that name on destruction unless
 * a rename succeeded first. RemoveStaleTemporaries finds abandoned ones by that name's shape,
 * their age and the lack of a lock. The folder descriptor must stay open as long as the TempFile,
 * whose destructor still uses it.
 */
#include "safefile/tempfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile::detail
{

void SyncFolder(int folder)
{
    // Opened afresh for reading, since fsync refuses an O_PATH descriptor. A failure is not
    // reported.
    const UniqueFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

std::string UniqueName()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          (++counter * 0x9E3779B97F4A7C15u);
    std::string name = ".kavoru-";
    // Ten base-36 digits, lowest first: a value of 37 gives "1100000000". Higher digits are
    // dropped, so names can repeat and creation needs O_EXCL.
    for (int i = 0; i < 10; ++i, value /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return name;
}

bool RenameNoReplace(int folder, const std::string& from, int toFolder, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only a file system or kernel without RENAME_NOREPLACE goes on to the other ways.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // linkat also fails on a taken name, so it too replaces nothing.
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
        // ReplaceByRename reads errno, and tries again only on EEXIST.
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::renameat(folder, from.c_str(), toFolder, to.c_str()) == 0;
}

namespace
{

// Whether a name is one that UniqueName gives.
bool IsTemporaryName(const std::string& name)
{
    // Must match UniqueName: 8 characters of prefix and 10 digits, 18 in all.
    const std::string prefix = ".kavoru-";
    return name.size() == prefix.size() + 10 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}


// A temporary file of this user that no Kavoru has touched for a minute: a
// Kavoru that has just made one may not hold its lock yet.
bool LooksStale(const struct stat& status)
{
    constexpr std::time_t kQuiet = 60;
    // A file last modified at second 1000 is stale from 1061 on.
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1 &&
           status.st_mtime + kQuiet < std::time(nullptr);
}

} // namespace

std::vector<std::string> NamesIn(int folder)
{
    std::vector<std::string> names;
    // A descriptor of its own, because closedir closes it and a duplicate would share the caller's
    // reading position.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    // unique_ptr skips its deleter on null, so a failed fdopendir leaves fd to be closed by hand.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    if (!listing)
    {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing.get()))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

void RemoveStaleTemporaries(int folder)
{
    for (const std::string& name : NamesIn(folder))
    {
        struct stat status{};
        if (!IsTemporaryName(name))
            continue;
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !LooksStale(status))
            continue;
        // A file whose mode lets its owner write but not read is opened to
        // write; opening changes nothing.
        const int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | flags));
        if (!fd.IsOpen())
            fd = UniqueFd(::openat(folder, name.c_str(), O_WRONLY | flags));
        struct stat opened{};
        // The name may lead to another file since the look, hence the comparison. The lock is
        // refused while a live TempFile holds its own.
        if (fd.IsOpen() && ::fstat(fd.Get(), &opened) == 0 && FileId::Of(opened) == FileId::Of(status) &&
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, name.c_str(), 0);
    }
}

TempFile::TempFile(int folder, mode_t mode) : folder_(folder)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = UniqueName();
        fd_ = UniqueFd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd_.IsOpen())
        {
            name_ = std::move(name);
            // A flock belongs to the open file, which the duplicate shares, so closing fd_ alone
            // does not release it.
            lock_ = UniqueFd(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
            if (lock_.IsOpen())
                ::flock(lock_.Get(), LOCK_EX | LOCK_NB);
            return;
        }
        // Only a taken name is worth another try.
        if (errno != EEXIST)
        {
            // A new file refused for want of a right is the folder's refusal;
            // the system's errno is kept.
            problem_ = LastProblem(true);
            if (problem_ == Problem::NoRightToWrite)
                problem_ = {Problem::NoRightInFolder, problem_.GetError()};
            return;
        }
    }
    problem_ = Problem::Other;
}

TempFile::~TempFile()
{
    if (!name_.empty())
        ::unlinkat(folder_, name_.c_str(), 0);
}

bool TempFile::RenameTo(const std::string& target)
{
    if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0)
        return false;
    // An empty name tells the destructor that nothing is left to unlink.
    name_.clear();
    return true;
}

bool TempFile::RenameToNew(int folder, const std::string& target)
{
    if (!RenameNoReplace(folder_, name_, folder, target))
        return false;
    name_.clear();
    return true;
}

} // namespace safefile::detail
