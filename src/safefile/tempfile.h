#pragma once

// The new files that a replace makes in a folder it holds by descriptor: a
// temporary file under a hidden name, put in place by a rename that may be
// told never to replace anything, and the flush that makes a rename durable.

#include "safefile/lastproblem.h"
#include "safefile/safefile.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace safefile::detail
{

// Makes a rename or a removal itself durable. The folder is opened through
// the descriptor that the save works in; some file systems cannot sync a
// folder, and a folder may be searchable without being readable: by then the
// files are in place, so this is done on a best-effort basis.
void SyncFolder(int folder);

// A name that no file in the folder is likely to have; O_EXCL makes sure. Its
// length is fixed, so that it fits wherever the target's name does.
std::string UniqueName();

// Renames without ever replacing a file that is there. Where the file system
// lacks the flag, a hard link does the same, and failing that a look first.
bool RenameNoReplace(int folder, const std::string& from, int toFolder, const std::string& to);

// The names in a folder (not "." and ".."), none where it cannot be listed.
std::vector<std::string> NamesIn(int folder);

// Removes the temporary files of this user that a Kavoru ended mid-way (a
// crash, a kill, a power cut) left in the folder: those that no running
// Kavoru holds, untouched for a minute. Best effort: a folder that cannot be
// listed is left as it is.
void RemoveStaleTemporaries(int folder);

// A new file that is removed unless it has taken another's place. It is
// locked (flock) for as long as it exists under its temporary name, so that
// another Kavoru saving into the same folder knows it is in use.
class TempFile
{
public:
    // `mode` goes through the umask and the folder's default ACL, as for any
    // new file: the kernel applies them, so the umask is never read or set.
    TempFile(int folder, mode_t mode);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    bool IsOpen() const { return fd_.IsOpen(); }
    Result GetProblem() const { return problem_; }
    int Fd() const { return fd_.Get(); }
    bool Close() { return fd_.Close(); }

    bool RenameTo(const std::string& target);

    // The same, but never over an existing file: EEXIST then.
    bool RenameToNew(int folder, const std::string& target);

private:
    int folder_;
    UniqueFd fd_;
    UniqueFd lock_; // the lock's own descriptor: it outlives Close()
    std::string name_;
    Result problem_ = Problem::NoProblem;
};

} // namespace safefile::detail
