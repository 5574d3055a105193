#pragma once

// Readable failure messages for the toolkit's value types.

#include <ostream>

#include <wx/colour.h>
#include <wx/string.h>

inline void PrintTo(const wxColour& colour, std::ostream* out)
{
    if (!colour.IsOk())
    {
        *out << "(no colour)";
        return;
    }
    *out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
         << ")";
}

inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}
