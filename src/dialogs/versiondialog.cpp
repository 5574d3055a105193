/*
 * Builds a version text and an OK button, centred one above the other; the dialog owns both
 * controls and keeps no pointer to them, as it has no getters.
 */
#include "dialogs/versiondialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/finishdialog.h"
#include "dialogs/dialogids.h"
#include "platform/accessible.h"

// No entries: wxDialog's own handling of wxID_OK ends the dialog.
wxBEGIN_EVENT_TABLE(VersionDialog, wxDialog)
wxEND_EVENT_TABLE()

VersionDialog::VersionDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* const sizer = new wxBoxSizer(wxVERTICAL);
    auto* text_title = new wxStaticText(this, ID_LABEL, "Version 1.0", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE);
    auto* button_ok = new wxButton(this, wxID_OK, "OK");

    sizer->Add(text_title, 0, wxALL | wxALIGN_CENTRE, 5);
    sizer->Add(button_ok, 0, wxALL | wxALIGN_CENTRE, 5);

    FinishDialog(*this, sizer);
}
