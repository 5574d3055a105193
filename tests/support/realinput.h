#pragma once

// Driving the running program with real input while a popup menu or a
// modal dialog runs its own event loop.

#include <functional>
#include <utility>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include "eventwait.h"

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

// Runs `action` from the event loop once `condition` holds, for at most
// `seconds`, whatever modal loop is running then.
class When : public wxTimer
{
public:
    When(std::function<bool()> condition, std::function<void()> action, int seconds = kWaitMs / 1000)
        : condition(std::move(condition)), action(std::move(action)), ticksLeft(seconds * 50)
    {
        Start(20);
    }
    void Notify() override
    {
        const bool expired = --ticksLeft < 0;
        if (expired || condition())
        {
            Stop();
            if (!expired)
                action();
        }
    }

private:
    std::function<bool()> condition;
    std::function<void()> action;
    int ticksLeft;
};

// Real key presses, each sent to whatever window has the focus.
inline void TypeKeys(const std::vector<int>& keys)
{
    wxUIActionSimulator simulator;
    for (int key : keys)
        simulator.Char(key);
}
