#include "safefile/oldfile.h"

#include <cerrno>

#include <fcntl.h>

namespace safefile::detail
{

Opening OpenOriginal(const Place& place, const FileId* notThis, Original& original, Result& problem)
{
    struct stat status{};
    problem = LookAtFile(place, original.probe, status, true);
    if (problem == Problem::Missing)
    {
        problem = Problem::NoProblem;
        return Opening::Missing;
    }
    if (problem == Problem::NoProblem && notThis != nullptr && FileId::Of(status) == *notThis)
        problem = Problem::SameAsSource;
    if (problem == Problem::NoProblem)
        problem = place.rules.RefusesFile(status);
    if (problem != Problem::NoProblem)
        return Opening::Refused;

    // The file checked is the one opened, whatever has taken its name since.
    original.fd = Reopen(place, original.probe, O_RDWR);
    original.readable = original.fd.IsOpen();
    if (!original.readable && errno == EACCES)
        original.fd = Reopen(place, original.probe, O_WRONLY);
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
