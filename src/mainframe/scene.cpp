#include <cstdio>

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "editing/hit.h"
#include "platform/accessible.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
bool IsSlotIndex(int index)
{
    if (index >= 0 && index < MAX_TRIANGLES)
        return true;
    std::puts("Erreur d'indice");
    std::fflush(stdout);
    return false;
}

unsigned char Low8(int value)
{
    return static_cast<unsigned char>(value);
}
} // namespace

Triangle* CMainFrame::GetTriangle(int index) const
{
    return IsSlotIndex(index) ? triangles[index].get() : nullptr;
}

void CMainFrame::SetTriangle(int index, std::unique_ptr<Triangle> record)
{
    if (IsSlotIndex(index))
        triangles[index] = std::move(record);
}

void CMainFrame::SetCurColor(int red, int green, int blue)
{
    cur_color.Set(Low8(red), Low8(green), Low8(blue));
}

void CMainFrame::SetBgColor(int red, int green, int blue)
{
    bg_color.Set(Low8(red), Low8(green), Low8(blue));
}

void CMainFrame::AddPoint(int x, int y)
{
    if (cur_point == 0)
    {
        // Replaces (and releases) an abandoned construction in this slot.
        triangles[num_tri] = std::make_unique<Triangle>(cur_trait, &cur_color);
        triangles[num_tri]->SetPoint(1, x, y);
        triangles[num_tri]->SetPoint(2, x, y);
    }
    else if (cur_point == 1)
    {
        triangles[num_tri]->SetPoint(2, x, y);
        triangles[num_tri]->SetPoint(3, x, y);
    }
    else
    {
        triangles[num_tri]->SetPoint(3, x, y);
    }
}

void CMainFrame::ValidatePoint()
{
    if (cur_point < 2)
    {
        ++cur_point;
        return;
    }
    ++num_tri;
    cur_point = 0;
    MiseAJour();
    DrawingChanged();
}

void CMainFrame::OnDraw(wxCommandEvent&)
{
    // The toolkit has already toggled the tool; a construction in progress
    // resumes when drawing is switched on again, and meanwhile its outline
    // leaves the screen.
    EndGesture();
    drawing = !drawing;
    Actualiser();
}

void CMainFrame::OnDrawKey(wxCommandEvent& event)
{
    // The tool is disabled while the drawing is full; hidden, it still
    // shows the mode once it comes back.
    if (!toolbar->GetToolEnabled(ID_DRAW))
        return;
    toolbar->ToggleTool(ID_DRAW, !drawing);
    OnDraw(event);
}

void CMainFrame::EndGesture()
{
    if (canvas)
        canvas->PutDownMove();
}

void CMainFrame::UnDraw()
{
    EndGesture();
    cur_point = 0;
    drawing = false;
    if (toolbar)
        toolbar->ToggleTool(ID_DRAW, false);
    Actualiser();
}

void CMainFrame::AbandonTriangle()
{
    // The record stays in its slot until the next triangle replaces it, as
    // after UnDraw.
    cur_point = 0;
    Actualiser();
}

void CMainFrame::MiseAJour()
{
    const bool hasTriangles = num_tri > 0;
    menubar->Enable(ID_MANAGE, hasTriangles);
    if (menu_fond)
        menu_fond->Enable(ID_MANAGE, hasTriangles);
    if (num_tri < MAX_TRIANGLES)
    {
        toolbar->EnableTool(ID_DRAW, true);
        return;
    }
    cur_point = 0;
    drawing = false;
    toolbar->ToggleTool(ID_DRAW, false);
    Actualiser();
    toolbar->EnableTool(ID_DRAW, false);
}

void CMainFrame::Actualiser()
{
    canvas->Render();
}

void CMainFrame::DrawingChanged()
{
    const drawing::Drawing now = GetDrawing();
    // A drawing equal to the last one noted (an undo, a dialog's OK with
    // nothing changed) makes no step.
    history.Note(now);
    // A screen reader reads the drawing from the canvas's description.
    SetAccessibleDescription(*canvas, DescribeDrawing(now));
    KeepSoon(now);
}

int CMainFrame::IsOnTriangle(int x, int y) const
{
    drawing::Drawing now;
    FillDrawing(now, false);
    return editing::TopmostAt(now, {x, y});
}

void CMainFrame::UpTriangle(int index)
{
    std::swap(triangles[index - 1], triangles[index]);
    DrawingChanged();
}

void CMainFrame::DownTriangle(int index)
{
    std::swap(triangles[index], triangles[index + 1]);
    DrawingChanged();
}

void CMainFrame::SupprTri(int index)
{
    triangles[index].reset();
    for (int i = index; i < num_tri - 1; ++i)
        triangles[i] = std::move(triangles[i + 1]);
    --num_tri;
    MiseAJour();
    DrawingChanged();
    Actualiser();
}

