#include "guitest.h"

#include <algorithm>

#include <GL/gl.h>
#include <wx/app.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/toplevel.h>

#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
CMainFrame* Start(DialogBuild build, bool show)
{
    StartOptions options;
    options.dialogs = build;
    options.show = show;
    wxString error;
    CMainFrame* frame = StartKavoru(options, error);
    if (!frame)
        throw std::runtime_error(error.utf8_string());
    return frame;
}

// Called before the event loop has run since the window was shown, so that
// the canvas's first paint is still to come.
CMainFrame* WaitOnScreen(CMainFrame* frame)
{
    const PaintWatch paints(*frame->GetCanvas());
    if (!WaitFor([&] { return frame->GetCanvas()->IsShownOnScreen(); }))
        throw std::runtime_error("the main window never came on screen");
    if (!WaitFor([&] { return paints.Count() > 0; }))
        throw std::runtime_error("the canvas was never painted");
    // The jobs left for after the first frame come as queued events.
    if (!Settle())
        throw std::runtime_error("the toolkit never settled after the main window came");
    return frame;
}
} // namespace

CMainFrame* BuildMainFrame(DialogBuild build)
{
    return Start(build, false);
}

CMainFrame* ShowMainFrame(CMainFrame* frame)
{
    frame->Show(true);
    return WaitOnScreen(frame);
}

CMainFrame* StartMainFrame(DialogBuild build)
{
    return WaitOnScreen(Start(build, true));
}

bool Deleted(wxWindow* window)
{
    return !wxTheApp->IsScheduledForDestruction(window) && !wxTopLevelWindows.Find(window);
}

void DestroyAndWait(wxWindow* window)
{
    // Input still queued for the window reaches it while it lives: a key
    // event dispatched after its window went has crashed GDK here.
    if (!Settle())
        throw std::runtime_error("the toolkit never settled before a window was destroyed");
    window->Destroy();
    if (!WaitFor([window] { return Deleted(window); }))
        throw std::runtime_error("a destroyed window was never deleted");
    if (!Settle())
        throw std::runtime_error("the toolkit never settled after a window was deleted");
}

void CloseHelp(CMainFrame& frame)
{
    wxHtmlHelpFrame* const help = frame.GetHelp()->GetFrame();
    if (!help)
        return;
    help->Close(true);
    if (!WaitFor([&] { return frame.GetHelp()->GetFrame() == nullptr && Deleted(help); }))
        throw std::runtime_error("the help window never closed");
    if (!Settle())
        throw std::runtime_error("the toolkit never settled after the help window closed");
}

std::vector<const void*> DeferredObjects(const CMainFrame& frame)
{
    return {frame.GetDlgVersion(),   frame.GetDlgEpaisseur(), frame.GetDlgCouleur(),
            frame.GetDlgTriangles(), frame.GetDlgTriProp(),   frame.GetMenuFond(),
            frame.GetMenuTri()};
}

int CountBuilt(const CMainFrame& frame)
{
    const std::vector<const void*> objects = DeferredObjects(frame);
    return static_cast<int>(objects.size()) -
           static_cast<int>(std::count(objects.begin(), objects.end(), nullptr));
}

Rgb CanvasPixel(CMainFrame& frame, int x, int y)
{
    // The canvas's context is the only one and stays current after a repaint;
    // the back buffer still holds the frame that the last swap showed.
    const OpenGLCanvas& canvas = *frame.GetCanvas();
    const double scale = canvas.GetContentScaleFactor();
    const wxSize device = canvas.GetDeviceSize();
    const int dx = static_cast<int>(x * scale);
    const int dy = device.y - 1 - static_cast<int>(y * scale);
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(dx, dy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

void MainFrameTest::SetUp()
{
    frame = StartMainFrame(dialogBuild);
}

void MainFrameTest::TearDown()
{
    if (frame)
        DestroyAndWait(frame);
}
