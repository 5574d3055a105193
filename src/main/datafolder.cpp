/*
 * Builds an ordered list of candidate folders afresh on each call; both lookups walk it and stop
 * at the first hit, so an earlier folder hides a later one.
 */
#include "main/datafolder.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/stdpaths.h>

#ifndef KAVORU_DATA_FROM_BIN
#define KAVORU_DATA_FROM_BIN "../share/kavoru"
#endif

std::vector<wxString> DataFolders()
{
    std::vector<wxString> folders{wxFileName::GetCwd()};
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    const wxString beside = executable.GetPath();
    // Without an executable path, only the working directory is searched.
    if (!beside.empty())
    {
        folders.push_back(beside);
        // With the default value, a program in /usr/bin gives /usr/bin/../share/kavoru, which
        // Normalize turns into /usr/share/kavoru.
        wxFileName installed = wxFileName::DirName(beside + wxFILE_SEP_PATH + KAVORU_DATA_FROM_BIN);
        installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        folders.push_back(installed.GetPath());
    }
    return folders;
}

wxString FindDataFile(const wxString& name)
{
    for (const wxString& folder : DataFolders())
    {
        const wxFileName path(folder, name);
        if (path.FileExists())
            return path.GetFullPath();
    }
    return name;
}

bool LoadHelpBook(wxHtmlHelpController& help)
{
    for (const wxString& folder : DataFolders())
    {
        // The controller tries each form of the book (.zip, .htb, .hhp, .chm).
        if (help.Initialize(wxFileName(folder, "HELP").GetFullPath()))
            return true;
    }
    return false;
}
