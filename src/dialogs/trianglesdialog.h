#pragma once

#include <wx/dialog.h>

class wxListBox;
class wxButton;
class CMainFrame;

// Lists the scene's triangles by name, in drawing order, and acts at once on
// the selected one: properties, one step back or forward, deletion. It
// reaches the scene through its parent, the main window.
class TrianglesDialog : public wxDialog
{
public:
    TrianglesDialog(wxWindow* parent, int id, const wxString& title);

    wxListBox* GetItemList() const { return list_tri; }

    // Refills the list from the scene and selects entry index (-1 or an index
    // outside the list selects nothing), then sets the move buttons.
    void ListMaJ(int index);
    // Prepares a showing: the list refilled, its first entry selected.
    void Initialiser();

    void OnTriProp(wxCommandEvent& event);
    void OnTriSuppr(wxCommandEvent& event);
    void OnTriUp(wxCommandEvent& event);
    void OnTriDown(wxCommandEvent& event);
    void OnTriSelect(wxCommandEvent& event);
    void OnTriDoubleClic(wxCommandEvent& event);

private:
    CMainFrame* Frame() const;
    // "Reculer" needs a selection above the first entry, "Avancer" one
    // below the last. A focused button that greys out hands the focus to
    // the list.
    void UpdateMoveButtons();

    wxListBox* list_tri = nullptr;
    wxButton* button_up = nullptr;
    wxButton* button_down = nullptr;

    wxDECLARE_EVENT_TABLE();
};
