#pragma once

// Driving the running program with real input while a popup menu or a
// modal dialog runs its own event loop.

#include <functional>
#include <utility>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>

// Runs an action once, a little after being started, from whatever event
// loop is running then (a popup menu's or a modal dialog's own).
class Later : public wxTimer
{
public:
    void Run(int milliseconds, std::function<void()> what)
    {
        action = std::move(what);
        StartOnce(milliseconds);
    }
    void Notify() override
    {
        auto run = std::move(action);
        action = nullptr;
        if (run)
            run();
    }

private:
    std::function<void()> action;
};

// Real key presses, each sent to whatever window has the focus.
inline void TypeKeys(const std::vector<int>& keys)
{
    wxUIActionSimulator simulator;
    for (int key : keys)
        simulator.Char(key);
}
