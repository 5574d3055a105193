// Drawn triangles moved in place with drawing mode off: dragged with the
// real pointer, picked and moved with real keys, through the X server.

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/image.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"
#include "scratchfolder.h"
#include "xkeys.h"
#include "xpointer.h"

namespace
{
using Corners = std::array<wxPoint, 3>;

const wxColour kRed(220, 30, 30);
const wxColour kGreen(30, 160, 60);

struct Key
{
    int code;
    int modifiers = wxMOD_NONE;
    int times = 1;
};

class EditTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        wxTheApp->SetTopWindow(frame);
        frame->SetClientSize(400, 300);
        ASSERT_TRUE(WaitFor([&] { return Canvas().GetClientSize() == wxSize(400, 300); }));
        // The green triangle lies over the red one's right corner.
        AppendTriangle(*frame, {-150, -100}, {-50, -100}, {-100, 0}, kRed, "rouge", 3);
        AppendTriangle(*frame, {-60, -110}, {40, -110}, {-10, -10}, kGreen, "vert", 5);
        frame->MiseAJour();
        frame->DrawingChanged();
        frame->Actualiser();
        before = frame->GetDrawing();
        frame->Raise();
        Canvas().SetFocus();
        ASSERT_TRUE(Settle());
    }

    void TearDown() override
    {
        ReleaseLeftButton();
        MainFrameTest::TearDown();
    }

    OpenGLCanvas& Canvas() { return *frame->GetCanvas(); }

    void PointerAt(const wxPoint& scene)
    {
        ASSERT_TRUE(PointerTo(Canvas(), SceneToPixel(*frame, scene.x, scene.y)))
            << "the canvas never saw the pointer at " << ::testing::PrintToString(scene);
    }

    void Button(bool down) { ASSERT_TRUE(LeftButton(Canvas(), down)) << "the canvas never saw the button"; }

    // Presses at the first point, moves through the others and releases.
    void Drag(const std::vector<wxPoint>& path)
    {
        PointerAt(path.front());
        Button(true);
        for (size_t i = 1; i < path.size(); ++i)
            PointerAt(path[i]);
        Button(false);
    }

    // A path from `from` to `to` in `steps` pointer moves.
    static std::vector<wxPoint> Path(const wxPoint& from, const wxPoint& to, int steps)
    {
        std::vector<wxPoint> path;
        for (int i = 0; i <= steps; ++i)
            path.push_back(from + wxPoint((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
        return path;
    }

    void Keys(const std::vector<Key>& keys)
    {
        std::vector<Keystroke> presses;
        for (const Key& key : keys)
            presses.insert(presses.end(), key.times, Keystroke{key.code, key.modifiers});
        ASSERT_TRUE(PressKeys(Canvas(), presses)) << "a key was not typed, or never handled";
    }

    // The drawing as it was set up, with one triangle's corners changed.
    drawing::Drawing With(int index, const Corners& corners) const
    {
        drawing::Drawing expected = before;
        for (int i = 0; i < 3; ++i)
            expected.triangles[index].corners[i] = {corners[i].x, corners[i].y};
        return expected;
    }

    std::string Description()
    {
        const char* text = atk_object_get_description(gtk_widget_get_accessible(Canvas().GetHandle()));
        return text ? text : "(none)";
    }

    drawing::Drawing before;
};
} // namespace

// The whole triangle follows the pointer from a press inside it, by the
// pointer's distance in scene units, and shows there; the other triangle,
// the names, colours, thicknesses and the order stay.
TEST_F(EditTest, ADragOfTheInsideMovesTheTriangleByThePointersDistance)
{
    Drag(Path({-10, -50}, {20, 30}, 8));
    EXPECT_EQ(frame->GetDrawing(), With(1, {{{-30, -30}, {70, -30}, {20, 70}}}));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 20, 40), kGreen)) << "where it went";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -10, -60), frame->GetBgColor())) << "where it was";
}

