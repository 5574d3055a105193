#pragma once

#include <array>
#include <string>
#include <vector>

// What a drawing is, whatever shows it, keeps its history or stores it: its
// background and its triangles in drawing order. No toolkit involved, and no
// file format: src/drawingfile reads and writes it, the painters show it,
// the history keeps it.
namespace drawing
{

// As many triangles as a drawing holds at most.
constexpr int kMaxTriangles = 10;

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

struct TriangleData
{
    std::string name; // UTF-8, one token: no white space
    std::array<Point, 3> corners{};
    Rgb colour;        // components 0 to 255
    int thickness = 0;
    bool operator==(const TriangleData& other) const
    {
        return name == other.name && corners == other.corners && colour == other.colour &&
               thickness == other.thickness;
    }
};

struct Drawing
{
    Rgb background;                       // components 0 to 255
    std::vector<TriangleData> triangles; // at most kMaxTriangles
    bool operator==(const Drawing& other) const
    {
        return background == other.background && triangles == other.triangles;
    }
    bool operator!=(const Drawing& other) const { return !(*this == other); }
};

} // namespace drawing
