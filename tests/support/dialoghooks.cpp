#include "dialoghooks.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "guitest.h"
#include "realinput.h"

namespace
{
// A dialog still open this long after its action was left open by it: only
// a failure waits this out, so it is long enough for a loaded machine.
constexpr long kStillOpenMs = kWaitMs;
} // namespace

// Waits until its dialog is modal and on screen, and a moment more, runs the
// action once, then watches that the dialog goes away.
class ModalDriver::Poller : public wxTimer
{
public:
    Poller(wxDialog& dialog, std::function<void(wxDialog&)> action, int reactionMs, int failCode,
           std::vector<std::string>& errors)
        : dialog(dialog), action(std::move(action)), reactionMs(reactionMs), failCode(failCode),
          errors(errors)
    {
        Start(10);
    }

    void Notify() override
    {
        if (!dialog.IsModal())
        {
            // Ended by its action, or not yet in its loop.
            if (acted)
                Stop();
            return;
        }
        if (!acted)
        {
            if (!dialog.IsShownOnScreen())
                return;
            if (!seen)
            {
                seen = true;
                watch.Start();
            }
            if (watch.Time() < reactionMs)
                return;
            acted = true;
            watch.Start();
            // The action may run a nested modal loop; keep this timer quiet
            // meanwhile so that it cannot re-enter.
            Stop();
            action(dialog);
            if (dialog.IsModal())
                Start(10);
            return;
        }
        if (watch.Time() > kStillOpenMs)
        {
            Stop();
            errors.push_back(("\"" + dialog.GetTitle() + "\" was still open after its step").utf8_string());
            dialog.EndModal(failCode);
        }
    }

private:
    wxDialog& dialog;
    std::function<void(wxDialog&)> action;
    const int reactionMs;
    const int failCode;
    std::vector<std::string>& errors;
    bool seen = false;
    bool acted = false;
    wxStopWatch watch;
};

ModalDriver::ModalDriver()
{
    Register();
}

ModalDriver::ModalDriver(Answerer answerer, int reactionMs, int stuckCode)
    : answerer(std::move(answerer)), reactionMs(reactionMs), stuckCode(stuckCode)
{
    Register();
}

ModalDriver::~ModalDriver()
{
    Unregister();
}

int ModalDriver::Enter(wxDialog* dialog)
{
    int failCode = stuckCode;
    Answer answer = answerer ? answerer(*dialog) : NextStep(*dialog, failCode);
    if (answer.code == wxID_NONE)
        pollers[dialog] =
            std::make_unique<Poller>(*dialog, std::move(answer.action), reactionMs, failCode, errors);
    return answer.code;
}

ModalDriver::Answer ModalDriver::NextStep(wxDialog& dialog, int& failCode)
{
    const auto endAsUnexpected = [](wxDialog& d) { d.EndModal(kUnexpected); };
    if (steps.empty())
    {
        errors.push_back(("unexpected dialog \"" + dialog.GetTitle() + "\"").utf8_string());
        failCode = kUnexpected;
        return Answer::OnScreen(endAsUnexpected);
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    if (!step.matches(dialog))
    {
        errors.push_back(("dialog \"" + dialog.GetTitle() + "\" is not the one expected").utf8_string());
        failCode = kUnexpected;
        return Answer::OnScreen(endAsUnexpected);
    }
    return Answer::OnScreen(std::move(step.action));
}

void ModalDriver::Exit(wxDialog* dialog)
{
    codes.push_back(dialog->GetReturnCode());
    // The dialog may be destroyed as soon as its loop ends: its poller goes
    // with the loop.
    pollers.erase(dialog);
}

::testing::AssertionResult ModalDriver::AllDone() const
{
    if (errors.empty() && steps.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const std::string& error : errors)
        failure << error << "; ";
    if (!steps.empty())
        failure << steps.size() << " expected dialog(s) never shown";
    return failure;
}

std::vector<std::string> ModalDriver::TakeErrors()
{
    std::vector<std::string> taken;
    taken.swap(errors);
    return taken;
}

void SendCloseBox(wxDialog& dialog)
{
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dialog.GetId());
    close.SetEventObject(&dialog);
    close.SetCanVeto(true);
    dialog.GetEventHandler()->ProcessEvent(close);
}

namespace
{
// Runs what the input so far left pending, so that the next input finds the
// windows as it made them, or the test finds the input's effects.
void SettleAfter(const char* input)
{
    EXPECT_TRUE(Settle()) << "the toolkit never settled after " << input;
}

// Puts the pointer over the window and its dialog in front, so that the X
// server routes the keyboard to that dialog.
void BringToFront(wxWindow& window)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(window.GetScreenRect().GetPosition() + wxPoint(3, 3));
    wxGetTopLevelParent(&window)->Raise();
    SettleAfter("raising a dialog");
}
} // namespace

void TypeEscape(wxDialog& dialog)
{
    TypeKeyIn(dialog, WXK_ESCAPE);
}

void TypeKeyIn(wxWindow& window, int key)
{
    BringToFront(window);
    window.SetFocus();
    SettleAfter("focusing a control");
    wxUIActionSimulator simulator;
    simulator.Char(key);
    SettleAfter("a key typed into a dialog");
}

void TypeIntoDialog(wxDialog& dialog, const std::vector<int>& keys)
{
    BringToFront(dialog);
    TypeKeys(keys);
    SettleAfter("keys typed into a dialog");
}

void ClickForReal(wxWindow& window)
{
    const wxRect rect = window.GetScreenRect();
    wxUIActionSimulator simulator;
    simulator.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    SettleAfter("the pointer's move");
    simulator.MouseClick();
    SettleAfter("a click");
}

void PressButton(wxButton& button)
{
    wxCommandEvent event(wxEVT_BUTTON, button.GetId());
    event.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(event);
}

void SelectEntry(wxListBox& list, int index)
{
    list.SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, list.GetId());
    event.SetEventObject(&list);
    event.SetInt(index);
    if (index >= 0)
        event.SetString(list.GetString(index));
    list.GetEventHandler()->ProcessEvent(event);
}
