#include "platform/datafolder.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/stdpaths.h>

#ifndef KAVORU_DATA_FROM_BIN
#define KAVORU_DATA_FROM_BIN "../share/kavoru"
#endif

namespace
{
wxString ExecutableFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString InstalledFrom(const wxString& beside)
{
    wxFileName installed = wxFileName::DirName(beside + wxFILE_SEP_PATH + KAVORU_DATA_FROM_BIN);
    installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return installed.GetPath();
}
} // namespace

std::vector<wxString> DataFolders()
{
    std::vector<wxString> folders;
    const wxString beside = ExecutableFolder();
    if (!beside.empty())
    {
        folders.push_back(beside);
        folders.push_back(InstalledFrom(beside));
    }
    // A file that the user keeps in the working directory (a picture named
    // new.bmp, a help project of their own) is never taken for Kavoru's.
    folders.push_back(wxFileName::GetCwd());
    return folders;
}

wxString InstalledDataFolder()
{
    const wxString beside = ExecutableFolder();
    return beside.empty() ? wxString() : InstalledFrom(beside);
}

wxString FindHelpBook()
{
    // The forms that the controller tries, in its order.
    static const char* const kForms[] = {
        "zip", "htb", "hhp",
#if wxUSE_LIBMSPACK
        "chm",
#endif
    };
    for (const wxString& folder : DataFolders())
    {
        for (const char* form : kForms)
        {
            if (wxFileName(folder, "HELP", form).FileExists())
                return folder;
        }
    }
    return wxString();
}

bool LoadHelpBook(wxHtmlHelpController& help, const wxString& folder)
{
    return help.Initialize(wxFileName(folder, "HELP").GetFullPath());
}
