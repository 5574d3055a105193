#include "drawingfile/drawingfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drawingprinter.h"
#include "fifowaiter.h"
#include "runner.h"
#include "safefile/safefile.h"
#include "scratchfolder.h"

namespace
{

namespace fs = std::filesystem;
using namespace std::string_literals; // for texts that hold a NUL byte
using drawing::Drawing;
using drawing::TriangleData;
using safefile::Problem;

// ------------------------------------------------------------ sample drawings

Drawing TwoTriangles()
{
    Drawing drawing;
    drawing.background = {50, 50, 200};
    drawing.triangles = {
        {"Triangle_1", {{{-120, 40}, {35, 150}, {60, -75}}}, {255, 0, 0}, 2},
        {"toit_rouge", {{{0, 0}, {100, 0}, {50, 80}}}, {0, 128, 0}, 5},
    };
    return drawing;
}

const std::string kTwoTrianglesText = "2\n"
                                       "50 50 200 \n"
                                       "\n"
                                       "Triangle_1\n"
                                       "-120 40 35 150 60 -75 \n"
                                       "255 0 0 \n"
                                       "2 \n"
                                       "\n"
                                       "toit_rouge\n"
                                       "0 0 100 0 50 80 \n"
                                       "0 128 0 \n"
                                       "5 \n"
                                       "\n";

// `count` copies of one character.
std::string Repeat(const std::string& character, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += character;
    return text;
}

const std::size_t kLongest = drawingfile::kMaxNameLength;

// A full table with extreme values and names of every kind; three names have
// the most characters allowed, in one, two and four bytes each, so that the
// last one crosses a file buffer boundary.
Drawing TenTriangles()
{
    const std::vector<std::string> names = {
        "Triangle_1",  "\xC3\x89toile_dor\xC3\xA9" "e", "\xE4\xB8\x89\xE8\xA7\x92",
        Repeat("\xF0\x9F\x94\xBA", kLongest), "42", "-7", Repeat("\xC3\xA9", kLongest),
        "Tri;angle-1.5", std::string(kLongest, 'n'), "Triangle_1"};
    Drawing drawing;
    drawing.background = {0, 255, 128};
    for (int i = 0; i < drawing::kMaxTriangles; ++i)
    {
        TriangleData t;
        t.name = names[static_cast<std::size_t>(i)];
        t.corners = {{{INT_MIN + i, INT_MAX - i}, {-i, i * 1000}, {0, -1}}};
        t.colour = {i * 25, 255 - i, i % 2 == 0 ? 0 : 255};
        t.thickness = i == 9 ? INT_MIN : i == 8 ? INT_MAX : i - 3;
        drawing.triangles.push_back(t);
    }
    return drawing;
}

// What the reader must leave alone when it refuses a file.
Drawing Prefilled()
{
    Drawing drawing;
    drawing.background = {1, 2, 3};
    drawing.triangles = {
        {"avant_1", {{{1, 1}, {2, 2}, {3, 3}}}, {4, 5, 6}, 7},
        {"avant_2", {{{-1, -1}, {-2, -2}, {-3, -3}}}, {9, 8, 7}, 1},
        {"avant_3", {{{10, 20}, {30, 40}, {50, 60}}}, {70, 80, 90}, 3},
    };
    return drawing;
}

std::string ToText(const Drawing& drawing)
{
    std::ostringstream out;
    EXPECT_TRUE(drawingfile::Write(out, drawing));
    return out.str();
}

bool FromText(const std::string& text, Drawing& drawing)
{
    std::istringstream in(text);
    return drawingfile::Read(in, drawing);
}

// ------------------------------------------------------------ writer

TEST(DrawingWriter, EmptySceneOnDefaultBackground)
{
    Drawing drawing;
    drawing.background = {50, 50, 200};
    EXPECT_EQ(ToText(drawing), "0\n50 50 200 \n\n");
}

TEST(DrawingWriter, TwoTrianglesWithNegativeCoordinates)
{
    EXPECT_EQ(ToText(TwoTriangles()), kTwoTrianglesText);
}

TEST(DrawingWriter, RefusesMoreThanTenTrianglesAndWritesNothing)
{
    Drawing drawing = TenTriangles();
    drawing.triangles.push_back(drawing.triangles.front());
    std::ostringstream out;
    EXPECT_FALSE(drawingfile::Write(out, drawing));
    EXPECT_EQ(out.str(), "");
}

// Accepts `limit` bytes, then refuses every byte; its flush fails on demand.
class FailingBuffer : public std::streambuf
{
public:
    FailingBuffer(std::size_t limit, bool failFlush) : limit_(limit), failFlush_(failFlush) {}
    const std::string& Accepted() const { return accepted_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (accepted_.size() >= limit_)
            return traits_type::eof();
        accepted_ += traits_type::to_char_type(c);
        return c;
    }
    int sync() override { return failFlush_ ? -1 : 0; }

private:
    std::string accepted_;
    std::size_t limit_;
    bool failFlush_;
};

TEST(DrawingWriter, ReportsAStreamThatFailsMidway)
{
    const std::size_t size = kTwoTrianglesText.size();
    struct Case
    {
        const char* label;
        std::size_t limit;
        bool failFlush;
        bool expected;
    };
    const Case cases[] = {
        {"refuses the first byte", 0, false, false},
        {"fails after one byte", 1, false, false},
        {"fails in the middle", size / 2, false, false},
        {"fails on the last byte", size - 1, false, false},
        {"every byte taken but the flush fails", size, true, false},
        {"nothing fails", size, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FailingBuffer buffer(c.limit, c.failFlush);
        std::ostream out(&buffer);
        EXPECT_EQ(drawingfile::Write(out, TwoTriangles()), c.expected);
        EXPECT_EQ(buffer.Accepted(), kTwoTrianglesText.substr(0, c.limit));
    }
}

// ------------------------------------------------------------ reader

TEST(DrawingReader, FullTableOfTenRoundTrips)
{
    const Drawing written = TenTriangles();
    Drawing read = Prefilled();
    ASSERT_TRUE(FromText(ToText(written), read));
    EXPECT_EQ(read, written);
}

TEST(DrawingReader, LayoutsReadAlike)
{
    struct Case
    {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"line feeds, as written", kTwoTrianglesText},
        {"carriage return and line feed",
         "2\r\n50 50 200 \r\n\r\nTriangle_1\r\n-120 40 35 150 60 -75 \r\n255 0 0 \r\n2 \r\n\r\n"
         "toit_rouge\r\n0 0 100 0 50 80 \r\n0 128 0 \r\n5 \r\n\r\n"},
        {"tabs and no trailing spaces",
         "2\n50\t50\t200\n\nTriangle_1\n-120\t40\t35\t150\t60\t-75\n255\t0\t0\n2\n\n"
         "toit_rouge\n0\t0\t100\t0\t50\t80\n0\t128\t0\n5\n"},
        {"extra empty lines", "\n\n2\n\n\n50 50 200\n\n\n\nTriangle_1\n\n-120 40\n\n35 150\n60 -75\n\n\n"
                              "255\n0\n0\n\n2\n\n\n\ntoit_rouge\n\n0 0 100 0 50 80\n0 128 0\n\n5\n\n\n"},
        {"everything on one line",
         "2 50 50 200 Triangle_1 -120 40 35 150 60 -75 255 0 0 2 toit_rouge 0 0 100 0 50 80 0 128 0 5"},
        {"vertical tabs, form feeds and runs of blanks",
         "  2\v\f50  50 \t 200\f\vTriangle_1 \r -120 40 35 150 60 -75 255 0 0 2 toit_rouge "
         "0 0 100 0 50 80 0 128 0 5"},
        {"plus signs and leading zeros",
         "+2 050 +50 0200 Triangle_1 -0120 +40 35 150 60 -75 255 -0 +0 2 toit_rouge "
         "00 0 100 0 50 80 0 128 0 000000000000000000000005"},
        {"white space after the last thickness", kTwoTrianglesText + "\r\n\n \t\v\f\n"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + kTwoTrianglesText},
        {"colour components outside 0 to 255",
         "2 306 -206 -56 Triangle_1 -120 40 35 150 60 -75 -1 256 512 2 toit_rouge "
         "0 0 100 0 50 80 2147483392 -128 -2147483648 5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Drawing read = Prefilled();
        ASSERT_TRUE(FromText(c.text, read));
        EXPECT_EQ(read, TwoTriangles());
    }
}

// Eleven triangles that would read well if the count were allowed.
std::string ElevenTriangles()
{
    std::string text = "11\n50 50 200 \n\n";
    for (int i = 0; i < 11; ++i)
        text += "t" + std::to_string(i) + "\n1 2 3 4 5 6 \n7 8 9 \n1 \n\n";
    return text;
}

TEST(DrawingReader, RefusesMalformedFilesAndChangesNothing)
{
    const std::string head = "1\n50 50 200 \n\nnom\n";
    struct Case
    {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"only white space", " \n\r\n\t"},
        {"count -1", "-1\n50 50 200 \n\n"},
        {"count 11, with eleven whole triangles", ElevenTriangles()},
        {"count is a word", "deux\n50 50 200 \n\n"},
        {"count above the int range", "99999999999\n50 50 200 \n\n"},
        {"sign without digits", "-\n50 50 200 \n\n"},
        {"two signs", "--0\n50 50 200 \n\n"},
        {"digits then letters", head + "12abc 40 35 150 60 -75 \n255 0 0 \n2 \n"},
        {"decimal point", head + "-120 40 35 150 60 -75 \n255 0 0 \n1.5 \n"},
        {"hexadecimal", head + "-120 40 35 150 60 -75 \n0x10 0 0 \n2 \n"},
        {"sign after digits", head + "-120 40 35 150 60 -75 \n255 0 0 \n2- \n"},
        {"minus sign glued to a number", head + "-120 40 35 150 60-75 \n255 0 0 \n2 \n"},
        {"2147483648", head + "-120 2147483648 35 150 60 -75 \n255 0 0 \n2 \n"},
        {"-2147483649", head + "-120 40 35 150 60 -75 \n-2147483649 0 0 \n2 \n"},
        {"a number that never ends", head + "1" + std::string(100000, '0')},
        {"end after the count", "1\n"},
        {"end inside the background", "1\n50 50"},
        {"end before the first name", "1\n50 50 200 \n\n"},
        {"end after a name", head},
        {"end inside the corners", head + "-120 40 35 150 60"},
        {"end inside the colour", head + "-120 40 35 150 60 -75 \n255 0"},
        {"end before the last thickness", head + "-120 40 35 150 60 -75 \n255 0 0 \n"},
        {"second triangle missing", "2\n50 50 200 \n\nTriangle_1\n-120 40 35 150 60 -75 \n255 0 0 \n2 \n\n"},
        {"last thickness followed by junk", head + "-120 40 35 150 60 -75 \n255 0 0 \n2x"},
        {"byte order mark after white space", " \xEF\xBB\xBF" "0 50 50 200"},
        {"byte order mark cut short", "\xEF\xBB" "0 50 50 200"},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" "0 50 50 200"},
        {"NUL byte inside a name", "1 50 50 200 to\0it 0 0 0 0 0 0 1 2 3 4"s},
        {"NUL byte as a whole name", "1 50 50 200 \0 0 0 0 0 0 0 1 2 3 4"s},
        {"NUL byte between two values", "1 50 50 200 toit 0 0\0 0 0 0 0 1 2 3 4"s},
        // What follows the last triangle that the count announces.
        {"count 1, with two whole triangles", "1" + kTwoTrianglesText.substr(1)},
        {"count 0, with two whole triangles", "0" + kTwoTrianglesText.substr(1)},
        {"text after the last thickness", kTwoTrianglesText + "3\n12abc \xFF -\n"},
        {"a word right after the last thickness's line end",
         kTwoTrianglesText.substr(0, kTwoTrianglesText.size() - 1) + "fin"},
        {"a number after the background of an empty drawing", "0 50 50 200 7"},
        {"NUL byte after the last value", kTwoTrianglesText + "\0"s},
        {"byte order mark after the last value", kTwoTrianglesText + "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Drawing read = Prefilled();
        EXPECT_FALSE(FromText(c.text, read));
        EXPECT_EQ(read, Prefilled());
    }
}

TEST(DrawingReader, StopsEarlyOnAMegabyteOfJunk)
{
    const std::size_t megabyte = 1 << 20;
    const std::string cases[] = {
        std::string(megabyte, 'x'),
        std::string(megabyte, '9'),
        "1 50 50 200 nom " + std::string(megabyte, '7'),
        "1 50 50 200 nom 12abc" + std::string(megabyte, 'z'),
    };
    for (const std::string& junk : cases)
    {
        SCOPED_TRACE(junk.substr(0, 24));
        std::istringstream in(junk);
        Drawing read = Prefilled();
        EXPECT_FALSE(drawingfile::Read(in, read));
        EXPECT_EQ(read, Prefilled());
        EXPECT_LT(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in), 64);
    }
}

TEST(DrawingReader, ColourComponentsKeepTheirLowEightBits)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"0", 0},     {"255", 255},       {"256", 0},         {"-1", 255},
        {"511", 255}, {"-256", 0},        {"2147483647", 255}, {"-2147483648", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The same value as one component of the background and of the
        // triangle; its neighbours show that nothing else moved.
        const std::string v = c.text;
        Drawing read;
        ASSERT_TRUE(FromText("1 " + v + " 1 2 nom 0 0 0 0 0 0 3 " + v + " 5 7", read));
        EXPECT_EQ(read.background, (drawing::Rgb{c.expected, 1, 2}));
        EXPECT_EQ(read.triangles.at(0).colour, (drawing::Rgb{3, c.expected, 5}));
        EXPECT_EQ(read.triangles.at(0).thickness, 7);
    }
}

