#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "safefile/safefile.h"

// The "*.tri" drawing file: reader and writer on streams and on the plain
// description of the drawing that src/drawing holds, with no window or
// toolkit involved.
namespace drawingfile
{

// Longest name, in characters (Unicode code points, as the reader decodes
// them): the reader refuses a file with a longer one, and the properties
// dialog's name field takes no more.
constexpr int kMaxNameLength = 1000;

// Bound on a whole file, in bytes: a file of this size or more is refused,
// and no more than this is ever read. The largest drawing that the reader
// accepts (ten triangles, names of kMaxNameLength four-byte characters, the
// widest numbers) takes about 41 kB; the rest leaves room for white space.
constexpr std::size_t kMaxFileSize = 1 << 20;


// Writes the drawing in the file's exact layout; false when the stream fails
// or when the drawing holds more than kMaxTriangles triangles (then nothing is
// written). Names are written byte for byte: the caller keeps them non-empty
// and free of white space, or the file will not read back.
bool Write(std::ostream& out, const drawing::Drawing& drawing);

// Reads a whole drawing: white-space separated tokens, whatever the lines,
// after a UTF-8 byte order mark if the file starts with one, and nothing but
// white space after the last thickness. Colour components keep their low 8
// bits; a name that is not valid UTF-8 is taken as ISO 8859-1. On a
// malformed file (a count outside 0 to kMaxTriangles, a number that is not
// an optional sign and decimal digits or does not fit an int, a name longer
// than kMaxNameLength characters or holding a NUL byte, a file that ends
// early, anything but white space after the last value, kMaxFileSize bytes
// or more) returns false, sets failbit and leaves `drawing` untouched; it
// stops reading as soon as the file is sure to be malformed, and takes no
// more than kMaxFileSize bytes from the stream.
bool Read(std::istream& in, drawing::Drawing& drawing);

// `text` itself when it is valid UTF-8, otherwise read as ISO 8859-1 (one
// character per byte) and given in UTF-8: the reader's rule for names, and
// Kavoru's for showing file names, which are bytes.
std::string TextAsUtf8(const std::string& text);

// Reads the drawing file at `path`, reached as safefile::OpenForReading
// reaches it (a link planted in a shared folder is refused, as Save refuses
// it); `drawing` changes only on success. Anything but a regular file (a
// folder, a FIFO, a device) is refused at once, without being opened; a file
// that reads but is no drawing is safefile::Problem::Malformed, and so is
// one of kMaxFileSize bytes or more, at once, from its size; a read error is
// Problem::ReadError, with the read's errno, never the end of the file; Problem::Missing only when
// there is no such file. `read`, when given, is set to the file that was
// opened, whether or not it held a drawing.
safefile::Result Load(const std::string& path, drawing::Drawing& drawing, safefile::FileId* read = nullptr);

// Load, for the file `name` of a folder held open (safefile::OpenForReadingIn).
safefile::Result LoadIn(int folder, const std::string& name, drawing::Drawing& drawing);

// Writes the drawing to the file at `path` as safefile::Replace does: through
// symbolic links, keeping what the file is, and on any failure returning
// why, with the old file as it was.
safefile::Result Save(const std::string& path, const drawing::Drawing& drawing);

} // namespace drawingfile
