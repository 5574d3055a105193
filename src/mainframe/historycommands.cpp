// The way back: the drawing a window starts with, undo and redo; and the
// drawings dropped on the window.

#include <algorithm>

#include <wx/arrstr.h>

#include "mainframe/mainframe.h"

void CMainFrame::StartWith(const drawing::Drawing& drawing)
{
    SetDrawing(drawing);
    MiseAJour();
    history.Reset(GetDrawing());
    DrawingChanged();
}

void CMainFrame::OnUndo(wxCommandEvent&)
{
    // Within a triangle (drawing or paused), the way back is to abandon it,
    // and nothing more.
    const bool withinTriangle = cur_point > 0;
    UnDraw();
    if (!withinTriangle && history.CanUndo())
        SetDrawing(history.Undo());
    MiseAJour();
    NoteDrawing(true);
    Actualiser();
}

void CMainFrame::OnRedo(wxCommandEvent&)
{
    UnDraw();
    if (history.CanRedo())
        SetDrawing(history.Redo());
    MiseAJour();
    NoteDrawing(true);
    Actualiser();
}

// Of several files dropped together (a selection in the file manager, in its
// own order), the first drawing opens; the others are left alone.
bool CMainFrame::OpenDroppedFiles(const wxArrayString& files)
{
    const auto drawing = std::find_if(files.begin(), files.end(),
                                      [](const wxString& file) { return file.Lower().EndsWith(".tri"); });
    if (drawing == files.end())
        return false;
    // An error box must not come up in the middle of the drag and drop
    // exchange, which the file manager waits on.
    const wxString path = *drawing;
    CallAfter([this, path] {
        UnDraw();
        OpenDrawing(path);
    });
    return true;
}
