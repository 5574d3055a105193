#pragma once

// What a file is besides its bytes, given from one descriptor to another:
// owner, group, extended attributes (ACLs among them) and mode.

#include "safefile/safefile.h"

#include <sys/stat.h>

namespace safefile::detail
{

// Gives file `to`, created readable by its owner alone, the owner, group,
// extended attributes and mode of `from`, whose status is `old`; false when
// any of them could not be given. The order keeps the new file, at every
// step, readable by no one whom the old one shuts out: the owner and group
// first, while the mode still lets only the owner in; then the ACL, which
// names exactly who else may read; the mode bits last. Called once the data
// are written, since a write by an ordinary user clears the setuid bit, and
// fchown clears it too, so fchmod comes after it; an ordinary user's fchmod
// drops setgid silently for a group they are not in, which the final check
// catches.
bool GiveAttributes(int from, const struct stat& old, int to);

// Back to readable by its owner alone: mode 0600 first, which masks every
// entry of an ACL that may be there, then no ACL.
bool MakePrivate(int fd);

// Gives a temporary file, created readable by its owner alone, what a new
// file of the folder gets: the mode that the umask or the folder's default
// ACL gives to 0666, and that ACL. An empty file made for the purpose shows
// it, so the kernel decides and the umask is never read or set.
Result GiveNewFileAttributes(int folder, int to);

} // namespace safefile::detail
