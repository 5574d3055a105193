/*
 * Opens a plain window whose canvas clears to blue and swaps on each paint. A paint event reaches
 * OnPaint, which hands the stored scene to Render; Render can also be called directly with another
 * drawing function, and both ways use the canvas's one GL context. DrawStartupScene can serve as
 * such a function: it relies on the projection Render sets up, with the origin at the canvas
 * centre and y upwards.
 */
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
    // A paint handler must create this object even though GL does the drawing; it marks the
    // damaged area as repainted.
    wxPaintDC dc(this);
    Render(scene);
}

void FloorCanvas::Render(const std::function<void(const wxSize&)>& draw)
{
    if (!IsShownOnScreen() || !context.IsOK())
        return;
    SetCurrent(context);
    // The viewport is in physical pixels, the projection below in client units: at a scale factor
    // of 2, a 500 x 500 canvas gets a 1000 x 1000 viewport but still spans -250 to 250.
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

namespace
{
struct SceneTriangle
{
    int corners[3][2];
    unsigned char colour[3];
    int thickness;
};

void DrawTriangle(const SceneTriangle& triangle)
{
    glColor3ub(triangle.colour[0], triangle.colour[1], triangle.colour[2]);
    glBegin(GL_TRIANGLES);
    for (const auto& corner : triangle.corners)
        glVertex2i(corner[0], corner[1]);
    glEnd();
    glLineWidth(static_cast<float>(triangle.thickness));
    glColor3ub(0, 0, 0);
    glBegin(GL_LINE_LOOP);
    for (const auto& corner : triangle.corners)
        glVertex2i(corner[0], corner[1]);
    glEnd();
}
} // namespace

void DrawStartupScene(const wxSize&)
{
    // Only the first corner moves, from x = -240 to -80 in steps of 20, so the nine triangles
    // share an edge and overlap.
    for (int i = 0; i < 9; ++i)
        DrawTriangle({{{-240 + 20 * i, -200}, {-200, -150}, {-220, -120}}, {0, 200, 0}, 2});
    DrawTriangle({{{-100, -80}, {100, -80}, {0, 120}}, {201, 31, 31}, 3});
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
    // True means that the close cannot be vetoed. The menu entry and the toolbar tool share
    // wxID_EXIT, so both arrive here.
    Close(true);
}
