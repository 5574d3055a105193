/*
 * Shows the scene's triangles in a list box and turns the buttons into calls on the main window.
 * No triangle is stored here: the button handlers read the selected row, pass that index to the
 * frame, then have ListMaJ rebuild the list and restore a selection. Row numbers and triangle
 * indices must therefore agree. ListMaJ ends in UpdateMoveButtons, which also runs when the user
 * selects another row. The constructor leaves the list empty; Initialiser fills it for a showing.
 */
#include "dialogs/trianglesdialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/finishdialog.h"
#include "dialogs/dialogids.h"
#include "mainframe/mainframe.h"
#include "platform/accessible.h"

wxBEGIN_EVENT_TABLE(TrianglesDialog, wxDialog)
    EVT_BUTTON(ID_BTN_TRI_PROP, TrianglesDialog::OnTriProp)
    EVT_BUTTON(ID_BTN_TRI_SUPPR, TrianglesDialog::OnTriSuppr)
    EVT_BUTTON(ID_BTN_TRI_UP, TrianglesDialog::OnTriUp)
    EVT_BUTTON(ID_BTN_TRI_DOWN, TrianglesDialog::OnTriDown)
    EVT_LISTBOX(ID_LIST_TRI, TrianglesDialog::OnTriSelect)
    EVT_LISTBOX_DCLICK(ID_LIST_TRI, TrianglesDialog::OnTriDoubleClic)
wxEND_EVENT_TABLE()

TrianglesDialog::TrianglesDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* const sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* sizer_list = new wxBoxSizer(wxVERTICAL);
    auto* sizer_buttons = new wxBoxSizer(wxVERTICAL);

    auto* text_title = new wxStaticText(this, ID_LABEL, "Liste des triangles", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE);
    // Single selection, since the handlers rely on GetSelection, which is not meant for
    // multiple-selection lists.
    list_tri = new wxListBox(this, ID_LIST_TRI, wxDefaultPosition, wxSize(100, 150), 0, nullptr,
                             wxLB_SINGLE | wxLB_NEEDED_SB);
    NameAfterLabel(*list_tri, *text_title);
    auto* button_prop = new wxButton(this, ID_BTN_TRI_PROP, wxString::FromUTF8("Propriétés"));
    button_up = new wxButton(this, ID_BTN_TRI_UP, "Reculer");
    button_down = new wxButton(this, ID_BTN_TRI_DOWN, "Avancer");
    auto* button_suppr = new wxButton(this, ID_BTN_TRI_SUPPR, "Supprimer");
    auto* button_ok = new wxButton(this, wxID_OK, "OK");

    // wxALIGN_RIGHT would mean nothing along a horizontal row, and wxWidgets
    // 3.2 asserts on it there; the buttons still sit at the bottom.
    sizer->Add(sizer_list, 0, wxALL, 5);
    sizer->Add(sizer_buttons, 0, wxALL | wxALIGN_BOTTOM, 5);

    sizer_list->Add(text_title, 0, wxALL, 5);
    sizer_list->Add(list_tri, 0, wxALL, 5);

    sizer_buttons->Add(button_prop, 0, wxALL, 5);
    sizer_buttons->Add(button_up, 0, wxALL, 5);
    sizer_buttons->Add(button_down, 0, wxALL, 5);
    sizer_buttons->Add(button_suppr, 0, wxALL, 5);
    sizer_buttons->Add(button_ok, 0, wxALL, 5);

    FinishDialog(*this, sizer);
}

// The cast is unchecked: the parent given to the constructor must be a CMainFrame.
CMainFrame* TrianglesDialog::Frame() const
{
    return static_cast<CMainFrame*>(GetParent());
}

void TrianglesDialog::UpdateMoveButtons()
{
    const int selection = list_tri->GetSelection();
    const int count = static_cast<int>(list_tri->GetCount());
    // Read before the Enable calls, which may take the focus away from the button they grey out.
    const wxWindow* const focus = FindFocus();
    // With three entries, entry 0 allows a move down only and entry 2 a move up only; a lone
    // entry, or no selection, greys both buttons.
    button_up->Enable(selection != wxNOT_FOUND && selection != 0);
    button_down->Enable(selection != wxNOT_FOUND && selection != count - 1);
    // GTK leaves the dialog without any focus when the focused button greys
    // out: the keyboard goes on from the list, on the selected entry.
    const bool focusLost = (focus == button_up && !button_up->IsEnabled()) ||
                           (focus == button_down && !button_down->IsEnabled());
    if (focusLost)
        list_tri->SetFocus();
}

void TrianglesDialog::ListMaJ(int index)
{
    list_tri->Clear();
    CMainFrame& frame = *Frame();
    for (int i = 0; i < frame.GetNumTri(); ++i)
    {
        // The table's accessor gives nothing for an index outside it.
        if (const Triangle* triangle = frame.GetTriangle(i))
            list_tri->Append(triangle->GetNom());
    }
    if (index >= 0 && index < static_cast<int>(list_tri->GetCount()))
        list_tri->SetSelection(index);
    // SetSelection sends no EVT_LISTBOX, so OnTriSelect does not run for the selection made above.
    UpdateMoveButtons();
}

void TrianglesDialog::Initialiser()
{
    // In an empty scene the range test in ListMaJ rejects 0 and nothing is selected.
    ListMaJ(0);
}

void TrianglesDialog::OnTriSelect(wxCommandEvent&)
{
    UpdateMoveButtons();
}

void TrianglesDialog::OnTriProp(wxCommandEvent&)
{
    const int selection = list_tri->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    Frame()->ShowTriProp(selection);
    // A new name shows at once, on the same entry.
    ListMaJ(selection);
}

void TrianglesDialog::OnTriDoubleClic(wxCommandEvent& event)
{
    OnTriProp(event);
}

void TrianglesDialog::OnTriSuppr(wxCommandEvent&)
{
    const int selection = list_tri->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    // Deleting entry 2 then selects entry 1; deleting entry 0 asks ListMaJ for -1, which leaves no
    // selection and greys both move buttons.
    Frame()->SupprTri(selection);
    // The entry before the deleted one stays selected, if there is one.
    ListMaJ(selection - 1);
}

void TrianglesDialog::OnTriUp(wxCommandEvent&)
{
    const int selection = list_tri->GetSelection();
    if (selection == wxNOT_FOUND || selection == 0)
        return;
    CMainFrame& frame = *Frame();
    frame.UpTriangle(selection);
    // The selection follows the step: starting at entry 2, two clicks pass 2, then 1 to
    // UpTriangle, and at 0 the button greys out.
    ListMaJ(selection - 1);
    frame.Actualiser();
}

void TrianglesDialog::OnTriDown(wxCommandEvent&)
{
    const int selection = list_tri->GetSelection();
    const int count = static_cast<int>(list_tri->GetCount());
    // The last row has no next one: with four entries, row 3 stops here, while row 2 goes on and
    // the selection moves to 3.
    if (selection == wxNOT_FOUND || selection == count - 1)
        return;
    CMainFrame& frame = *Frame();
    frame.DownTriangle(selection);
    ListMaJ(selection + 1);
    frame.Actualiser();
}
