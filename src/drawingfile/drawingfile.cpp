#include "drawingfile/drawingfile.h"

#include "safefile/safefile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drawingfile
{

using drawing::Drawing;
using drawing::kMaxTriangles;
using drawing::Point;
using drawing::Rgb;
using drawing::TriangleData;
namespace
{

// ---------------------------------------------------------------- writing

// std::to_string formats like "%d": no locale, no digit grouping.
void AppendValue(std::string& text, int value)
{
    text += std::to_string(value);
    text += ' ';
}

void AppendColour(std::string& text, const Rgb& colour)
{
    AppendValue(text, colour.red);
    AppendValue(text, colour.green);
    AppendValue(text, colour.blue);
    text += '\n';
}

void AppendTriangle(std::string& text, const TriangleData& triangle)
{
    text += triangle.name;
    text += '\n';
    for (const Point& corner : triangle.corners)
    {
        AppendValue(text, corner.x);
        AppendValue(text, corner.y);
    }
    text += '\n';
    AppendColour(text, triangle.colour);
    AppendValue(text, triangle.thickness);
    text += "\n\n";
}

// The whole file as text; false for a drawing that no reader would accept.
bool Format(const Drawing& drawing, std::string& text)
{
    if (drawing.triangles.size() > static_cast<std::size_t>(kMaxTriangles))
        return false;
    text = std::to_string(drawing.triangles.size()) + '\n';
    AppendColour(text, drawing.background);
    text += '\n';
    for (const TriangleData& triangle : drawing.triangles)
        AppendTriangle(text, triangle);
    return true;
}

// ---------------------------------------------------------------- names

// Length of the UTF-8 sequence that starts with `lead`, 0 if no sequence may
// start with it; [low, high] is the range allowed for the second byte, which
// excludes overlong forms, surrogates and code points above U+10FFFF.
std::size_t SequenceLength(unsigned char lead, unsigned char& low, unsigned char& high)
{
    low = 0x80;
    high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        unsigned char low = 0;
        unsigned char high = 0;
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]), low, high);
        if (length == 0 || text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// Files from 8-bit systems hold names in ISO 8859-1, whose bytes are the
// first 256 code points.
std::string Latin1ToUtf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 2);
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            result += c;
            continue;
        }
        result += static_cast<char>(0xC0 | (byte >> 6));
        result += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return result;
}

// ---------------------------------------------------------------- reading

constexpr int kEof = std::char_traits<char>::eof();
// What the reader sees in place of the byte that would make the file
// kMaxFileSize bytes long: neither a byte nor the end, so that every token
// ends there and none is valid.
constexpr int kTooLong = kEof - 1;

constexpr bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

constexpr bool IsContinuationByte(int c) { return c >= 0x80 && c <= 0xBF; }

int LowByte(int value) { return static_cast<int>(static_cast<unsigned>(value) & 0xFFu); }

// Reads white-space separated tokens straight from the stream buffer. It stops
// at the first byte that cannot belong to a valid file, keeps no more than
// one name in memory, and never looks at more than kMaxFileSize bytes.
class TokenReader
{
public:
    explicit TokenReader(std::streambuf& buffer) : buffer_(buffer) {}

    bool ReadInt(int& value)
    {
        int c = SkipSpace();
        const bool negative = c == '-';
        if (c == '-' || c == '+')
            c = Next();
        const std::int64_t limit = negative ? -std::int64_t{INT_MIN} : std::int64_t{INT_MAX};
        std::int64_t magnitude = 0;
        bool anyDigit = false;
        for (; IsDigit(c); c = Next())
        {
            magnitude = magnitude * 10 + (c - '0');
            if (magnitude > limit)
                return false; // no need to read the rest of an overlong number
            anyDigit = true;
        }
        // The byte after the digits is only looked at: it belongs to what
        // follows.
        if (!anyDigit || !(c == kEof || IsSpace(c)))
            return false;
        value = static_cast<int>(negative ? -magnitude : magnitude);
        return true;
    }

