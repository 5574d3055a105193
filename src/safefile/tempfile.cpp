#include "safefile/tempfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile::detail
{

void SyncFolder(int folder)
{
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
    for (int i = 0; i < 10; ++i, value /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    return name;
}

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

TempFile::TempFile(int folder, mode_t mode) : folder_(folder)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = UniqueName();
        fd_ = UniqueFd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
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

TempFile::~TempFile()
{
    if (!name_.empty())
        ::unlinkat(folder_, name_.c_str(), 0);
}

bool TempFile::RenameTo(const std::string& target)
{
    if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0)
        return false;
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