// A press within 6 pixels of a corner takes that corner alone, of the
// topmost triangle that has one there; a press further away, inside, takes
// the whole triangle.
TEST_F(EditTest, ADragFromACornerMovesThatCornerAlone)
{
    const struct
    {
        wxPoint press;
        int index;
        Corners moved; // after a drag of (+20, +10)
    } cases[] = {
        {{40, -110}, 1, {{{-60, -110}, {60, -100}, {-10, -10}}}},  // on the corner
        {{36, -106}, 1, {{{-60, -110}, {60, -100}, {-10, -10}}}},  // 5.7 pixels off, inside
        {{-154, -96}, 0, {{{-130, -90}, {-50, -100}, {-100, 0}}}}, // 5.7 pixels off, outside
        {{-50, -100}, 1, {{{-40, -100}, {60, -100}, {10, 0}}}},    // the red corner under the green inside
        {{-10, -18}, 1, {{{-40, -100}, {60, -100}, {10, 0}}}},     // 8 pixels off, inside
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.press));
        frame->SetDrawing(before);
        frame->Actualiser();
        Drag(Path(c.press, c.press + wxPoint(20, 10), 4));
        EXPECT_EQ(frame->GetDrawing(), With(c.index, c.moved));
    }
}

// However many pointer moves a drag takes, it is one step of the history.
TEST_F(EditTest, CtrlZTakesBackAWholeDragAndCtrlYDoesItAgain)
{
    Drag(Path({-10, -50}, {90, 40}, 25));
    const drawing::Drawing moved = With(1, {{{40, -20}, {140, -20}, {90, 80}}});
    ASSERT_EQ(frame->GetDrawing(), moved);

    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), before);
    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetNumTri(), 0) << "the step before was the set-up's";
    Keys({{'y', wxMOD_CONTROL}, {'y', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), moved);
}

// Escape in the middle of a drag, or the toolkit taking the pointer away,
// puts the triangle back and makes no step; the rest of the drag moves
// nothing.
TEST_F(EditTest, EscapeOrALostCaptureMidDragPutsTheTriangleBack)
{
    for (const bool escape : {true, false})
    {
        SCOPED_TRACE(escape ? "Escape" : "capture lost");
        PointerAt({-10, -50});
        Button(true);
        EXPECT_TRUE(Canvas().HasCapture());
        PointerAt({10, -40});
        PointerAt({30, -30});
        ASSERT_EQ(frame->GetDrawing(), With(1, {{{-20, -90}, {80, -90}, {30, 10}}})) << "it follows";
        if (escape)
        {
            Keys({{WXK_ESCAPE}});
            EXPECT_FALSE(Canvas().HasCapture());
        }
        else
        {
            // What the toolkit sends when another window takes the pointer.
            wxMouseCaptureLostEvent lost(Canvas().GetId());
            lost.SetEventObject(&Canvas());
            Canvas().GetEventHandler()->ProcessEvent(lost);
        }
        EXPECT_EQ(frame->GetDrawing(), before);
        EXPECT_TRUE(ColourNear(SceneColour(*frame, -10, -80), kGreen)) << "shown back";
        PointerAt({50, -20});
        Button(false);
        EXPECT_EQ(frame->GetDrawing(), before);
    }
    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetNumTri(), 0) << "no step was made";
}

// A click, or a press that the hand shakes by a pixel or two, moves nothing
// and makes no step.
TEST_F(EditTest, AClickWithoutADragChangesNothing)
{
    Drag({{-10, -50}});
    Drag({{-100, -60}, {-101, -61}, {-98, -60}, {-99, -59}});
    EXPECT_EQ(frame->GetDrawing(), before);
    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetNumTri(), 0) << "the set-up's step was the last";
    Keys({{'y', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), before);
}