    bool ReadColour(Rgb& colour)
    {
        int red = 0, green = 0, blue = 0;
        if (!ReadInt(red) || !ReadInt(green) || !ReadInt(blue))
            return false;
        colour = Rgb{LowByte(red), LowByte(green), LowByte(blue)};
        return true;
    }

    // A name is refused as soon as it is sure to be too long, so that a huge
    // one costs neither the time to read it nor the memory to hold it: once
    // decoded it has as many characters as lead bytes (UTF-8) or as bytes
    // (ISO 8859-1), and a valid UTF-8 name of kMaxNameLength characters
    // takes at most four bytes for each.
    bool ReadName(std::string& name)
    {
        constexpr std::size_t kMaxLength = kMaxNameLength;
        std::string raw;
        std::size_t leadBytes = 0;
        int c = SkipSpace();
        for (; c != kEof && c != kTooLong && !IsSpace(c); c = Next())
        {
            // The toolkit's strings end at a NUL, which would cut the name.
            if (c == 0 || raw.size() == 4 * kMaxLength)
                return false;
            if (!IsContinuationByte(c) && ++leadBytes > kMaxLength)
                return false;
            raw += static_cast<char>(c);
        }
        if (raw.empty() || c == kTooLong)
            return false;
        const bool utf8 = IsValidUtf8(raw);
        if ((utf8 ? leadBytes : raw.size()) > kMaxLength)
            return false;
        name = utf8 ? std::move(raw) : Latin1ToUtf8(raw);
        return true;
    }

    // Editors on some systems start a UTF-8 file with the byte order mark
    // EF BB BF; no valid file starts with an EF byte otherwise.
    bool SkipByteOrderMark()
    {
        if (Peek() != 0xEF)
            return true;
        if (Next() != 0xBB || Next() != 0xBF)
            return false;
        Next();
        return true;
    }

    // A file ends with its last value, or with white space after it: editors
    // add line ends, and nothing that Kavoru writes ends otherwise.
    bool AtEnd() { return SkipSpace() == kEof; }

private:
    // The byte at the reading position, without consuming it.
    int Peek() { return consumed_ < kMaxFileSize ? buffer_.sgetc() : kTooLong; }

    // Consumes the byte at the reading position and looks at the next one.
    int Next()
    {
        buffer_.sbumpc();
        ++consumed_;
        return Peek();
    }

    // Returns the first byte after the white space, without consuming it.
    int SkipSpace()
    {
        int c = Peek();
        while (IsSpace(c))
            c = Next();
        return c;
    }

    std::streambuf& buffer_;
    std::size_t consumed_ = 0;
};

bool ReadTriangle(TokenReader& tokens, TriangleData& triangle)
{
    if (!tokens.ReadName(triangle.name))
        return false;
    for (Point& corner : triangle.corners)
    {
        if (!tokens.ReadInt(corner.x) || !tokens.ReadInt(corner.y))
            return false;
    }
    return tokens.ReadColour(triangle.colour) && tokens.ReadInt(triangle.thickness);
}

bool ReadDrawing(TokenReader& tokens, Drawing& drawing)
{
    int count = 0;
    if (!tokens.SkipByteOrderMark() || !tokens.ReadInt(count) || count < 0 || count > kMaxTriangles)
        return false;
    if (!tokens.ReadColour(drawing.background))
        return false;
    drawing.triangles.resize(static_cast<std::size_t>(count));
    for (TriangleData& triangle : drawing.triangles)
    {
        if (!ReadTriangle(tokens, triangle))
            return false;
    }
    // A count smaller than what follows would drop triangles unseen.
    return tokens.AtEnd();
}

// ---------------------------------------------------------------- files

