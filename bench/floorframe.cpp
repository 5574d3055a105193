#include "floorframe.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

wxBEGIN_EVENT_TABLE(FloorCanvas, wxGLCanvas)
    EVT_PAINT(FloorCanvas::OnPaint)
wxEND_EVENT_TABLE()

FloorCanvas::FloorCanvas(wxWindow* parent)
    : wxGLCanvas(parent, wxID_ANY, nullptr), context(this)
{
}

void FloorCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
}

void FloorCanvas::Render(const std::function<void(const wxSize&)>& draw)
{
    if (!IsShownOnScreen() || !context.IsOK())
        return;
    SetCurrent(context);
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, size.x, size.y);
    glClearColor(50 / 255.0f, 50 / 255.0f, 200 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (draw)
    {
        const wxSize client = GetClientSize();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-client.x * 0.5, client.x * 0.5, -client.y * 0.5, client.y * 0.5, -1.0, 3.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        draw(client);
    }
    SwapBuffers();
}

wxBEGIN_EVENT_TABLE(FloorFrame, wxFrame)
    EVT_MENU(wxID_EXIT, FloorFrame::OnQuit)
wxEND_EVENT_TABLE()

FloorFrame::FloorFrame() : wxFrame(nullptr, wxID_ANY, "Floor", wxPoint(50, 50), wxSize(500, 500))
{
    auto* file = new wxMenu;
    file->Append(wxID_EXIT, "Quitter\tCtrl-W");
    auto* bar = new wxMenuBar;
    bar->Append(file, "Fichier");
    SetMenuBar(bar);

    // One tool with an image of the size Kavoru's tools have, made in memory:
    // loading images is the program's work, not the toolkit's.
    wxToolBar* toolbar = CreateToolBar();
    const wxBitmap image(24, 24);
    toolbar->SetToolBitmapSize(image.GetSize());
    toolbar->AddTool(wxID_EXIT, "Quitter", image, "Quitter");
    toolbar->Realize();

    canvas = new FloorCanvas(this);
}

void FloorFrame::OnQuit(wxCommandEvent&)
{
    Close(true);
}
