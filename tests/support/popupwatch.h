#pragma once

// The main window's context menus, popped up by right clicks. A popup runs
// a loop of its own inside the handler of the click that opened it, so what
// happens in it happens from timers: keys typed into the menu once it is up
// and, should it still be up long after, a guard that closes it, so that a
// test fails instead of hanging.

#include <functional>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/stopwatch.h>

#include "eventwait.h"
#include "realinput.h"

class CMainFrame;
class wxMenu;
class wxMenuEvent;

class PopupWatch : public wxEvtHandler
{
public:
    // Called as a context menu opens, to read what it shows and plan what is
    // typed into it (Then). Without it, the menu is closed with Escape.
    using Opened = std::function<void(wxMenu& menu)>;

    // A menu still up `guardMs` after it opened was left open by its keys:
    // only a failure waits that out, so it is long enough for a loaded
    // machine.
    explicit PopupWatch(CMainFrame& frame, Opened opened = nullptr, int guardMs = kWaitMs);

    // A real right click at a point of the screen. Two close together in time
    // and place make a double click, which opens no menu: the toolkit's
    // double-click time is left between them.
    void RightClick(const wxPoint& screen);

    // Runs `what` in `milliseconds`, from within the popup's loop while it
    // is up, in place of what was due.
    void Then(int milliseconds, std::function<void()> what);

    // The menu seen is still on screen.
    bool IsUp() const;

    // Waits for a context menu to open and then to close; says which did
    // not happen, or that the guard had to close it. The watch then waits
    // for the next menu.
    ::testing::AssertionResult OpenedAndClosed(int openMs = kWaitMs, int closeMs = kWaitMs);

    // Forgets the menu seen and stops what was due.
    void Reset();

private:
    void OnMenuOpen(wxMenuEvent& event);

    CMainFrame& frame;
    Opened opened;
    const int guardMs;
    wxMenu* menu = nullptr; // the first context menu that opened since Reset
    bool stuck = false;     // the guard closed it
    Later keys;
    Later guard;
    wxStopWatch sinceRightClick;
    wxPoint lastRightClick = wxDefaultPosition;
    wxPoint lastRightClickInCanvas = wxDefaultPosition;
};
