#pragma once

// Waiting on the toolkit's event loop, shared by the tests and the benchmarks.

#include <functional>

// Runs the event loop until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000);

// Lets pending events, repaints and idle work run for a short while.
void Flush(int milliseconds = 50);

// Runs the event loop until the condition holds or the time runs out, without
// handing it the queued user input, which stays queued for later: while a
// modal dialog is up, a real user's clicks do not reach the main window
// either.
bool WaitWithoutInput(const std::function<bool()>& condition, int milliseconds);
