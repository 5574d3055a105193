#pragma once

// The walk from a path to the folder that holds its file, as a descriptor,
// one component at a time, with the kernel's rules against planted links
// applied at each: the counterpart of systemd's chase.

#include "safefile/lastproblem.h"
#include "safefile/safefile.h"

#include <deque>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace safefile::detail
{

// The rules of the kernel against traps that another user can set in a
// shared folder such as /tmp, applied whatever the machine's settings, and
// to a team's shared folder too: a sticky folder that others may write,
// world or group. The kernel's rule against planted links (protected_symlinks)
// covers only world-writable folders, but a member of the group can plant a
// link in a group-writable one just as well.
struct SharedFolder
{
    struct stat status{};

    bool Shared() const
    {
        return (status.st_mode & S_ISVTX) != 0 && (status.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    }
    // A link there is followed only when the user or the folder's owner made
    // it: the owners are compared, not the groups.
    bool MayFollow(const struct stat& link) const
    {
        return !Shared() || link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
    }
    // Another user may have planted a file there for the user to write into,
    // or a second name of a private file.
    Result RefusesFile(const struct stat& file) const
    {
        if (!Shared())
            return Problem::NoProblem;
        if (file.st_uid != ::geteuid() && file.st_uid != status.st_uid)
            return Problem::OtherUsersFile;
        if (file.st_nlink > 1)
            return Problem::SharedHardLink;
        return Problem::NoProblem;
    }
};

// The folder that holds the file, as a descriptor, and the file's name in it.
struct Place
{
    UniqueFd folder;
    SharedFolder rules;
    std::string name;
    // The user's private folder: a new file there stays readable by the user
    // alone, whatever the umask, and a replaced one is made so again.
    bool privateFiles = false;
};

// The components of a path, without empty ones and ".".
std::deque<std::string> Components(const std::string& path);

// Whether a path names a folder by its very words: it ends with "/", "."
// or "..", and no file can be made at it.
bool EndsAtFolder(const std::string& path);

// A folder opened to be walked through, never for its contents.
UniqueFd OpenFolder(int at, const char* name);

// Walks `path` from the working directory (or the root), one component at a
// time, so that each link met is checked against the rules of the folder
// that holds it. Ends with the folder that holds the file and the file's
// name there, which is not a link (and may not exist).
Result Resolve(const std::string& path, Place& place);

// The file `name` of a folder already held open, with no walk at all: the
// folder stays the one held whatever its path leads to meanwhile. A name
// that is not a single component is refused.
Result PlaceIn(int folder, const std::string& name, Place& place);

// The same walk for a file to read: its refusals in a reader's terms.
Result ResolveForReading(const std::string& path, Place& place);

// Looks at the file at the end of the walk through a descriptor that opens
// nothing (a device would act on being opened, a FIFO would wait): Missing
// when there is none, a refusal when it is not a regular file, and a link
// that took the name since the walk counts as the file having changed.
Result LookAtFile(const Place& place, UniqueFd& probe, struct stat& status, bool writing);

// Opens, with `flags`, the very file that `probe` (from LookAtFile) holds,
// never whatever has the name now: through /proc/self/fd, and only where
// that is missing, by the name, which the caller must then check is the
// same file.
UniqueFd Reopen(const Place& place, const UniqueFd& probe, int flags);

} // namespace safefile::detail
