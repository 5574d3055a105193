#include "safefile/oldfile.h"

#include <cerrno>

#include <fcntl.h>

namespace safefile::detail
{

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

} // namespace safefile::detail
