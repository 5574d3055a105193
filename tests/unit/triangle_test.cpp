// The triangle record: default names, corners, colours and the inside test.

#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "triangle/triangle.h"

// Checks the Triangle record through its public calls: each test builds records, sets or reads
// them and compares the result with values worked out by hand. The tests share the static counter
// Triangle::nb_tri, which lives as long as the process, so those that check it start from its
// current value and one that drives it to its limit puts it back. Names, colours and the inside
// test are checked with tables or chosen edge values, so that a new case is mostly a new row.
TEST(TriangleRecord, NumberingConstructorCountsAndDefaultConstructorDoesNot)
{
    const wxColour red(255, 0, 0);
    // Read rather than assumed to be 0, because numbered triangles built by other tests in the
    // same run also raise the counter.
    const int before = Triangle::nb_tri;
    const Triangle first(3, &red);
    // Built between the two numbered ones on purpose: if it took a number, second would be named
    // before + 3 instead of before + 2.
    const Triangle plain;
    const Triangle second(4, &red);

    EXPECT_EQ(first.GetNom(), wxString::Format("Triangle_%d", before + 1));
    EXPECT_EQ(plain.GetNom(), "Triangle");
    EXPECT_EQ(second.GetNom(), wxString::Format("Triangle_%d", before + 2));
    EXPECT_EQ(Triangle::nb_tri, before + 2);
    EXPECT_EQ(first.GetThickness(), 3);
    EXPECT_EQ(first.GetColor(), red);
}

// A default name in the drawing raises the counter past its number; other
// names, and numbers the counter has passed, change nothing. At the top of
// the range the counter stays, rather than overflowing.
TEST(TriangleRecord, CountNameRaisesTheCounterPastADefaultName)
{
    const wxColour red(255, 0, 0);
    const int start = Triangle::nb_tri;
    // The rows build on each other, so their order matters: counter is the value expected after
    // this row and all those above it. With start = 2, the first row raises the counter to 9 and
    // the second, number 5, must not lower it. The rejected names use start + 9, here 11, which
    // would show as a change if they were accepted.
    const struct
    {
        std::string name;
        int counter;
    } cases[] = {
        {"Triangle_" + std::to_string(start + 7), start + 7},
        {"Triangle_" + std::to_string(start + 3), start + 7},
        {"Triangle_" + std::to_string(start + 9) + "b", start + 7},
        {"triangle_" + std::to_string(start + 9), start + 7},
        {"Triangle_", start + 7},
        {"Triangle_-" + std::to_string(start + 9), start + 7},
        {"Triangle_99999999999", start + 7},
        {"Triangle_2147483647", INT_MAX},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Triangle::CountName(c.name);
        EXPECT_EQ(Triangle::nb_tri, c.counter);
    }
    // The counter is at INT_MAX here, so this triangle gets that number as its name and the
    // counter must not move.
    const Triangle last(1, &red);
    EXPECT_EQ(last.GetNom(), "Triangle_2147483647");
    EXPECT_EQ(Triangle::nb_tri, INT_MAX);
    // Without this, later tests that compute before + 1 would overflow int. The checks above are
    // EXPECT, not ASSERT, so a failure still reaches this line.
    Triangle::nb_tri = start;
}

TEST(TriangleRecord, NumberingConstructorCopiesTheColour)
{
    wxColour colour(10, 20, 30);
    const Triangle triangle(1, &colour);
    // Changed after construction: a record that kept the pointer would now report (1, 2, 3).
    colour.Set(1, 2, 3);
    EXPECT_EQ(triangle.GetColor(), wxColour(10, 20, 30));
}

TEST(TriangleRecord, SetNomTurnsEveryWhiteSpaceIntoAnUnderscore)
{
    const struct
    {
        wxString given;
        wxString stored;
    } cases[] = {
        {"toit rouge", "toit_rouge"},
        {"deux  espaces", "deux__espaces"},
        {"", ""},
        {"tab\tligne\nretour\rvt\vff\f", "tab_ligne_retour_vt_ff_"},
        {wxString::FromUTF8("Étoile dorée"), wxString::FromUTF8("Étoile_dorée")},
    };
    // One record serves all rows, so the empty row also shows that an empty name replaces the
    // previous one.
    Triangle triangle;
    for (const auto& c : cases)
    {
        triangle.SetNom(c.given);
        EXPECT_EQ(triangle.GetNom(), c.stored) << c.given;
        // The same name as UTF-8 bytes. The buffer from utf8_str() is a temporary that ends with
        // this statement, so the record must hold its own copy by the time GetNom is called.
        triangle.SetNom(c.given.utf8_str().data());
        EXPECT_EQ(triangle.GetNom(), c.stored) << "from 8-bit text: " << c.given;
    }
}

