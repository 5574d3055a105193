#include "eventwait.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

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

bool Settle(int milliseconds)
{
    GdkDisplay* const display = gdk_display_get_default();
    wxStopWatch watch;
    for (;;)
    {
        // The server answers a sync after every request before it, XTest's
        // included (wxUIActionSimulator sends them on a connection of its
        // own and syncs it after each), so the events those caused are
        // queued here by now.
        gdk_display_sync(display);
        bool busy = false;
        while (gtk_events_pending())
        {
            gtk_main_iteration_do(FALSE);
            busy = true;
            if (watch.Time() > milliseconds)
                return false;
        }
        if (wxTheApp->HasPendingEvents())
        {
            wxTheApp->ProcessPendingEvents();
            busy = true;
        }
        // Idle time also deletes the windows that were destroyed.
        if (wxTheApp->ProcessIdle())
            busy = true;
        if (!busy)
            return true;
        if (watch.Time() > milliseconds)
            return false;
    }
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

PaintWatch::PaintWatch(wxWindow& window)
{
    // Bound with this handler: the toolkit undoes the binding when either
    // side goes first. Bound last, it runs before the window's own handlers.
    window.Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
}

void PaintWatch::OnPaint(wxPaintEvent& event)
{
    event.Skip();
    ++count;
}
