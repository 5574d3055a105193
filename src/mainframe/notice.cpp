#include "mainframe/notice.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
enum
{
    ID_NOTICE_ACTION = wxID_HIGHEST + 1,
};
constexpr int kBorder = 6;
} // namespace

wxBEGIN_EVENT_TABLE(Notice, wxPanel)
    EVT_BUTTON(ID_NOTICE_ACTION, Notice::OnAction)
    EVT_BUTTON(wxID_CLOSE, Notice::OnClose)
    EVT_SIZE(Notice::OnSize)
wxEND_EVENT_TABLE()

Notice::Notice(wxWindow* parent, wxWindow* keysTo) : wxPanel(parent, wxID_ANY), keysTo(keysTo)
{
    Hide();
    label = new wxStaticText(this, wxID_ANY, wxString());
    actionButton = new wxButton(this, ID_NOTICE_ACTION, wxString());
    closeButton = new wxButton(this, wxID_CLOSE, "Fermer");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(label, wxSizerFlags(1).CentreVertical().Border(wxALL, kBorder));
    sizer->Add(actionButton, wxSizerFlags().CentreVertical().Border(wxALL, kBorder));
    sizer->Add(closeButton, wxSizerFlags().CentreVertical().Border(wxALL, kBorder));
    SetSizer(sizer);
}

void Notice::ShowMessage(const wxString& message, const wxString& actionLabel, std::function<void()> todo)
{
    text = message;
    action = std::move(todo);
    actionButton->SetLabel(actionLabel);
    actionButton->Show(!actionLabel.empty());
    Show();
    // Wrapped to the width that the window's layout gives it.
    RelayoutWindow();
    Wrap();
    RelayoutWindow();
}

void Notice::Dismiss()
{
    if (!IsShown())
        return;
    const wxWindow* focus = FindFocus();
    const bool hadKeys = focus && (focus == this || focus->GetParent() == this);
    Hide();
    RelayoutWindow();
    // GTK leaves the keys nowhere once the focused button is hidden.
    if (hadKeys)
        keysTo->SetFocus();
}

void Notice::OnAction(wxCommandEvent&)
{
    Dismiss();
    // Moved out first: the action may show another message.
    const std::function<void()> todo = std::move(action);
    action = nullptr;
    if (todo)
        todo();
}

void Notice::OnClose(wxCommandEvent&)
{
    Dismiss();
}

void Notice::OnSize(wxSizeEvent& event)
{
    // The panel's own layout still runs.
    event.Skip();
    if (IsShown() && GetClientSize().x != wrappedWidth && Wrap())
        CallAfter(&Notice::RelayoutWindow);
}

bool Notice::Wrap()
{
    const int width = GetClientSize().x;
    if (width <= 0)
        return false;
    wrappedWidth = width;
    const wxString before = label->GetLabel();
    // What the buttons and the borders take of the width; the rest is the text's.
    label->SetLabelText(wxString());
    label->InvalidateBestSize();
    const int others = GetSizer()->CalcMin().x;
    label->SetLabelText(text);
    label->Wrap(std::max(width - others, 1));
    label->InvalidateBestSize();
    return label->GetLabel() != before;
}

void Notice::RelayoutWindow()
{
    GetParent()->Layout();
    Layout();
}
