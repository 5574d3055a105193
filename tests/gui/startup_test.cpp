#include <wx/menu.h>
#include <wx/toolbar.h>

#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"

using StartupTest = MainFrameTest;

TEST_F(StartupTest, WindowTitlePositionAndSize)
{
    EXPECT_EQ(frame->GetTitle(), "Kavoru");
    EXPECT_EQ(frame->GetSize(), wxSize(500, 500));
}