TEST(TriangleRecord, CornerNumbersOtherThanOneAndTwoAddressCornerThree)
{
    Triangle triangle;
    triangle.SetPoint(1, 1, 2);
    triangle.SetPoint(2, 3, 4);
    triangle.SetPoint(3, 5, 6);
    EXPECT_EQ(triangle.GetPoint(1), wxPoint(1, 2));
    EXPECT_EQ(triangle.GetPoint(2), wxPoint(3, 4));
    EXPECT_EQ(triangle.GetPoint(0), wxPoint(5, 6));

    // Writes through one out-of-range number are read back through another, below and above the
    // range, to show that they all reach the same corner.
    triangle.SetPoint(0, 7, 8);
    EXPECT_EQ(triangle.GetPoint(3), wxPoint(7, 8));
    triangle.SetPoint(4, 9, 10);
    EXPECT_EQ(triangle.GetPoint(-1), wxPoint(9, 10));
    // Corners 1 and 2 must have survived the out-of-range writes.
    EXPECT_EQ(triangle.GetPoint(1), wxPoint(1, 2));
    EXPECT_EQ(triangle.GetPoint(2), wxPoint(3, 4));
}

TEST(TriangleRecord, ColoursKeepTheirLowEightBits)
{
    Triangle triangle;
    // 256 is one past a byte and gives 0, -1 has all low bits set and gives 255, and 300 - 256
    // leaves 44.
    triangle.SetColor(256, -1, 300);
    EXPECT_EQ(triangle.GetColor(), wxColour(0, 255, 44));
    const wxColour other(1, 2, 3);
    triangle.SetColor(&other);
    EXPECT_EQ(triangle.GetColor(), other);
}

namespace
{
struct InsideCase
{
    wxPoint a, b, c;
    wxPoint point;
    bool inside;
    // Printed with the point when a row fails, since the loop runs all rows in one test.
    const char* what;
};

// With these limits a single coordinate difference reaches 4294967295, too large for a 32-bit int
// even before multiplying.
const int kBig = INT_MAX;
const int kSmall = INT_MIN;

// In the small right triangle the long edge is x + y = 10: (4, 4) sums to 8 and is inside, (6, 4)
// lies on the edge, (6, 6) is beyond it. In the full-range one that edge is x + y = -1, so (-10,
// -10) is inside and (10, 10) is not. Collinear or equal corners enclose no area, so no point
// counts as inside.
const InsideCase kInsideCases[] = {
    {{0, 0}, {10, 0}, {0, 10}, {1, 1}, true, "inside"},
    {{0, 0}, {10, 0}, {0, 10}, {4, 4}, true, "inside near the long edge"},
    {{0, 0}, {0, 10}, {10, 0}, {1, 1}, true, "inside, other turning direction"},
    {{0, 0}, {0, 10}, {10, 0}, {4, 4}, true, "inside, other turning direction"},
    {{0, 0}, {10, 0}, {0, 10}, {5, 0}, false, "on the bottom edge"},
    {{0, 0}, {10, 0}, {0, 10}, {0, 5}, false, "on the left edge"},
    {{0, 0}, {10, 0}, {0, 10}, {6, 4}, false, "on the long edge"},
    {{0, 0}, {0, 10}, {10, 0}, {6, 4}, false, "on the long edge, other direction"},
    {{0, 0}, {10, 0}, {0, 10}, {0, 0}, false, "on a corner"},
    {{0, 0}, {10, 0}, {0, 10}, {10, 0}, false, "on another corner"},
    {{0, 0}, {10, 0}, {0, 10}, {-1, 1}, false, "outside"},
    {{0, 0}, {10, 0}, {0, 10}, {6, 6}, false, "outside beyond the long edge"},
    {{0, 0}, {5, 5}, {10, 10}, {5, 5}, false, "collinear corners"},
    {{0, 0}, {5, 5}, {10, 10}, {3, 4}, false, "collinear corners, off the line"},
    {{0, 0}, {0, 0}, {10, 3}, {5, 1}, false, "two equal corners"},
    // Products of differences overflow 32 bits, and even 64 bits at the extremes.
    {{-1000000, -1000000}, {1000000, -1000000}, {0, 1000000}, {0, 0}, true, "large, inside"},
    {{-1000000, -1000000}, {1000000, -1000000}, {0, 1000000}, {0, -1000001}, false, "large, outside"},
    {{kSmall, kSmall}, {kBig, kSmall}, {kSmall, kBig}, {-10, -10}, true, "full range, inside"},
    {{kSmall, kSmall}, {kBig, kSmall}, {kSmall, kBig}, {10, 10}, false, "full range, outside"},
    {{kSmall, kSmall}, {kBig, kBig}, {0, 0}, {5, 5}, false, "full range, collinear"},
    {{kSmall, kSmall}, {kBig, kSmall}, {kSmall, kBig}, {kSmall, 0}, false, "full range, on an edge"},
};
} // namespace

TEST(TriangleRecord, PointInTriangleIsStrict)
{
    for (const InsideCase& c : kInsideCases)
    {
        Triangle triangle;
        // Corners are set in table order, which keeps the turning direction that some rows are
        // there to vary.
        triangle.SetPoint(1, c.a.x, c.a.y);
        triangle.SetPoint(2, c.b.x, c.b.y);
        triangle.SetPoint(3, c.c.x, c.c.y);
        EXPECT_EQ(triangle.IsPointInTriangle(c.point.x, c.point.y), c.inside)
            << c.what << " (" << c.point.x << ", " << c.point.y << ")";
    }
}
