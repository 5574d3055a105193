#include "safefile/leftovers.h"

#include "safefile/backup.h"
#include "safefile/lastproblem.h"
#include "safefile/pathwalk.h"
#include "safefile/privatefolder.h"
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
// running Kavoru holds, made by the user or by the file's own owner (a
// backup takes the owner of the file it keeps, where it can). The mark's
// value is no secret (any user who may look at the file can work it out),
// so that a file of the same name and mark that another member of a team's
// folder wrote is not named: it would have the user copy it over the file.
bool IsLeftBackup(int folder, const std::string& name, const std::string& mark, uid_t fileOwner)
{
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat status{};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (status.st_uid != ::geteuid() && status.st_uid != fileOwner)
        return false;
    std::string value(mark.size() + 1, '\0');
    const ssize_t length = ::fgetxattr(fd.Get(), kBackupMark, value.data(), value.size());
    return length == static_cast<ssize_t>(mark.size()) && value.compare(0, mark.size(), mark) == 0 &&
           ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

void CollectIn(int folder, const std::string& mark, uid_t fileOwner, std::vector<std::string>& found)
{
    const std::string where = PathOf(folder);
    for (const std::string& name : NamesIn(folder))
    {
        if (!name.empty() && name.back() == '~' && IsLeftBackup(folder, name, mark, fileOwner))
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
    CollectIn(place.folder.Get(), mark, status.st_uid, found);
    // The state folder is looked into, never made, and only where it is the
    // user's alone.
    UniqueFd state;
    if (OpenPrivateFolder(StateFolderPath(), false, state))
        CollectIn(state.Get(), mark, status.st_uid, found);
    return found;
}

} // namespace safefile
