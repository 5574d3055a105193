/*
 * Converts scene points to canvas pixels and processes synthetic mouse and menu events
 * synchronously, so their handlers have run when a call returns.
 */
#include "frameinput.h"

#include <wx/toolbar.h>

#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

wxPoint SceneToPixel(CMainFrame& frame, int x, int y)
{
    const wxSize size = frame.GetCanvas()->GetClientSize();
    // The scene's origin is mid-canvas with y upwards: at 800 x 600, (10, 20) gives (410, 280).
    return wxPoint(x + size.x / 2, size.y / 2 - y);
}

void SendCanvasMouse(CMainFrame& frame, int eventType, int x, int y)
{
    OpenGLCanvas& canvas = *frame.GetCanvas();
    wxMouseEvent event(eventType);
    event.SetEventObject(&canvas);
    event.SetId(canvas.GetId());
    event.m_x = x;
    event.m_y = y;
    canvas.GetEventHandler()->ProcessEvent(event);
}

void SendCommand(CMainFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.GetEventHandler()->ProcessEvent(event);
}

void StartDrawing(CMainFrame& frame)
{
    // ToggleTool changes only the button's state and sends no event, so the command must be sent
    // separately.
    frame.GetMyToolbar()->ToggleTool(ID_DRAW, true);
    SendCommand(frame, ID_DRAW);
}
