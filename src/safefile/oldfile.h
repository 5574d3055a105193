#pragma once

// The file that a replace is about to change, opened without changing it
// once its type and owner have been checked.

#include "safefile/lastproblem.h"
#include "safefile/pathwalk.h"
#include "safefile/safefile.h"

#include <sys/stat.h>

namespace safefile::detail
{

// The file being replaced, opened without being changed.
struct Original
{
    UniqueFd probe; // opens nothing: the file checked, to open it again
    UniqueFd fd;
    bool readable = false;
    struct stat status{};
};

// The file's type, and whether it may be touched at all, is checked on a
// descriptor that opens nothing (a device would act on being opened); only a
// regular file is then opened, through that descriptor and never by its
// name (which another user may have given a FIFO meanwhile), for writing,
// which is the test of whether the user may write it, made before anything
// changes. Reading is asked too, for the copy that rewriting in place keeps.
// Problem::Missing when no file has the name (a new one is then made).
Result OpenOriginal(const Place& place, const FileId* notThis, Original& original);

} // namespace safefile::detail