TEST(DrawingReader, NamesInUtf8AreKeptAndOthersTakenAsLatin1)
{
    struct Case
    {
        const char* label;
        std::string inFile;
        std::string expected;
    };
    const Case cases[] = {
        {"ASCII", "toit_rouge", "toit_rouge"},
        {"UTF-8 accents", "\xC3\x89toile_dor\xC3\xA9" "e", "\xC3\x89toile_dor\xC3\xA9" "e"},
        {"UTF-8 three and four bytes", "\xE4\xB8\x89\xF0\x9F\x94\xBA", "\xE4\xB8\x89\xF0\x9F\x94\xBA"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"Latin-1 accents", "\xC9toile_dor\xE9" "e", "\xC3\x89toile_dor\xC3\xA9" "e"},
        {"lone continuation byte", "a\x80", "a\xC2\x80"},
        {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"sequence cut by the end of the name", "caf\xC3", "caf\xC3\x83"},
        {"valid UTF-8 and one bad byte: the whole name is Latin-1", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Drawing read;
        ASSERT_TRUE(FromText("1 50 50 200\n" + c.inFile + "\r\n0 0 0 0 0 0 1 2 3 4\n", read));
        EXPECT_EQ(read.triangles.at(0).name, c.expected);
        // What is read is valid UTF-8, so it reads back the same once written.
        Drawing again;
        ASSERT_TRUE(FromText(ToText(read), again));
        EXPECT_EQ(again, read);
    }
}

// Names are limited in characters as decoded, whatever their bytes.
TEST(DrawingReader, NamesOfAtMostTheLimitAreReadAndLongerOnesRefused)
{
    struct Case
    {
        const char* label;
        std::string inFile;
        bool accepted;
    };
    const std::string latin1E = "\xE9";
    const Case cases[] = {
        {"ASCII at the limit", std::string(kLongest, 'a'), true},
        {"ASCII one over", std::string(kLongest + 1, 'a'), false},
        {"two-byte UTF-8 at the limit", Repeat("\xC3\xA9", kLongest), true},
        {"two-byte UTF-8 one over", Repeat("\xC3\xA9", kLongest + 1), false},
        {"four-byte UTF-8 at the limit", Repeat("\xF0\x9F\x94\xBA", kLongest), true},
        {"four-byte UTF-8 one over", Repeat("\xF0\x9F\x94\xBA", kLongest + 1), false},
        {"Latin-1 at the limit", Repeat(latin1E, kLongest), true},
        {"Latin-1 one over", Repeat(latin1E, kLongest + 1), false},
        // No lead byte at all: in UTF-8 each would continue a character.
        {"Latin-1 continuation bytes at the limit", Repeat("\xA9", kLongest), true},
        {"Latin-1 continuation bytes one over", Repeat("\xA9", kLongest + 1), false},
        // Few lead bytes, but not UTF-8: as Latin-1 every byte is a character.
        {"stray continuation bytes", Repeat("\xC3\xA9\xA9", kLongest / 2), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Drawing read = Prefilled();
        EXPECT_EQ(FromText("1 50 50 200\n" + c.inFile + "\n0 0 0 0 0 0 1 2 3 4\n", read), c.accepted);
        if (c.accepted)
            EXPECT_EQ(read.triangles.at(0).corners[2], (drawing::Point{0, 0}));
        else
            EXPECT_EQ(read, Prefilled());
    }
}

// Serves `start`, then `size` bytes of `filler` over and over, made up as
// they are read and handed out one at a time, as a pipe would give them:
// Taken() counts every byte that the reader took or looked at.
class MadeUpStream : public std::streambuf
{
public:
    MadeUpStream(std::string start, std::string filler, std::size_t size)
        : start_(std::move(start)), filler_(std::move(filler)), total_(start_.size() + size)
    {
    }
    std::size_t Taken() const { return taken_; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (taken_ == total_)
            return traits_type::eof();
        current_ = taken_ < start_.size() ? start_[taken_] : filler_[(taken_ - start_.size()) % filler_.size()];
        ++taken_;
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    const std::string start_;
    const std::string filler_;
    const std::size_t total_;
    std::size_t taken_ = 0;
    char current_ = 0;
};

// A 100 MB name is refused after little more than the longest name allowed,
// without reading the rest or keeping it in memory.
TEST(DrawingReader, StopsReadingANameOnceItIsTooLong)
{
    const std::size_t size = 100u << 20;
    const std::string start = "1 50 50 200 ";
    for (const std::string& character : {"x"s, "\xC3\xA9"s, "\x80"s})
    {
        SCOPED_TRACE(character);
        MadeUpStream huge(start, character, size);
        std::istream in(&huge);
        Drawing read = Prefilled();
        EXPECT_FALSE(drawingfile::Read(in, read));
        EXPECT_EQ(read, Prefilled());
        EXPECT_LE(huge.Taken(), start.size() + 4 * kLongest + 1);
    }
}

// The largest drawing that the reader accepts without extra white space: ten
// names of the most characters in four bytes each, and the widest numbers.
std::string LargestDrawingText()
{
    const std::string widest = "-2147483648 ";
    std::string text = "10\n" + Repeat(widest, 3) + "\n\n";
    for (int i = 0; i < drawing::kMaxTriangles; ++i)
        text += Repeat("\xF0\x9F\x94\xBA", kLongest) + "\n" + Repeat(widest, 10) + "\n\n";
    return text;
}

// White space between and after the values is free, but the whole file is
// bounded: padded to one byte short of the bound, the largest drawing reads;
// one byte more, and it is refused.
TEST(DrawingReader, AcceptsWhiteSpaceUpToTheBoundOnTheWholeFile)
{
    const std::string largest = LargestDrawingText();
    ASSERT_LE(largest.size() * 16, drawingfile::kMaxFileSize) << "the bound is well above any drawing";
    const std::size_t room = drawingfile::kMaxFileSize - 1 - largest.size();
    const std::size_t firstName = largest.find('\xF0');
    struct Case
    {
        const char* label;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"padded after the last value", largest + std::string(room, '\n'), true},
        {"padded before the first name",
         largest.substr(0, firstName) + std::string(room, ' ') + largest.substr(firstName), true},
        {"one byte over, after the last value", largest + std::string(room + 1, '\n'), false},
        {"one byte over, before the first name",
         largest.substr(0, firstName) + std::string(room + 1, ' ') + largest.substr(firstName), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Drawing read = Prefilled();
        EXPECT_EQ(FromText(c.text, read), c.accepted);
        EXPECT_EQ(read.triangles.size(), c.accepted ? 10u : Prefilled().triangles.size());
    }
}

// However much a stream holds, the reader refuses it after no more than the
// bound: runs of white space, a number's leading zeros, white space after a
// whole drawing.
TEST(DrawingReader, TakesNoMoreThanTheBoundFromAStream)
{
    const std::size_t size = 16u << 20;
    struct Case
    {
        const char* label;
        std::string start;
        std::string filler;
    };
    const Case cases[] = {
        {"white space only", "", " \r\n"},
        {"white space between two values", "1 50 50 200", "\t"},
        {"a number's leading zeros", "1 50 50 200 nom 1 2 3 4 5 6 7 8 9 ", "0"},
        {"white space after a whole drawing", kTwoTrianglesText, "\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MadeUpStream stream(c.start, c.filler, size);
        std::istream in(&stream);
        Drawing read = Prefilled();
        EXPECT_FALSE(drawingfile::Read(in, read));
        EXPECT_EQ(read, Prefilled());
        EXPECT_LE(stream.Taken(), drawingfile::kMaxFileSize);
    }
}

// ------------------------------------------------------------ files on disk

// A fresh folder per test, removed with everything in it.
class DrawingFileOnDisk : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    void WriteFile(const std::string& name, const std::string& contents) const
    {
        ASSERT_TRUE(::WriteFile(PathOf(name), contents)) << name;
    }


    // Every entry under the folder, with its kind and contents or link text:
    // equal snapshots mean nothing was changed, added or left behind.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
        {
            const std::string name = entry.path().lexically_relative(dir_).string();
            if (entry.is_symlink())
                entries[name] = "link to " + fs::read_symlink(entry.path()).string();
            else if (entry.is_directory())
                entries[name] = "folder";
            else
                entries[name] = "file: " + ReadFile(entry.path().string());
        }
        return entries;
    }

    const ScratchFolder scratch_{"drawingfile"};
    const fs::path dir_ = scratch_.Path();
};

mode_t PermissionsOf(const std::string& path)
{
    struct stat status{};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST_F(DrawingFileOnDisk, SaveCreatesANewFileWithTheUsualPermissions)
{
    const ScopedUmask umask(027);
    ASSERT_TRUE(drawingfile::Save(PathOf("neuf.tri"), TwoTriangles()));
    EXPECT_EQ(ReadFile(PathOf("neuf.tri")), kTwoTrianglesText);
    EXPECT_EQ(PermissionsOf(PathOf("neuf.tri")), 0640u);
    EXPECT_EQ(Snapshot().size(), 1u);
}

TEST_F(DrawingFileOnDisk, SaveReplacesAFileAndKeepsItsPermissions)
{
    WriteFile("dessin.tri", "old contents that are longer than the new ones " + std::string(500, '.'));
    ASSERT_EQ(::chmod(PathOf("dessin.tri").c_str(), 0604), 0);
    ASSERT_TRUE(drawingfile::Save(PathOf("dessin.tri"), TwoTriangles()));
    EXPECT_EQ(ReadFile(PathOf("dessin.tri")), kTwoTrianglesText);
    EXPECT_EQ(PermissionsOf(PathOf("dessin.tri")), 0604u);
    EXPECT_EQ(Snapshot().size(), 1u) << "a temporary file was left behind";
}

TEST_F(DrawingFileOnDisk, SaveAndLoadRoundTripAFullTable)
{
    ASSERT_TRUE(drawingfile::Save(PathOf("dix.tri"), TenTriangles()));
    Drawing read = Prefilled();
    ASSERT_TRUE(drawingfile::Load(PathOf("dix.tri"), read));
    EXPECT_EQ(read, TenTriangles());
}

TEST_F(DrawingFileOnDisk, SaveKeepsUtf8NamesAndLoadConvertsLatin1Ones)
{
    Drawing drawing = TwoTriangles();
    drawing.triangles[0].name = "\xC3\x89toile_dor\xC3\xA9" "e";
    ASSERT_TRUE(drawingfile::Save(PathOf("utf8.tri"), drawing));
    EXPECT_NE(ReadFile(PathOf("utf8.tri")).find("\n\xC3\x89toile_dor\xC3\xA9" "e\n"), std::string::npos);

    WriteFile("latin1.tri", "1\r\n50 50 200 \r\n\r\n\xC9toile_dor\xE9" "e\r\n1 2 3 4 5 6 \r\n7 8 9 \r\n2 \r\n\r\n");
    Drawing read;
    ASSERT_TRUE(drawingfile::Load(PathOf("latin1.tri"), read));
    EXPECT_EQ(read.triangles.at(0).name, drawing.triangles[0].name);
}

TEST_F(DrawingFileOnDisk, SaveThroughSymbolicLinksReplacesTheFileAndKeepsTheLinks)
{
    // dessins/lien.tri -> ../liens/relais.tri (relative, and long enough to
    // need more than a small buffer), which -> the real file by its absolute
    // path.
    fs::create_directories(dir_ / "dessins");
    fs::create_directories(dir_ / "liens");
    fs::create_directories(dir_ / "vrais");
    WriteFile("vrais/dessin.tri", "ancien");
    fs::create_symlink(dir_ / "vrais/dessin.tri", dir_ / "liens/relais.tri");
    std::string longRelative = "..";
    for (int i = 0; i < 200; ++i)
        longRelative += "/.";
    longRelative += "/liens/relais.tri";
    fs::create_symlink(longRelative, dir_ / "dessins/lien.tri");

    ASSERT_TRUE(drawingfile::Save(PathOf("dessins/lien.tri"), TwoTriangles()));
    EXPECT_EQ(ReadFile(PathOf("vrais/dessin.tri")), kTwoTrianglesText);
    auto expected = Snapshot();
    EXPECT_EQ(expected["dessins/lien.tri"], "link to " + longRelative);
    EXPECT_EQ(expected["liens/relais.tri"], "link to " + PathOf("vrais/dessin.tri"));
    EXPECT_EQ(expected.size(), 6u) << "a temporary file was left behind";
}

TEST_F(DrawingFileOnDisk, SaveThroughADanglingLinkCreatesItsTarget)
{
    fs::create_symlink("cible.tri", dir_ / "lien.tri");
    ASSERT_TRUE(drawingfile::Save(PathOf("lien.tri"), TwoTriangles()));
    EXPECT_TRUE(fs::is_symlink(dir_ / "lien.tri"));
    EXPECT_EQ(ReadFile(PathOf("cible.tri")), kTwoTrianglesText);
}

TEST_F(DrawingFileOnDisk, SaveFailuresLeaveEverythingAsItWas)
{
    WriteFile("ancien.tri", kTwoTrianglesText);
    fs::create_directories(dir_ / "dossier.tri");
    WriteFile("dossier.tri/dedans.tri", "0 1 2 3");
    fs::create_symlink("boucle_b.tri", dir_ / "boucle_a.tri");
    fs::create_symlink("boucle_a.tri", dir_ / "boucle_b.tri");
    fs::create_symlink("dossier.tri", dir_ / "vers_dossier.tri");
    fs::create_symlink("ancien.tri/x.tri", dir_ / "sous_fichier.tri");
    fs::create_symlink("nouveau/.", dir_ / "vers_nouveau_point.tri");
    fs::create_symlink("dossier.tri/", dir_ / "vers_dossier_barre.tri");

    Drawing tooMany = TenTriangles();
    tooMany.triangles.push_back(tooMany.triangles.front());
    struct Case
    {
        const char* label;
        std::string path;
        Drawing drawing;
        Problem problem;
    };
    const Case cases[] = {
        {"parent path is a regular file", PathOf("ancien.tri/nouveau.tri"), Prefilled(), Problem::NotAFolder},
        {"missing folder", PathOf("absent/nouveau.tri"), Prefilled(), Problem::FolderMissing},
        {"folder as the target", PathOf("dossier.tri"), Prefilled(), Problem::IsFolder},
        {"folder as the target, with a slash", PathOf("dossier.tri") + "/", Prefilled(), Problem::FolderName},
        {"a name ending in /.", PathOf("nouveau") + "/.", Prefilled(), Problem::FolderName},
        {"a name ending in /..", PathOf("nouveau") + "/..", Prefilled(), Problem::FolderName},
        {"a folder's name ending in /.", PathOf("dossier.tri") + "/.", Prefilled(), Problem::FolderName},
        {"a link whose words name a folder", PathOf("vers_nouveau_point.tri"), Prefilled(), Problem::IsFolder},
        {"a link ending in a slash", PathOf("vers_dossier_barre.tri"), Prefilled(), Problem::IsFolder},
        {"link to a folder", PathOf("vers_dossier.tri"), Prefilled(), Problem::IsFolder},
        {"loop of links", PathOf("boucle_a.tri"), Prefilled(), Problem::TooManyLinks},
        {"link through a regular file", PathOf("sous_fichier.tri"), Prefilled(), Problem::NotAFolder},
        {"empty path", "", Prefilled(), Problem::Missing},
        {"more than ten triangles", PathOf("ancien.tri"), tooMany, Problem::Other},
    };
    const auto before = Snapshot();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const safefile::Result result = drawingfile::Save(c.path, c.drawing);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.GetProblem(), c.problem);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Runs `body` in a child process that an alarm ends after thirty seconds (a
// loaded machine's sanitizer build never needs as long), so that a Load
// waiting on a FIFO fails the test instead of hanging it. Gives
// the child's exit status (101 for an exception), or -1 when it did not end
// by itself.
int InChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::alarm(30);
        // Nothing may leave the child but its status: an exception would go
        // on running the test program's other tests in it.
        int status = 101;
        try
        {
            status = body();
        }
        catch (...)
        {
        }
        ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Load run under that watchdog, as the user 65534 when `asNobody` (under
// root): its Problem as a number, and in `drawing` and `file` what it left
// there; otherwise the child's status as above, 100 when it sent nothing, or
// 102 when it could not become that user.
int LoadInChild(const std::string& path, Drawing& drawing, safefile::FileId& file, bool asNobody = false)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const int status = InChild([&] {
        ::close(pipeEnds[0]);
        if (asNobody && !runner::BecomeOrdinaryUser())
            return 102;
        const int result = static_cast<int>(drawingfile::Load(path, drawing, &file).GetProblem());
        const std::string text =
            std::to_string(file.device) + ' ' + std::to_string(file.inode) + '\n' + ToText(drawing);
        const bool sent = ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return sent ? result : 100;
    });
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t size; (size = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(size));
    ::close(pipeEnds[0]);
    if (status < 0 || status > 100)
        return status;
    std::istringstream sent(text);
    if (!(sent >> file.device >> file.inode) || sent.get() != '\n')
        return 100;
    return FromText(text.substr(static_cast<std::size_t>(sent.tellg())), drawing) ? status : 100;
}

// What a name leads to, links followed.
safefile::FileId IdOf(const std::string& path)
{
    struct stat status{};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
    return safefile::FileId::Of(status);
}

TEST_F(DrawingFileOnDisk, LoadReportsWhatItCannotOpenOrRead)
{
    // The user 65534 that reads in a child under root must reach the files.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    WriteFile("bon.tri", kTwoTrianglesText);
    fs::create_symlink("bon.tri", dir_ / "vers_bon.tri");
    WriteFile("mauvais.tri", "2\n50 50 200 \n\nTriangle_1\n");
    WriteFile("illisible.tri", kTwoTrianglesText);
    ASSERT_EQ(::chmod(PathOf("illisible.tri").c_str(), 0), 0);
    fs::create_directories(dir_ / "dossier.tri");
    fs::create_symlink("absent.tri", dir_ / "lien_mort.tri");
    // Nothing ever writes to it: opening it to read, or reading it, would wait.
    ASSERT_EQ(::mkfifo(PathOf("tube.tri").c_str(), 0600), 0) << std::strerror(errno);
    fs::create_symlink("tube.tri", dir_ / "vers_tube.tri");
    struct Case
    {
        const char* label;
        std::string path;
        Problem problem;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"a drawing", PathOf("bon.tri"), Problem::NoProblem},
        {"a link to a drawing", PathOf("vers_bon.tri"), Problem::NoProblem},
        {"a truncated drawing", PathOf("mauvais.tri"), Problem::Malformed},
        {"missing file", PathOf("absent.tri"), Problem::Missing},
        {"a folder", PathOf("dossier.tri"), Problem::IsFolder},
        {"a FIFO", PathOf("tube.tri"), Problem::SpecialFile},
        {"link to a FIFO", PathOf("vers_tube.tri"), Problem::SpecialFile},
        {"a device", "/dev/null", Problem::SpecialFile},
        // Reading, there is simply no such file.
        {"parent path is a regular file", PathOf("bon.tri/x.tri"), Problem::Missing},
        {"dangling link", PathOf("lien_mort.tri"), Problem::Missing},
        {"empty path", "", Problem::Missing},
        {"a file that the user may not read", PathOf("illisible.tri"), Problem::NoRightToRead, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Drawing read = Prefilled();
        safefile::FileId file;
        EXPECT_EQ(LoadInChild(c.path, read, file, c.asNobody), static_cast<int>(c.problem))
            << "-1: it waited until the alarm";
        EXPECT_EQ(read, c.problem == Problem::NoProblem ? TwoTriangles() : Prefilled());
        // The file read is known by its identity, so that a picture is never
        // written over it.
        if (c.problem == Problem::NoProblem)
        {
            EXPECT_TRUE(file == IdOf(PathOf("bon.tri")));
        }
    }
}

// A FIFO is looked at through a descriptor that opens nothing: a writer that
// waits on it for a reader still waits after Load. Opening it to read, even
// at once closed, would wake the writer.
TEST_F(DrawingFileOnDisk, LoadLooksAtAFifoWithoutOpeningIt)
{
    const std::string fifo = PathOf("tube.tri");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    FifoWaiter writer(fifo, O_WRONLY);
    ASSERT_TRUE(writer.Started());
    Drawing read = Prefilled();
    safefile::FileId file;
    EXPECT_EQ(LoadInChild(fifo, read, file), static_cast<int>(Problem::SpecialFile));
    EXPECT_FALSE(writer.Woke()) << "Load opened the FIFO";
}

// Bytes that this process has read from files so far, as the kernel counts
// them.
std::size_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::size_t value = 0;
    while (io >> key >> value)
    {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A file too large to be a drawing is refused without being read through: a
// drawing followed by a hole of 3 GB (a sparse file, which reads as NUL
// bytes), 4 MB of white space, a drawing padded to the bound.
TEST_F(DrawingFileOnDisk, LoadRefusesAFileTooLargeWithoutReadingItThrough)
{
    const std::size_t bound = drawingfile::kMaxFileSize;
    WriteFile("creux.tri", kTwoTrianglesText);
    ASSERT_EQ(::truncate(PathOf("creux.tri").c_str(), off_t{3} << 30), 0) << std::strerror(errno);
    WriteFile("blancs.tri", std::string(4 * bound, ' '));
    WriteFile("au_bord.tri", kTwoTrianglesText + std::string(bound - kTwoTrianglesText.size(), '\n'));
    WriteFile("en_dessous.tri", kTwoTrianglesText + std::string(bound - 1 - kTwoTrianglesText.size(), '\n'));
    struct Case
    {
        const char* name;
        Problem expected;
    };
    const Case cases[] = {
        {"creux.tri", Problem::Malformed},
        {"blancs.tri", Problem::Malformed},
        {"au_bord.tri", Problem::Malformed},
        {"en_dessous.tri", Problem::NoProblem},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Drawing read = Prefilled();
        const std::size_t before = BytesReadSoFar();
        EXPECT_EQ(drawingfile::Load(PathOf(c.name), read).GetProblem(), c.expected);
        const std::size_t taken = BytesReadSoFar() - before;
        EXPECT_EQ(read, c.expected == Problem::NoProblem ? TwoTriangles() : Prefilled());
        if (c.expected != Problem::NoProblem)
        {
            EXPECT_LE(taken, bound) << "bytes read";
        }
    }
}

// A FIFO that takes the drawing's place at any moment, even between a look
// at the path and its opening, is refused and never waited on: the path is
// swapped with the FIFO over and over while another process loads it.
TEST_F(DrawingFileOnDisk, LoadNeverWaitsOnAFifoThatTakesTheFilesPlace)
{
    WriteFile("dessin.tri", kTwoTrianglesText);
    ASSERT_EQ(::mkfifo(PathOf("tube").c_str(), 0600), 0) << std::strerror(errno);
    const std::string drawingPath = PathOf("dessin.tri");
    const std::string fifoPath = PathOf("tube");
    const auto swap = [&] {
        return ::renameat2(AT_FDCWD, drawingPath.c_str(), AT_FDCWD, fifoPath.c_str(), RENAME_EXCHANGE);
    };
    // Without the swap the test would prove nothing.
    ASSERT_EQ(swap(), 0) << std::strerror(errno);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop)
        {
            swap();
            ++swaps;
        }
    });
    // The child is forked only once the swapper is in its loop, which
    // allocates nothing: a thread still starting up may hold the address
    // sanitizer's allocator lock, and the child would wait on it for ever.
    while (swaps == 0)
        std::this_thread::yield();
    const int status = InChild([&] {
        int loaded = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end)
        {
            Drawing read;
            const safefile::Result result = drawingfile::Load(drawingPath, read);
            if (result == Problem::Malformed || (result && read != TwoTriangles()))
                return 1;
            loaded += result ? 1 : 0;
        }
        return loaded > 0 ? 0 : 2;
    });
    stop = true;
    swapper.join();
    EXPECT_EQ(status, 0) << "-1: Load waited on the FIFO; 1: it read something else; 2: it never read the drawing";
}

} // namespace
