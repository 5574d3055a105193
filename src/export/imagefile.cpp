#include "export/imagefile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

namespace exportimage
{
namespace
{

std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The temporary file being written, removed if a signal ends the program
// before it is renamed into place. A plain array: the handler may only use
// what is safe in a signal handler.
char g_pending[4096];

void RemovePendingAndDie(int signal)
{
    if (g_pending[0] != '\0')
        ::unlink(g_pending);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class PendingFile
{
public:
    // Creates a new, empty file beside `path` (O_EXCL), readable as a file
    // made with the umask would be.
    explicit PendingFile(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::string pattern = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
        if (pattern.size() >= sizeof g_pending)
            return;
        std::memcpy(g_pending, pattern.c_str(), pattern.size() + 1);
        for (int signal : {SIGHUP, SIGINT, SIGTERM})
            std::signal(signal, RemovePendingAndDie);
        fd_ = ::mkostemp(g_pending, O_CLOEXEC);
        if (fd_ < 0)
        {
            g_pending[0] = '\0';
            return;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }

    ~PendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (g_pending[0] != '\0')
            ::unlink(g_pending);
        g_pending[0] = '\0';
    }

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    bool Write(const unsigned char* data, std::size_t length)
    {
        while (length > 0)
        {
            const ssize_t written = ::write(fd_, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            length -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Flushes the file to disk and renames it over `path`.
    bool Commit(const std::string& path)
    {
        const int fd = fd_;
        fd_ = -1;
        if (::fsync(fd) != 0)
        {
            ::close(fd);
            return false;
        }
        if (::close(fd) != 0 || ::rename(g_pending, path.c_str()) != 0)
            return false;
        g_pending[0] = '\0';
        return true;
    }

private:
    int fd_ = -1;
};

cairo_status_t WriteToPending(void* closure, const unsigned char* data, unsigned int length)
{
    return static_cast<PendingFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter
{
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

bool Draw(cairo_surface_t* surface, const drawingfile::Drawing& drawing, const View& view, bool crisp)
{
    const Context cr(cairo_create(surface));
    Render(cr.get(), drawing, view, crisp);
    return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

Surface MakeVectorSurface(Format format, PendingFile& file, const View& view)
{
    if (format == Format::Svg)
    {
        Surface surface(cairo_svg_surface_create_for_stream(WriteToPending, &file, view.width, view.height));
        // One unit, one pixel: viewers show it at the canvas's size.
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
        return surface;
    }
    return Surface(cairo_pdf_surface_create_for_stream(WriteToPending, &file, view.width, view.height));
}

bool WriteTo(PendingFile& file, Format format, const drawingfile::Drawing& drawing, const View& view)
{
    if (format == Format::Png)
    {
        const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height));
        return Draw(surface.get(), drawing, view, true) &&
               cairo_surface_write_to_png_stream(surface.get(), WriteToPending, &file) == CAIRO_STATUS_SUCCESS;
    }
    const Surface surface = MakeVectorSurface(format, file, view);
    if (!Draw(surface.get(), drawing, view, false))
        return false;
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

} // namespace

bool FormatFromName(const std::string& name, Format& format)
{
    const std::string lower = Lower(name);
    if (lower == "png")
        format = Format::Png;
    else if (lower == "svg")
        format = Format::Svg;
    else if (lower == "pdf")
        format = Format::Pdf;
    else
        return false;
    return true;
}

bool FormatFromPath(const std::string& path, Format& format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return FormatFromName(path.substr(dot + 1), format);
}

bool WritePicture(const std::string& path, Format format, const drawingfile::Drawing& drawing,
                  const View& view)
{
    PendingFile file(path);
    return file.IsOpen() && WriteTo(file, format, drawing, view) && file.Commit(path);
}

} // namespace exportimage
