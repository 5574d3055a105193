#pragma once

#include <functional>

#include <wx/panel.h>
#include <wx/string.h>

class wxButton;
class wxStaticText;

// A message across the top of the main window, above the canvas: its text
// wrapped to the window's width, so that it shows whole, a "Fermer" button
// and, where there is something to do about it, a button of its own.
// Hidden until a message is shown.
class Notice : public wxPanel
{
public:
    // Once the notice hides, the keys go to `keysTo` if they were its.
    Notice(wxWindow* parent, wxWindow* keysTo);

    // Shows `text`; with an `actionLabel`, a button that hides the notice,
    // then calls `action`.
    void ShowMessage(const wxString& text, const wxString& actionLabel = wxString(),
                     std::function<void()> action = {});
    // Hides it; the keys go back to the window's main control if they were
    // the notice's.
    void Dismiss();

    // The text shown, unwrapped; empty while hidden.
    wxString GetMessage() const { return IsShown() ? text : wxString(); }
    wxButton* GetActionButton() const { return actionButton; }
    wxButton* GetCloseButton() const { return closeButton; }

private:
    void OnAction(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    // Breaks the text into lines that fit the notice's width beside its
    // buttons; true when the lines changed.
    bool Wrap();
    void RelayoutWindow();

    wxWindow* keysTo;
    wxStaticText* label = nullptr;
    wxButton* actionButton = nullptr;
    wxButton* closeButton = nullptr;
    wxString text;
    std::function<void()> action;
    int wrappedWidth = -1;

    wxDECLARE_EVENT_TABLE();
};
