// Kavoru from the keyboard: real key presses through the X server, with the
// canvas focused as after start-up.

#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"

namespace
{
class KeyboardTest : public MainFrameTest
{
protected:
    void Press(int key, int modifiers = wxMOD_NONE)
    {
        frame->Raise();
        frame->GetCanvas()->SetFocus();
        Flush(60);
        wxUIActionSimulator simulator;
        simulator.Char(key, modifiers);
        Flush(60);
    }

    void Triangles(int count)
    {
        frame->SetNumTri(0);
        for (int i = 0; i < count; ++i)
            AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(200, 0, 0), "t");
        frame->MiseAJour();
        frame->Actualiser();
    }

    // Drawing mode and the tool's pressed and enabled states, together.
    void ExpectDrawing(bool on, bool enabled = true)
    {
        EXPECT_EQ(frame->IsDrawing(), on);
        EXPECT_EQ(frame->GetMyToolbar()->GetToolState(ID_DRAW), on) << "the tool follows";
        EXPECT_EQ(frame->GetMyToolbar()->GetToolEnabled(ID_DRAW), enabled);
    }
};
} // namespace

// Ctrl-D is the "Dessiner" tool: on, then the canvas takes corners as from
// the tool, then off, keeping a half-entered triangle for later as the tool
// does.
TEST_F(KeyboardTest, CtrlDTogglesDrawingAsTheToolDoes)
{
    Press('d', wxMOD_CONTROL);
    ExpectDrawing(true);
    ReleaseAt(*frame, {{-100, -80}, {100, -80}});
    EXPECT_EQ(frame->GetCurPoint(), 2);

    Press('d', wxMOD_CONTROL);
    ExpectDrawing(false);
    EXPECT_EQ(frame->GetCurPoint(), 2) << "the construction waits, as with the tool";

    Press('d', wxMOD_CONTROL);
    ExpectDrawing(true);
    ReleaseAt(*frame, {{0, 100}});
    EXPECT_EQ(frame->GetNumTri(), 1);
    ExpectDrawing(true);
}

// While the drawing is full the tool is disabled, and so is Ctrl-D; a
// deletion gives both back.
TEST_F(KeyboardTest, CtrlDIsRefusedWhileTheDrawingIsFull)
{
    Triangles(MAX_TRIANGLES);
    Press('d', wxMOD_CONTROL);
    ExpectDrawing(false, false);
    ReleaseAt(*frame, {{-10, -10}, {10, -10}, {0, 10}});
    EXPECT_EQ(frame->GetNumTri(), MAX_TRIANGLES);

    frame->SupprTri(0);
    Press('d', wxMOD_CONTROL);
    ExpectDrawing(true);
}