// A drag that runs off the canvas stops at its edge, so that the triangle
// stays within reach of the next press; and drawing mode keeps the presses
// and drags for itself.
TEST_F(EditTest, DragsStayOnTheCanvasAndLeaveDrawingModeAlone)
{
    const wxPoint press = SceneToPixel(*frame, -10, -50);
    ASSERT_NO_FATAL_FAILURE(PointerAt({-10, -50}));
    Button(true);
    ASSERT_TRUE(PointerTo(Canvas(), press + wxPoint(300, 0)));
    ASSERT_TRUE(PointerTo(Canvas(), press + wxPoint(600, 0)));
    Button(false);
    // The pointer kept at the canvas's last column: x 199 in the scene.
    EXPECT_EQ(frame->GetDrawing(), With(1, {{{149, -110}, {249, -110}, {199, -10}}}));
    Drag(Path({198, -50}, {0, -50}, 5));
    EXPECT_EQ(frame->GetDrawing(), With(1, {{{-49, -110}, {51, -110}, {1, -10}}})) << "and back";

    frame->SetDrawing(before);
    StartDrawing(*frame);
    Drag(Path({-10, -50}, {20, 30}, 3));
    EXPECT_EQ(frame->GetCurPoint(), 1) << "a corner placed at the release";
    EXPECT_EQ(frame->GetTriangle(1)->GetPoint(1), wxPoint(-60, -110)) << "the green triangle stays";
}

// The pointer's shape tells what a press would take: a cross-hair over a
// corner, the move cursor over the inside, the default elsewhere and in
// drawing mode.
TEST_F(EditTest, ThePointerShowsWhatAPressWouldTake)
{
    const auto type = [&] {
        const wxCursor cursor = Canvas().GetCursor();
        return cursor.IsOk() ? gdk_cursor_get_cursor_type(cursor.GetCursor()) : GDK_CURSOR_IS_PIXMAP;
    };
    PointerAt({42, -108});
    EXPECT_EQ(type(), GDK_CROSSHAIR);
    PointerAt({-10, -50});
    EXPECT_TRUE(Canvas().GetCursor().IsOk()) << "a cursor of its own";
    EXPECT_NE(type(), GDK_CROSSHAIR);
    PointerAt({150, 100});
    EXPECT_FALSE(Canvas().GetCursor().IsOk());
    PointerAt({-10, -50});
    StartDrawing(*frame);
    PointerAt({-11, -50});
    EXPECT_FALSE(Canvas().GetCursor().IsOk());
}

// The keyboard's way: S picks the triangles in drawing order, C their
// corners in turn, arrows move what is picked (Shift by ten), Enter or Space
// puts it down as one step; P picks what lies under the cross; Escape puts
// it back. The description tells a screen reader each time.
TEST_F(EditTest, KeysMoveATriangleAndACorner)
{
    Keys({{'s'}});
    EXPECT_EQ(Description(), "Pris\u00a0: rouge, coins (-150, -100), (-50, -100), (-100, 0).");
    Keys({{WXK_RIGHT, wxMOD_NONE, 3}, {WXK_UP, wxMOD_SHIFT, 2}});
    EXPECT_EQ(Description(), "Déplacé\u00a0: rouge, coins (-147, -80), (-47, -80), (-97, 20).");
    Keys({{WXK_RETURN}});
    const drawing::Drawing first = With(0, {{{-147, -80}, {-47, -80}, {-97, 20}}});
    EXPECT_EQ(frame->GetDrawing(), first);
    EXPECT_EQ(Description().rfind("Posé\u00a0: rouge, coins (-147, -80), (-47, -80), (-97, 20). 2 triangles", 0), 0u)
        << Description();

    // S goes on from the triangle put down last.
    Keys({{'s'}, {'c'}, {'c'}});
    EXPECT_EQ(Description(), "Pris\u00a0: coin 2 de vert en (40, -110).");
    Keys({{WXK_LEFT, wxMOD_NONE, 5}, {WXK_DOWN}, {WXK_SPACE}});
    drawing::Drawing second = first;
    second.triangles[1].corners[1] = {35, -111};
    EXPECT_EQ(frame->GetDrawing(), second);

    // The cross stayed on the corner: P takes it again.
    Keys({{'p'}, {WXK_UP, wxMOD_SHIFT}});
    EXPECT_EQ(Description(), "Déplacé\u00a0: coin 2 de vert en (35, -101).");
    Keys({{WXK_ESCAPE}});
    EXPECT_EQ(frame->GetDrawing(), second);
    EXPECT_EQ(Description().rfind("Remis en place\u00a0: coin 2 de vert en (35, -111).", 0), 0u) << Description();

    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), first) << "one step for the corner";
    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), before) << "one step for the triangle";

    // Off every triangle, P picks nothing, and arrows move the cross alone.
    Keys({{WXK_UP, wxMOD_SHIFT, 10}, {'p'}, {WXK_LEFT}});
    EXPECT_EQ(Description(), "Aucun triangle sous la croix.");
    EXPECT_EQ(frame->GetDrawing(), before);
}

