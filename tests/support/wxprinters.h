#pragma once

// Readable failure messages for the toolkit's value types and for whole
// drawings; the GUI tests' common header includes it, so that a failed
// comparison prints values, not bytes.

#include <ostream>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "drawingprinter.h"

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

inline void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}

inline void PrintTo(const wxSize& size, std::ostream* out)
{
    *out << size.x << " x " << size.y;
}
