#include "openglcanvas/canvascontext.h"

#include <GL/glx.h>

#include <wx/glcanvas.h>
#include <wx/utils.h>

CanvasContext::CanvasContext(const wxGLCanvas& canvas) : display(wxGetX11Display())
{
    if (!display)
        return;
    // A direct-rendering RGBA context, the same kind the toolkit makes when
    // no attributes are asked for.
    if (const GLXFBConfig* config = canvas.GetGLXFBConfig())
        context = glXCreateNewContext(display, *config, GLX_RGBA_TYPE, nullptr, True);
    else if (auto* visual = static_cast<XVisualInfo*>(canvas.GetXVisualInfo()))
        context = glXCreateContext(display, visual, nullptr, True);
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
