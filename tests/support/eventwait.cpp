#include "eventwait.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() > milliseconds)
            return false;
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

void Flush(int milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds)
    {
        wxYield();
        wxMilliSleep(5);
    }
}

bool WaitWithoutInput(const std::function<bool()>& condition, int milliseconds)
{
    wxGUIEventLoop scratch;
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() > milliseconds)
            return false;
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        (loop ? loop : &scratch)->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
        wxMilliSleep(5);
    }
    return true;
}
