/*
 * Draws a picture with Cairo and gathers its file bytes in a string. EncodePicture makes a surface
 * for the format, Draw renders onto it, and Cairo hands the encoded bytes to AppendTo. PNG pixels
 * are encoded after drawing, while SVG and PDF are complete only once their surface is finished.
 * Failures travel as Cairo statuses, and the format can be found from a name or a path.
 */
#include "export/imagefile.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

namespace exportimage
{
namespace
{

// Changes A to Z only, whatever the locale; the bytes of accented letters stay as they are.
std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Cairo's output, gathered in memory so that the file is written in one go.
// No exception may pass through Cairo's C code.
cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length)
{
    try
    {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }
    catch (const std::bad_alloc&)
    {
        // Cairo takes this as a failed write and keeps it as an error status, where EncodePicture
        // finds it.
        return CAIRO_STATUS_NO_MEMORY;
    }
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

// The first failure, the surface's or the drawing's.
cairo_status_t Draw(cairo_surface_t* surface, const drawing::Drawing& drawing, const View& view, bool crisp)
{
    // Cairo reports a failed creation through the surface's status, not by a null pointer.
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS)
        return status;
    const Context cr(cairo_create(surface));
    Render(cr.get(), drawing, view, crisp);
    return cairo_status(cr.get());
}

// The string must outlive the surface: Cairo may still write to it when the surface is destroyed.
Surface MakeVectorSurface(Format format, std::string& bytes, const View& view)
{
    if (format == Format::Svg)
    {
        Surface surface(cairo_svg_surface_create_for_stream(AppendTo, &bytes, view.width, view.height));
        // One unit, one pixel: viewers show it at the canvas's size.
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
        return surface;
    }
    return Surface(cairo_pdf_surface_create_for_stream(AppendTo, &bytes, view.width, view.height));
}

// Cairo names an SVG's surfaces after a count shared by every surface that
// the process has made, so the same picture would differ from one program
// to another. They are numbered anew from 1, in their order in the file.
void NumberSurfacesFromOne(std::string& svg)
{
    static const std::string kName = "surface";
    std::vector<std::string> seen;
    std::string numbered;
    numbered.reserve(svg.size());
    std::size_t from = 0;
    for (std::size_t at; (at = svg.find(kName, from)) != std::string::npos;)
    {
        const std::size_t digits = at + kName.size();
        const std::size_t end = svg.find_first_not_of("0123456789", digits);
        numbered.append(svg, from, digits - from);
        from = digits;
        // Without digits after the word, or with digits that run to the end of the text, nothing
        // is renumbered; the next copy takes them along.
        if (end == digits || end == std::string::npos)
            continue;
        const std::string number = svg.substr(digits, end - digits);
        const auto known = std::find(seen.begin(), seen.end(), number);
        // An unseen number gets the place it is about to take: 12, 15, 12 become 1, 2, 1. The
        // index is worked out before push_back, which may invalidate the iterator.
        numbered += std::to_string(known - seen.begin() + 1);
        if (known == seen.end())
            seen.push_back(number);
        from = end;
    }
    numbered.append(svg, from, std::string::npos);
    svg.swap(numbered);
}

} // namespace

int EncodePicture(Format format, const drawing::Drawing& drawing, const View& view, std::string& bytes)
{
    bytes.clear();
    if (format == Format::Png)
    {
        const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height));
        if (const cairo_status_t status = Draw(surface.get(), drawing, view, true); status != CAIRO_STATUS_SUCCESS)
            return status;
        return cairo_surface_write_to_png_stream(surface.get(), AppendTo, &bytes);
    }
    const Surface surface = MakeVectorSurface(format, bytes, view);
    if (const cairo_status_t status = Draw(surface.get(), drawing, view, false); status != CAIRO_STATUS_SUCCESS)
        return status;
    // Finishing writes out what Cairo still holds, so the status is read again after it, and the
    // renumbering waits for the whole text.
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        return status;
    if (format == Format::Svg)
        NumberSurfacesFromOne(bytes);
    return CAIRO_STATUS_SUCCESS;
}

std::string CairoSaid(int status)
{
    return cairo_status_to_string(static_cast<cairo_status_t>(status));
}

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
    // The last dot counts only after the last slash: a.d/picture has no extension, while a.b.PNG
    // asks for PNG.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return FormatFromName(path.substr(dot + 1), format);
}

} // namespace exportimage
