#include "eventwait.h"

#include <wx/app.h>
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
