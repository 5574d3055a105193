#pragma once

// Waiting on the toolkit's event loop, shared by the tests and the benchmarks.

#include <functional>

#include <wx/event.h>

class wxWindow;

// How long a wait gives what it waits for before it fails. A loaded machine
// may take seconds for what takes milliseconds when idle, and a deadline only
// costs time when the awaited thing never comes.
constexpr int kWaitMs = 20000;

// Runs the event loop until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = kWaitMs);

// Lets everything already pending run, and what that makes pending in turn:
// syncs with the X server, so that every request made so far (input
// synthesized through XTest included) has been handled and the events it
// caused are queued, then dispatches until the toolkit has no event, no
// queued wxWidgets event and no idle work left, and starts again until a pass
// finds nothing. False if it is still busy at the deadline. What GTK leaves
// to its next frame (a relayout, a repaint) is not pending yet: wait for it.
[[nodiscard]] bool Settle(int milliseconds = kWaitMs);

// Waits for the next frame of `window`'s top-level window (GTK's layout and
// paint of it done), then settles: a window shown, hidden or resized is laid
// out at GTK's next frame, which no queued event announces. False if no
// frame came, or the toolkit never settled after it.
[[nodiscard]] bool NextFrame(wxWindow& window, int milliseconds = kWaitMs);

// Lets the event loop run for a fixed time: for the benchmarks' pauses and
// for the few waits that no event marks the end of.
void Flush(int milliseconds = 50);

// Runs the event loop until the condition holds or the time runs out, without
// handing it the queued user input, which stays queued for later: while a
// modal dialog is up, a real user's clicks do not reach the main window
// either.
bool WaitWithoutInput(const std::function<bool()>& condition, int milliseconds);

// Counts a window's paint events from its making on: a repaint that GTK
// leaves to its next frame is waited for by its count.
class PaintWatch : public wxEvtHandler
{
public:
    explicit PaintWatch(wxWindow& window);

    int Count() const { return count; }

private:
    void OnPaint(wxPaintEvent& event);

    int count = 0;
};
