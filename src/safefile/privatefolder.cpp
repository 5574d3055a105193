#include "safefile/privatefolder.h"

#include "safefile/lastproblem.h"
#include "safefile/pathwalk.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile
{

using namespace detail;

namespace
{

// Walks to the folder `path` with the rules of every walk, making each
// folder that is missing, readable by the user alone, on the way.
Result WalkMakingFolders(const std::string& path, Place& place)
{
    std::string prefix;
    for (const std::string& part : Components(path))
    {
        prefix += '/' + part;
        if (const Result problem = Resolve(prefix, place); !problem)
            return problem;
        if (::mkdirat(place.folder.Get(), place.name.c_str(), 0700) != 0 && errno != EEXIST)
            return LastProblem(true);
    }
    return Resolve(path, place);
}

// The user's alone: theirs, and shut to the group and to others.
bool IsPrivate(const struct stat& status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

} // namespace

std::string StateFolderPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/kavoru";
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/kavoru";
    return "";
}

Result OpenPrivateFolder(const std::string& path, bool make, UniqueFd& folder)
{
    if (path.empty() || path.front() != '/')
        return Problem::FolderMissing;
    Place place;
    const Result walked = make ? WalkMakingFolders(path, place) : Resolve(path, place);
    if (walked == Problem::PlantedLink)
        return Problem::StateFolderNotPrivate;
    if (!walked)
        return walked;
    // Another user's folder is known by its owner even where the user may
    // not open it.
    struct stat status{};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Result(Problem::FolderMissing) : LastProblem(true);
    if (!S_ISDIR(status.st_mode))
        return Problem::NotAFolder;
    if (!IsPrivate(status))
        return Problem::StateFolderNotPrivate;
    // What was checked by its name is checked again on the folder opened,
    // which is the one every later step works in.
    UniqueFd opened(::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.IsOpen())
        return errno == ENOTDIR || errno == ELOOP || errno == ENOENT ? Result(Problem::Changed) : LastProblem(true);
    if (::fstat(opened.Get(), &status) != 0)
        return LastProblem(true);
    if (!IsPrivate(status))
        return Problem::StateFolderNotPrivate;
    folder = std::move(opened);
    return Problem::NoProblem;
}

} // namespace safefile
