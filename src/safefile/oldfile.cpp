/*
 * Checks a file through a descriptor that opens nothing, then opens that same file for writing and
 * leaves both descriptors and its status in `original`.
 */
#include "safefile/oldfile.h"

#include <cerrno>

#include <fcntl.h>

namespace safefile::detail
{

Result OpenOriginal(const Place& place, const FileId* notThis, Original& original)
{
    struct stat status{};
    Result problem = LookAtFile(place, original.probe, status, true);
    // A Result tests true when it holds no problem, so each check runs only if the one before
    // passed.
    if (problem && notThis != nullptr && FileId::Of(status) == *notThis)
        problem = Problem::SameAsSource;
    if (problem)
        problem = place.rules.RefusesFile(status);
    if (!problem)
        return problem;

    // The file checked is the one opened, whatever has taken its name since.
    original.fd = Reopen(place, original.probe, O_RDWR);
    original.readable = original.fd.IsOpen();
    // Reading alone may be refused: the owner of a file of mode 0200 gets it write-only here, and
    // `readable` stays false.
    if (!original.readable && errno == EACCES)
        original.fd = Reopen(place, original.probe, O_WRONLY);
    if (!original.fd.IsOpen() || ::fstat(original.fd.Get(), &original.status) != 0)
        return errno == ENOENT ? Result(Problem::Changed) : LastProblem(true);
    // Without /proc, Reopen goes by the name, which may lead to another file by now.
    if (!(FileId::Of(original.status) == FileId::Of(status)))
        return Problem::Changed;
    return Problem::NoProblem;
}

} // namespace safefile::detail
