#pragma once

#include <string>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// One drawing element: three corners in scene coordinates, a name, a fill
// colour and the width of its black outline.
class Triangle
{
public:
    // Counts the records made with the numbering constructor; never reset.
    static int nb_tri;

    // Raises the counter to the number of a default name, so that the next
    // default name differs from it; other names change nothing.
    static void CountName(const std::string& name);

    // A record named "Triangle" that leaves the counter alone (file reader).
    Triangle();
    // A record named "Triangle_<n>" with the next counter value, the given
    // thickness and a copy of the given colour (point entry).
    Triangle(int thickness, const wxColour* colour);

    // Corner 1 and 2 address their corner; any other number addresses corner 3.
    void SetPoint(int corner, int x, int y);
    wxPoint GetPoint(int corner) const;

    // Stores the name with every white-space character turned into "_", so
    // that a name always stays one token of a drawing file.
    void SetNom(const wxString& name);
    void SetNom(const char* name);
    const wxString& GetNom() const { return name; }

    // Each component keeps its low 8 bits: 256 gives 0, -1 gives 255.
    void SetColor(int red, int green, int blue);
    void SetColor(const wxColour* colour);
    const wxColour& GetColor() const { return fill_colour; }

    void SetThickness(int thickness) { outline_width = thickness; }
    int GetThickness() const { return outline_width; }

    // True when (x, y) lies strictly inside: edges, corners and degenerate
    // triangles contain no point.
    bool IsPointInTriangle(int x, int y) const;

private:
    wxPoint& Corner(int corner);

    wxPoint corners[3];
    wxString name;
    wxColour fill_colour{0, 0, 0};
    int outline_width = 0;
};