// A command (here Ctrl-D, into drawing mode) puts a picked triangle down
// first, as one step.
TEST_F(EditTest, ACommandPutsAPickedTriangleDownFirst)
{
    Keys({{'s'}, {WXK_RIGHT, wxMOD_SHIFT}, {'d', wxMOD_CONTROL}});
    EXPECT_TRUE(frame->IsDrawing());
    const drawing::Drawing moved = With(0, {{{-140, -100}, {-40, -100}, {-90, 0}}});
    EXPECT_EQ(frame->GetDrawing(), moved);
    Keys({{WXK_RIGHT}, {WXK_ESCAPE}});
    EXPECT_EQ(frame->GetDrawing(), moved) << "the keys are drawing mode's again";
    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), before);
}

// Coordinates stay within what a drawing file takes: a triangle moved
// against that edge stops there with its shape kept, a corner stops alone.
TEST_F(EditTest, MovesStopAtTheEdgeOfTheFilesRange)
{
    frame->SetDrawing(drawing::Drawing{});
    AppendTriangle(*frame, {INT_MAX - 25, 0}, {INT_MAX - 5, 0}, {INT_MAX - 15, 10}, kRed, "loin");
    frame->MiseAJour();
    frame->DrawingChanged();
    Keys({{'s'}, {WXK_RIGHT, wxMOD_SHIFT}, {WXK_RETURN}});
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(INT_MAX - 20, 0));
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(INT_MAX, 0));
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(3), wxPoint(INT_MAX - 10, 10));
    Keys({{'s'}, {'c'}, {WXK_RIGHT, wxMOD_SHIFT, 3}, {WXK_RETURN}});
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(INT_MAX, 0));
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(INT_MAX, 0));
}

// What a drag leaves is what Save writes, and what kavoru-export paints.
TEST_F(EditTest, TheSavedFileAndItsPictureHoldTheNewCorners)
{
    Drag(Path({-10, -50}, {90, 40}, 6));
    Drag(Path({-150, -100}, {-180, -120}, 3));
    const drawing::Drawing moved = [&] {
        drawing::Drawing d = With(1, {{{40, -20}, {140, -20}, {90, 80}}});
        d.triangles[0].corners[0] = {-180, -120};
        return d;
    }();
    ASSERT_EQ(frame->GetDrawing(), moved);

    const ScratchFolder scratch("kavoru-edit");
    const std::string path = (scratch / "moved.tri").string();
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(path));
    drawing::Drawing saved;
    ASSERT_TRUE(drawingfile::Load(path, saved));
    EXPECT_EQ(saved, moved);

    const char* exporter = std::getenv("KAVORU_EXPORT");
    ASSERT_TRUE(exporter && *exporter) << "KAVORU_EXPORT names the export program";
    const std::string png = (scratch / "moved.png").string();
    ASSERT_EQ(std::system(("'" + std::string(exporter) + "' --taille 400x300 '" + path + "' '" + png + "'").c_str()), 0);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(png, wxBITMAP_TYPE_PNG));
    const auto at = [&](int x, int y) {
        return Rgb{picture.GetRed(x + 200, 150 - y), picture.GetGreen(x + 200, 150 - y), picture.GetBlue(x + 200, 150 - y)};
    };
    EXPECT_TRUE(ColourNear(at(90, 40), kGreen)) << "where the green one went";
    EXPECT_TRUE(ColourNear(at(-10, -60), frame->GetBgColor())) << "where it was";
    EXPECT_TRUE(ColourNear(at(-150, -100), kRed)) << "the red one covers its corner's old place";
}
