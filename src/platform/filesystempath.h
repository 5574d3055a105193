#pragma once

#include <string>

#include <wx/string.h>

// A path as the toolkit holds it, in the bytes that the file system takes:
// what the file layer, the kept drawings and the recent files are given.
inline std::string FileSystemPath(const wxString& path)
{
    return std::string(path.fn_str());
}
