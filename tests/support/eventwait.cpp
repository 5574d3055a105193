#include "eventwait.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/toplevel.h>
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

namespace
{
void OnAfterPaint(GdkFrameClock*, gpointer done)
{
    *static_cast<bool*>(done) = true;
}
} // namespace

bool NextFrame(wxWindow& window, int milliseconds)
{
    GtkWidget* const top = wxGetTopLevelParent(&window)->GetHandle();
    GdkFrameClock* const clock = top ? gtk_widget_get_frame_clock(top) : nullptr;
    if (!clock)
        return false;
    bool painted = false;
    const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &painted);
    // The frame that comes runs whatever layout is queued before its paint.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    const bool came = WaitFor([&painted] { return painted; }, milliseconds);
    g_signal_handler_disconnect(clock, handler);
    return came && Settle(milliseconds);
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
