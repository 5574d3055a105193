#include "popupwatch.h"

#include <cstdlib>
#include <utility>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include "eventwait.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
// GTK's default double-click time and distance, with a margin.
constexpr long kDoubleClickMs = 600;
constexpr int kDoubleClickDistance = 8;
} // namespace

PopupWatch::PopupWatch(CMainFrame& frame, Opened opened, int guardMs)
    : frame(frame), opened(std::move(opened)), guardMs(guardMs)
{
    // Bound with this handler: the toolkit undoes the binding when either
    // side goes first.
    frame.Bind(wxEVT_MENU_OPEN, &PopupWatch::OnMenuOpen, this);
}

void PopupWatch::OnMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    wxMenu* const opening = event.GetMenu();
    if (menu || !opening || (opening != frame.GetMenuFond() && opening != frame.GetMenuTri()))
        return;
    menu = opening;
    if (opened)
        opened(*menu);
    else
        Then(50, [] { TypeKeys({WXK_ESCAPE}); });
    guard.Run(guardMs, [this] {
        if (!IsUp())
            return;
        stuck = true;
        TypeKeys({WXK_ESCAPE, WXK_ESCAPE, WXK_ESCAPE, WXK_ESCAPE});
    });
}

void PopupWatch::RightClick(const wxPoint& screen)
{
    Reset();
    const auto near = [](const wxPoint& a, const wxPoint& b) {
        return std::abs(a.x - b.x) <= kDoubleClickDistance && std::abs(a.y - b.y) <= kDoubleClickDistance;
    };
    // GTK takes two clicks for a double click by where they fall in their
    // window, not on the screen: the same spot of a canvas that the toolbar
    // has moved meanwhile is a double click too.
    const wxPoint inCanvas = frame.GetCanvas()->ScreenToClient(screen);
    // Nothing marks the end of the double-click time but the clock.
    if ((near(screen, lastRightClick) || near(inCanvas, lastRightClickInCanvas)) &&
        sinceRightClick.Time() < kDoubleClickMs)
        Flush(static_cast<int>(kDoubleClickMs - sinceRightClick.Time()));
    lastRightClick = screen;
    lastRightClickInCanvas = inCanvas;
    wxUIActionSimulator simulator;
    simulator.MouseMove(screen);
    EXPECT_TRUE(Settle()) << "the toolkit never settled after the pointer's move";
    simulator.MouseDown(wxMOUSE_BTN_RIGHT);
    simulator.MouseUp(wxMOUSE_BTN_RIGHT);
    sinceRightClick.Start();
}

void PopupWatch::Then(int milliseconds, std::function<void()> what)
{
    keys.Run(milliseconds, std::move(what));
}

bool PopupWatch::IsUp() const
{
    return menu && menu->GetWindow();
}

::testing::AssertionResult PopupWatch::OpenedAndClosed(int openMs, int closeMs)
{
    // The popup's loop runs inside these waits, and has ended when they see
    // the menu.
    const bool open = WaitFor([this] { return menu != nullptr; }, openMs);
    const bool closed = open && WaitFor([this] { return !IsUp(); }, closeMs);
    const bool closedByGuard = stuck;
    Reset();
    if (!open)
        return ::testing::AssertionFailure() << "no context menu opened";
    if (!closed)
        return ::testing::AssertionFailure() << "the context menu stayed open";
    if (closedByGuard)
        return ::testing::AssertionFailure() << "a context menu stayed open after its keys";
    return ::testing::AssertionSuccess();
}

void PopupWatch::Reset()
{
    keys.Stop();
    guard.Stop();
    menu = nullptr;
    stuck = false;
}
