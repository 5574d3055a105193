#pragma once

#include <string>
#include <vector>

// What a save cut short (a crash, a kill, a power cut) leaves for the user to
// know of. No toolkit involved.
namespace safefile
{

// The backups of the file at `path` that a rewrite in place made and could
// not remove, the rewrite being cut short: beside the file, or in the user's
// state folder (where it is the user's alone), marked by Kavoru as holding
// this very file's old bytes, owned by the user or by the file's owner (the
// mark's value is no secret), and held by no running Kavoru. Their absolute paths; none on a file system that
// keeps no extended attributes, or when the file cannot be reached.
std::vector<std::string> LeftBackups(const std::string& path);

} // namespace safefile
