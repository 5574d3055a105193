#pragma once

// Two ways of answering the program's modal dialogs in tests.
//
// wxExpectModal<...> (with wxTEST_DIALOG) answers a dialog without showing
// it: OnInvoked sets the controls as the user would and returns the code
// that the dialog's OK would give.
//
// ModalDriver lets a dialog run its real modal loop and acts inside it once
// it is on screen: a real click, a real key, a close event. It follows a list
// of expected dialogs, or asks a function how to answer each dialog, which
// may also end it at once (the random run's user).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/colour.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "dialogs/couleurdialog.h"
#include "dialogs/epaisseurdialog.h"
#include "dialogs/trianglesdialog.h"
#include "dialogs/tripropdialog.h"
#include "dialogs/versiondialog.h"
#include "eventwait.h"

class wxButton;
class wxDialog;
class wxListBox;
class wxWindow;

// What a dialog showed when it was opened.
struct DialogShown
{
    int thickness = -1;
    wxColour colour;
    wxString name;
};

// Fields typed into the properties dialog; the others are left alone.
struct TriPropEdit
{
    const char* name = nullptr; // UTF-8
    int thickness = -1;
    wxColour colour;
};

namespace dialoghooks_detail
{
inline wxColour SliderColour(wxSlider* red, wxSlider* green, wxSlider* blue)
{
    return wxColour(red->GetValue(), green->GetValue(), blue->GetValue());
}

inline void SetSliders(const wxColour& colour, wxSlider* red, wxSlider* green, wxSlider* blue)
{
    red->SetValue(colour.Red());
    green->SetValue(colour.Green());
    blue->SetValue(colour.Blue());
}
} // namespace dialoghooks_detail

// The user moves the slider to `thickness` (if given) and presses OK, which
// ends this dialog with the slider's position.
template <>
class wxExpectModal<EpaisseurDialog> : public wxExpectModalBase<EpaisseurDialog>
{
public:
    explicit wxExpectModal(int thickness = -1, DialogShown* shown = nullptr)
        : thickness(thickness), shown(shown)
    {
    }

protected:
    int OnInvoked(EpaisseurDialog* dialog) const override
    {
        if (shown)
            shown->thickness = dialog->GetItemSlider()->GetValue();
        if (thickness >= 0)
            dialog->GetItemSlider()->SetValue(thickness);
        return dialog->GetItemSlider()->GetValue();
    }

private:
    int thickness;
    DialogShown* shown;
};

// The user sets the sliders to `colour` (if valid) and presses OK.
template <>
class wxExpectModal<CouleurDialog> : public wxExpectModalBase<CouleurDialog>
{
public:
    explicit wxExpectModal(const wxColour& colour = wxNullColour, DialogShown* shown = nullptr)
        : colour(colour), shown(shown)
    {
    }

protected:
    int OnInvoked(CouleurDialog* dialog) const override
    {
        using namespace dialoghooks_detail;
        if (shown)
            shown->colour = SliderColour(dialog->GetItemRouge(), dialog->GetItemVert(),
                                         dialog->GetItemBleu());
        if (colour.IsOk())
            SetSliders(colour, dialog->GetItemRouge(), dialog->GetItemVert(), dialog->GetItemBleu());
        return wxID_OK;
    }

private:
    wxColour colour;
    DialogShown* shown;
};

// The user types `name`, sets the thickness and the colour (each only if
// given) and presses OK.
template <>
class wxExpectModal<TriPropDialog> : public wxExpectModalBase<TriPropDialog>
{
public:
    using Edit = TriPropEdit;

