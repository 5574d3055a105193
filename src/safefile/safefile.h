#pragma once

#include <string>

// Replacing a file's contents so that no failure and no crash loses it, and
// so that the file stays what it was. Used for drawings and for pictures; no
// toolkit involved.
namespace safefile
{

// Writes `bytes` to the file at `path`, or, through symbolic links, to the
// file that they lead to, the links staying links. A link that the kernel's
// own rule against planted links refuses (in a sticky, world-writable folder,
// owned by neither the user nor the folder's owner) is refused here too,
// whatever the machine's setting.
//
// A missing file is created with the mode that the umask (or the folder's
// default ACL) gives to 0666. Replacing a file keeps what the file is:
// owner, group, mode (setuid and setgid bits too), extended attributes and
// ACLs, and its other hard-linked names. The new bytes are first written to a
// temporary file of the same folder, which only its owner may read until it
// is complete and given the old file's attributes; it is flushed to disk and
// renamed over the old file, and the folder flushed in turn. When that cannot
// keep everything (other hard links, an owner or group that only root could
// give, a folder the user may not write, an attribute that cannot be copied),
// the file is rewritten in place instead: its old bytes are first flushed to
// a backup beside it, "NAME~", where the folder allows it, and written back
// if anything fails; the backup is removed once the new bytes are on disk.
//
// A file that the user may not write, or that is not a regular file, is
// refused before anything changes. Returns false on any failure, and then the
// old file is as it was and no temporary file is left. The umask is never
// read or changed.
bool Replace(const std::string& path, const std::string& bytes);

// Writes all of `bytes` to an open file (a pipe or a terminal too), going on
// after partial writes and interruptions; false on an error.
bool WriteAll(int fd, const std::string& bytes);

} // namespace safefile