// Reads the file descriptor that it is given, and closes it. O_NONBLOCK
// changes nothing for a regular file, the only kind read through it. It
// takes no more than kMaxFileSize bytes from the file, even from one that
// grows while it is read.
class FileReader : public std::streambuf
{
public:
    explicit FileReader(safefile::UniqueFd fd) : fd_(std::move(fd)) {}

protected:
    int_type underflow() override
    {
        if (gptr() == egptr())
        {
            if (error_ != 0)
                return traits_type::eof();
            const std::size_t wanted = std::min(sizeof buffer_, kMaxFileSize - taken_);
            ssize_t size = 0;
            do
                size = wanted == 0 ? 0 : ::read(fd_.Get(), buffer_, wanted);
            while (size < 0 && errno == EINTR);
            // A read error stops the reading for good, and is told apart
            // from the end of the file: a number cut short there would read
            // as another.
            if (size < 0)
                error_ = errno;
            if (size <= 0)
                return traits_type::eof();
            taken_ += static_cast<std::size_t>(size);
            setg(buffer_, buffer_, buffer_ + size);
        }
        return traits_type::to_int_type(*gptr());
    }

public:
    // The errno of the read that failed; 0 when none did.
    int Error() const { return error_; }

private:
    safefile::UniqueFd fd_;
    int error_ = 0;
    std::size_t taken_ = 0;
    char buffer_[8192];
};

} // namespace

bool Write(std::ostream& out, const Drawing& drawing)
{
    std::string text;
    if (!Format(drawing, text))
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return static_cast<bool>(out);
}

std::string TextAsUtf8(const std::string& text)
{
    return IsValidUtf8(text) ? text : Latin1ToUtf8(text);
}

bool Read(std::istream& in, Drawing& drawing)
{
    const std::istream::sentry sentry(in, true);
    if (!sentry)
        return false;
    TokenReader tokens(*in.rdbuf());
    Drawing result;
    if (!ReadDrawing(tokens, result))
    {
        in.setstate(std::ios::failbit);
        return false;
    }
    drawing = std::move(result);
    return true;
}

namespace
{

// Reads the drawing from a file opened by the file layer.
safefile::Result LoadOpened(safefile::UniqueFd fd, const struct stat& status, Drawing& drawing,
                            safefile::FileId* read)
{
    if (read != nullptr)
        *read = safefile::FileId::Of(status);
    // Too large to be a drawing: refused without reading it through.
    if (static_cast<std::uintmax_t>(status.st_size) >= kMaxFileSize)
        return safefile::Problem::Malformed;
    FileReader file(std::move(fd));
    std::istream in(&file);
    Drawing result;
    const bool valid = Read(in, result);
    if (file.Error() != 0)
        return {safefile::Problem::ReadError, file.Error()};
    if (!valid)
        return safefile::Problem::Malformed;
    drawing = std::move(result);
    return safefile::Problem::NoProblem;
}

} // namespace

safefile::Result Load(const std::string& path, Drawing& drawing, safefile::FileId* read)
{
    // Opened only once it is known to be a regular file: opening a FIFO waits
    // for a writer, and opening a device may act on it.
    safefile::UniqueFd fd;
    struct stat status{};
    const safefile::Result opened = safefile::OpenForReading(path, fd, status);
    if (!opened)
        return opened;
    return LoadOpened(std::move(fd), status, drawing, read);
}

safefile::Result LoadIn(int folder, const std::string& name, Drawing& drawing)
{
    safefile::UniqueFd fd;
    struct stat status{};
    const safefile::Result opened = safefile::OpenForReadingIn(folder, name, fd, status);
    if (!opened)
        return opened;
    return LoadOpened(std::move(fd), status, drawing, nullptr);
}

safefile::Result Save(const std::string& path, const Drawing& drawing)
{
    std::ostringstream out;
    if (!Write(out, drawing))
        return safefile::Problem::Other;
    return safefile::Replace(path, out.str());
}

} // namespace drawingfile
