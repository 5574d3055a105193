#include "openglcanvas/canvascontext.h"

#include <GL/glx.h>
#include <gdk/gdkx.h>

#include <wx/glcanvas.h>
#include <wx/utils.h>

namespace
{
__GLXcontextRec* CreateContext(_XDisplay* display, const wxGLCanvas& canvas)
{
    // A direct-rendering RGBA context, the same kind the toolkit makes when
    // no attributes are asked for.
    if (const GLXFBConfig* config = canvas.GetGLXFBConfig())
        return glXCreateNewContext(display, *config, GLX_RGBA_TYPE, nullptr, True);
    if (auto* visual = static_cast<XVisualInfo*>(canvas.GetXVisualInfo()))
        return glXCreateContext(display, visual, nullptr, True);
    return nullptr;
}
} // namespace

CanvasContext::CanvasContext(const wxGLCanvas& canvas) : display(wxGetX11Display())
{
    GdkDisplay* const gdkDisplay = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return;
    // A context that the X server refuses leaves the canvas blank, as the
    // toolkit's context object does: GDK would end the program on the error.
    gdk_x11_display_error_trap_push(gdkDisplay);
    context = CreateContext(display, canvas);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0 && context)
    {
        gdk_x11_display_error_trap_push(gdkDisplay);
        glXDestroyContext(display, context);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        context = nullptr;
    }
}

CanvasContext::~CanvasContext()
{
    if (!context)
        return;
    if (glXGetCurrentContext() == context)
        glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
}

bool CanvasContext::MakeCurrent(const wxGLCanvas& canvas) const
{
    const GLXDrawable window = canvas.GetXWindow();
    return context && window && glXMakeCurrent(display, window, context);
}
