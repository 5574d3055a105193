#pragma once

class wxGLCanvas;
// Xlib's and GLX's own types, without their headers' macros.
struct _XDisplay;
struct __GLXcontextRec;

// The canvas's one OpenGL context, made straight from the canvas's GLX
// frame-buffer configuration. The toolkit's own context object first makes a
// throw-away context only to look up a GLX entry point, and a software
// renderer takes as long to make that one as the real one, before the
// window's first frame.
class CanvasContext
{
public:
    explicit CanvasContext(const wxGLCanvas& canvas);
    ~CanvasContext();
    CanvasContext(const CanvasContext&) = delete;
    CanvasContext& operator=(const CanvasContext&) = delete;

    // Makes the context current on the canvas's window, which must be shown;
    // false when there is no context or no window.
    bool MakeCurrent(const wxGLCanvas& canvas) const;

private:
    _XDisplay* const display;
    __GLXcontextRec* context = nullptr;
};
