#pragma once

#include <vector>

#include <wx/string.h>

class wxHtmlHelpController;

// The folders that may hold Kavoru's data (the help book "HELP" and the
// toolbar images), in the order they are tried: the program's own data
// first, beside the executable (the build tree), then the installed data
// folder, found relative to the executable so that a moved installation
// keeps working; the working directory last, for a program whose own
// folders hold no help book.
std::vector<wxString> DataFolders();

// The installed data folder, as DataFolders() finds it; empty when the
// executable's path is unknown.
wxString InstalledDataFolder();

// The first of those folders that holds a help book "HELP" in a form that
// the help controller reads, where the rest of the data is then taken from.
// Empty when none does. Only looks: reading the book waits until it is needed.
wxString FindHelpBook();

// Reads the help book of `folder` into the controller; false when it cannot.
bool LoadHelpBook(wxHtmlHelpController& help, const wxString& folder);