    explicit wxExpectModal(const Edit& edit = Edit(), DialogShown* shown = nullptr)
        : edit(edit), shown(shown)
    {
    }

protected:
    int OnInvoked(TriPropDialog* dialog) const override
    {
        using namespace dialoghooks_detail;
        if (shown)
        {
            shown->thickness = dialog->GetItemSpin()->GetValue();
            shown->colour = SliderColour(dialog->GetItemRouge(), dialog->GetItemVert(),
                                         dialog->GetItemBleu());
            shown->name = dialog->GetItemNom()->GetValue();
        }
        if (edit.name)
            dialog->GetItemNom()->SetValue(wxString::FromUTF8(edit.name));
        if (edit.thickness >= 0)
            dialog->GetItemSpin()->SetValue(edit.thickness);
        if (edit.colour.IsOk())
            SetSliders(edit.colour, dialog->GetItemRouge(), dialog->GetItemVert(),
                       dialog->GetItemBleu());
        return wxID_OK;
    }

private:
    Edit edit;
    DialogShown* shown;
};

// The user does `actions` in the management dialog, then presses OK.
template <>
class wxExpectModal<TrianglesDialog> : public wxExpectModalBase<TrianglesDialog>
{
public:
    explicit wxExpectModal(std::function<void(TrianglesDialog&)> actions = {})
        : actions(std::move(actions))
    {
    }

protected:
    int OnInvoked(TrianglesDialog* dialog) const override
    {
        if (actions)
            actions(*dialog);
        return wxID_OK;
    }

private:
    std::function<void(TrianglesDialog&)> actions;
};

// An error box with the caption and style of the file commands' messages,
// or, with its title and icon, their notice of a backup left behind.
class ExpectFileError : public wxExpectModalBase<wxMessageDialog, ExpectFileError>
{
public:
    explicit ExpectFileError(const wxString& text, const wxString& title = "Erreur", long icon = wxICON_ERROR)
        : text(text), title(title), icon(icon)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), text);
        EXPECT_EQ(dialog->GetTitle(), title);
        EXPECT_EQ(dialog->GetParent(), wxTheApp->GetTopWindow());
        const long style = dialog->GetMessageDialogStyle();
        EXPECT_TRUE((style & icon) && (style & wxOK) && (style & wxCENTRE));
        return wxID_OK;
    }

    wxString text;
    wxString title;
    long icon;
};

// Chooses a path in a file dialog, as the user would, and answers with id.
// The GTK chooser only takes paths that exist when they are chosen; what
// happens to the file system between the choice and the command's work is
// done by `meanwhile`.
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile>
{
public:
    explicit ExpectFile(const std::string& path, int id = wxID_OK,
                        std::function<void()> meanwhile = {})
        : path(path), id(id), meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        dialog->SetPath(path);
        // The chooser takes the path in asynchronously.
        EXPECT_TRUE(WaitFor([&] { return dialog->GetPath() == path; }))
            << "the dialog reports \"" << dialog->GetPath() << "\" for " << path;
        if (meanwhile)
            meanwhile();
        return id;
    }

    wxString path;
    int id;
    std::function<void()> meanwhile;
};

// The file chooser that a command shows, as the command made it, given to
// `inspect` before it comes on screen, then cancelled.
class InspectFile : public wxExpectModalBase<wxFileDialog, InspectFile>
{
public:
    explicit InspectFile(std::function<void(wxFileDialog&)> inspect) : inspect(std::move(inspect)) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        inspect(*dialog);
        return wxID_CANCEL;
    }

    std::function<void(wxFileDialog&)> inspect;
};

// Lets the file choosers that commands show come on screen for real, and
// gives each to `seen` as it opens: for tests that drive GTK's chooser
// itself while it runs.
class ChooserOnScreen : public wxModalDialogHook
{
public:
    explicit ChooserOnScreen(std::function<void(wxFileDialog&)> seen) : seen(std::move(seen)) { Register(); }
    ~ChooserOnScreen() override { Unregister(); }
    ChooserOnScreen(const ChooserOnScreen&) = delete;
    ChooserOnScreen& operator=(const ChooserOnScreen&) = delete;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
            seen(*chooser);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxFileDialog&)> seen;
};

