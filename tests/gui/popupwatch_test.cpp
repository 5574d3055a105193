// The watch on the context menus: a menu that its keys leave open is closed
// and reported, instead of hanging the test in the popup's own loop.

#include <wx/menu.h>

#include "guitest.h"
#include "popupwatch.h"
#include "scenesetup.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

TEST_F(MainFrameTest, AContextMenuLeftOpenIsClosedAndReported)
{
    // Types nothing into it; the guard is short, as no key is awaited.
    PopupWatch popups(*frame, [](wxMenu&) {}, 300);
    popups.RightClick(frame->GetCanvas()->ClientToScreen(SceneToPixel(*frame, 0, 0)));
    const ::testing::AssertionResult done = popups.OpenedAndClosed();
    EXPECT_FALSE(done);
    EXPECT_STREQ(done.message(), "a context menu stayed open after its keys");
    EXPECT_FALSE(popups.IsUp());
}
