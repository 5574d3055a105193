#pragma once

#include <vector>

#include <wx/string.h>

class wxHtmlHelpController;

// Where the help book and the toolbar images are looked for, in this order:
// the working directory, the executable's own folder (the build tree), and
// the installed data folder, found relative to the executable so that a
// moved installation keeps working.
std::vector<wxString> DataFolders();

// The path of the first file with this name in those folders, or the name
// alone (the working directory) when none holds it.
wxString FindDataFile(const wxString& name);

// Loads the help book "HELP" from the first of those folders that holds one
// the controller can read. False when none does.
bool LoadHelpBook(wxHtmlHelpController& help);
