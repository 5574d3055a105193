#pragma once

#include <string>

#include "safefile/safefile.h"

// The user's own folder for what Kavoru keeps of theirs: the drawings kept
// for the next start and the backups that a file's own folder does not take.
// No toolkit involved.
namespace safefile
{

// $XDG_STATE_HOME/kavoru, or ~/.local/state/kavoru; empty when neither
// variable gives an absolute path.
std::string StateFolderPath();

// Opens the folder at `path`, walked as any path is (Replace's walk: a link
// that another user planted in a shared folder is not followed), into
// `folder`, open for reading, so that it can be listed and flushed and every
// later step works in it whatever its path leads to meanwhile. With `make`,
// the folders missing on the way are made, readable by the user alone;
// without it a missing folder is Problem::FolderMissing. A folder that is not
// the user's alone, that is another user's, that the group or others may
// enter or read, or that is reached only through a link another user
// planted, is refused as Problem::StateFolderNotPrivate: what it holds could
// be read or planted by someone else. `folder` changes only on success.
Result OpenPrivateFolder(const std::string& path, bool make, UniqueFd& folder);

} // namespace safefile
