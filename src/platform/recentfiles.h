#pragma once

#include <string>

// The desktop's list of recently used files, which GTK's file chooser feeds
// with the name it was given.

// A drawing saved under another name than the one the chooser took (an
// extension added): the file written goes on the list, and the name as
// typed leaves it once the chooser has put it there, unless a file bears
// it. Paths are file names, any bytes.
void RecordSavedUnder(const std::string& typed, const std::string& written);
