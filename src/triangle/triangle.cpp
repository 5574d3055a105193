/*
 * Stores one drawing element, with corner reads and writes sharing one lookup, names given to
 * SetNom cleaned on entry and hit tests handed to editing::Inside.
 */
#include "triangle.h"

#include "editing/hit.h"

int Triangle::nb_tri = 0;

Triangle::Triangle() : name("Triangle") {}

// The colour must not be null: it is copied before the body runs.
Triangle::Triangle(int thickness, const wxColour* colour)
    : fill_colour(*colour), outline_width(thickness)
{
    // Counting comes before naming, so a counter at 0 gives "Triangle_1".
    ++nb_tri;
    name = wxString::Format("Triangle_%d", nb_tri);
}

wxPoint& Triangle::Corner(int corner)
{
    if (corner == 1)
        return corners[0];
    if (corner == 2)
        return corners[1];
    return corners[2];
}

void Triangle::SetPoint(int corner, int x, int y)
{
    Corner(corner) = wxPoint(x, y);
}

wxPoint Triangle::GetPoint(int corner) const
{
    // The cast only lets a const method reuse Corner; returning by value keeps callers from
    // changing the corner.
    return const_cast<Triangle*>(this)->Corner(corner);
}

void Triangle::SetNom(const wxString& new_name)
{
    name = new_name;
    // Each character is swapped for one other, so "a  b" becomes "a__b".
    for (auto it = name.begin(); it != name.end(); ++it)
    {
        const wxUniChar c = *it;
        // Any of these would split the name into several tokens on disk.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            *it = '_';
    }
}

void Triangle::SetNom(const char* new_name)
{
    SetNom(wxString::FromUTF8(new_name));
}

void Triangle::SetColor(int red, int green, int blue)
{
    fill_colour.Set(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                    static_cast<unsigned char>(blue));
}

void Triangle::SetColor(const wxColour* colour)
{
    SetColor(colour->Red(), colour->Green(), colour->Blue());
}

bool Triangle::IsPointInTriangle(int x, int y) const
{
    // Built afresh on each call, so a moved corner counts at once.
    const editing::Corners c{{{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y}, {corners[2].x, corners[2].y}}};
    return editing::Inside(c, {x, y});
}
