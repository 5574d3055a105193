#pragma once

#include <string>
#include <vector>

#include "safefile/safefile.h"

// The words that tell the user why a file could not be opened or saved, in
// French, for the window's message boxes and kavoru-export's standard error
// alike. Each is one sentence naming the file, then, where there is more to
// say, a second one naming the reason and what the user can do. Paths are
// given and returned as UTF-8 text. No toolkit involved.
namespace filemessages
{

// "Le fichier PATH est introuvable." when there is no such file, "Le fichier
// PATH n'est pas un dessin valide." when it reads but is no drawing; another
// failure gets its own first sentence of the same form.
std::string OpenRefusal(const std::string& path, const safefile::Result& result);

// "Le fichier PATH n'est pas enregistrable." and the reason, with what to do
// instead where the file cannot be saved as it is.
std::string SaveRefusal(const std::string& path, const safefile::Result& result);

// A picture that could not be written to standard output.
std::string StandardOutputRefusal(const safefile::Result& result);

// The second sentence for a picture that the drawing library, Cairo, could
// not make: its status and its own words, for whoever helps the user.
std::string PictureLibraryFailed(int status, const std::string& said);

// Names the backups that a save of the file at `path` cut short left behind
// (safefile::LeftBackups), with what to do about them; empty when there are
// none.
std::string LeftBackupsNotice(const std::string& path, const std::vector<std::string>& backups);

// A file's name as a message shows it: as it is, unless it holds a control
// character (a newline would split the message) or bytes that are not UTF-8;
// such a name is quoted as coreutils quote names on a terminal, with those
// bytes escaped: 'a'$'\n''b.tri'.
std::string ShownName(const std::string& name);

// The second sentence alone, empty when there is nothing to add. For
// safefile::Problem::Other, what the system said (the Result's errno) in
// plain words.
std::string Reason(const safefile::Result& result);

} // namespace filemessages