// The user reads the version and presses OK.
template <>
class wxExpectModal<VersionDialog> : public wxExpectModalBase<VersionDialog>
{
protected:
    int OnInvoked(VersionDialog*) const override { return wxID_OK; }
};

// Lets dialogs run their real modal loop and acts in each once it is on
// screen. Either each dialog is expected in turn (Then), or a function
// answers every dialog as it opens. A dialog still open long after its
// action is ended with the driver's stuck code, and one that no step
// expects with kUnexpected, so that a test fails instead of hanging.
class ModalDriver : public wxModalDialogHook
{
public:
    static constexpr int kStuck = -1000;
    static constexpr int kUnexpected = -1001;

    // What to do with a dialog as it opens.
    struct Answer
    {
        // Ends it at once with `code`: it never comes on screen.
        static Answer Now(int code) { return Answer{code, {}}; }
        // Lets it come on screen and runs the action (never empty) in it.
        static Answer OnScreen(std::function<void(wxDialog&)> action)
        {
            return Answer{wxID_NONE, std::move(action)};
        }

        int code = wxID_NONE;
        std::function<void(wxDialog&)> action;
    };
    using Answerer = std::function<Answer(wxDialog&)>;

    // Expects the dialogs given with Then, one after the other.
    ModalDriver();
    // Answers every dialog through `answerer`. A dialog left on screen is
    // acted in `reactionMs` after it appears, as a person takes a moment, and
    // ended with `stuckCode` if still open long after its action.
    ModalDriver(Answerer answerer, int reactionMs, int stuckCode);
    ~ModalDriver() override;

    // Expects the next modal dialog to be a D and runs the action in it.
    template <class D>
    ModalDriver& Then(std::function<void(D&)> action)
    {
        steps.push_back(Step{[](wxDialog& dialog) {
                                 if constexpr (std::is_same_v<D, wxDialog>)
                                     return true;
                                 else
                                     return dynamic_cast<D*>(&dialog) != nullptr;
                             },
                             [action](wxDialog& dialog) { action(dynamic_cast<D&>(dialog)); }});
        return *this;
    }

    // The return codes of the dialogs that ran, in the order they ended.
    const std::vector<int>& Codes() const { return codes; }

    // Every step ran on a dialog of its type and no other dialog appeared.
    ::testing::AssertionResult AllDone() const;

    // What went wrong so far, taken out: for a run that goes on.
    std::vector<std::string> TakeErrors();

    // Dialogs running their own modal loop now (those left on screen).
    bool AnyRunning() const { return !pollers.empty(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Step
    {
        std::function<bool(wxDialog&)> matches;
        std::function<void(wxDialog&)> action;
    };
    class Poller;

    Answer NextStep(wxDialog& dialog, int& failCode);

    Answerer answerer;
    int reactionMs = 0;
    int stuckCode = kStuck;
    std::deque<Step> steps;
    std::map<wxDialog*, std::unique_ptr<Poller>> pollers;
    std::vector<int> codes;
    std::vector<std::string> errors;
};

// The user's ways out of a modal dialog, each for real.

// The title bar's close box (or the system menu's Close): the toolkit turns
// it into this close event on the dialog.
void SendCloseBox(wxDialog& dialog);

// Input through the X server returns once what it caused has run.

// The Escape key, typed through the X server with the dialog focused.
void TypeEscape(wxDialog& dialog);

// A key typed through the X server with the focus given to `window` first.
void TypeKeyIn(wxWindow& window, int key);

// Keys typed through the X server into the dialog, to whichever of its
// controls has the focus.
void TypeIntoDialog(wxDialog& dialog, const std::vector<int>& keys);

// A left click at the centre of a window, through the X server.
void ClickForReal(wxWindow& window);

// A button pressed as the toolkit reports it: a button event sent through
// the button's event handler.
void PressButton(wxButton& button);

// An entry selected in a list as the toolkit reports a user's selection.
void SelectEntry(wxListBox& list, int index);
