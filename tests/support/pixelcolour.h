#pragma once

// The colour of one pixel as a test reads it back: from OpenGL, from the X
// server or from a picture file. Renderers round their own ways, so colours
// are compared within a tolerance on each channel.

#include <cstdlib>
#include <ostream>

#include <gtest/gtest.h>

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;

    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Each channel within `tolerance` of the other's.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Near, as an assertion that names both colours when it fails.
inline ::testing::AssertionResult ColourNear(const Rgb& actual, const Rgb& expected, int tolerance = 2)
{
    if (Near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual << " where " << expected << " was expected (within "
                                         << tolerance << " on each channel)";
}
