// The floor that kavoru-export is measured against: a bare Cairo program that
// writes a blank 256 x 256 PNG to the file it is given.
#include <cairo.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 256);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 50 / 255.0, 50 / 255.0, 200 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
