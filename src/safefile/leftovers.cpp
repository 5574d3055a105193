#include "safefile/leftovers.h"

#include "safefile/backup.h"
#include "safefile/descriptor.h"
#include "safefile/pathwalk.h"
#include "safefile/tempfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace safefile
{

using namespace detail;

namespace
{

// The path that a descriptor leads to; empty when /proc cannot tell.
std::string PathOf(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(self.c_str(), buffer.data(), buffer.size());
    return length > 0 && static_cast<std::size_t>(length) < buffer.size()
               ? std::string(buffer.data(), static_cast<std::size_t>(length))
               : std::string();
}

// Whether the file `name` of `folder` is a backup marked `mark` that no
// running Kavoru holds.
bool IsLeftBackup(int folder, const std::string& name, const std::string& mark)
{
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat status{};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::string value(mark.size() + 1, '\0');
    const ssize_t length = ::fgetxattr(fd.Get(), kBackupMark, value.data(), value.size());
    return length == static_cast<ssize_t>(mark.size()) && value.compare(0, mark.size(), mark) == 0 &&
           ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

void CollectIn(int folder, const std::string& mark, std::vector<std::string>& found)
{
    const std::string where = PathOf(folder);
    for (const std::string& name : NamesIn(folder))
    {
        if (!name.empty() && name.back() == '~' && IsLeftBackup(folder, name, mark))
            found.push_back(where + '/' + name);
    }
}

} // namespace

std::vector<std::string> LeftBackups(const std::string& path)
{
    std::vector<std::string> found;
    Place place;
    UniqueFd probe;
    struct stat status{};
    if (ResolveForReading(path, place) != Problem::NoProblem ||
        LookAtFile(place, probe, status, false) != Problem::NoProblem)
        return found;
    const std::string mark = BackupMarkOf(FileId::Of(status));
    CollectIn(place.folder.Get(), mark, found);
    // The state folder is looked into, never made.
    Place state;
    const std::string statePath = StateFolderPath();
    if (!statePath.empty() && ResolveForReading(statePath, state) == Problem::NoProblem)
    {
        const UniqueFd folder(
            ::openat(state.folder.Get(), state.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.IsOpen())
            CollectIn(folder.Get(), mark, found);
    }
    return found;
}

} // namespace safefile
