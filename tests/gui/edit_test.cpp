// Drawn triangles moved in place with drawing mode off: dragged with the
// real pointer, picked and moved with real keys, through the X server.

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/image.h>

#include "dialoghooks.h"
#include "drawingfile/drawingfile.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/keptdrawing.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "platform/pointershape.h"
#include "scenesetup.h"
#include "scratchfolder.h"
#include "xkeys.h"
#include "xpointer.h"

namespace
{
using Corners = std::array<wxPoint, 3>;

const wxColour kDarkRed(220, 30, 30);
const wxColour kDarkGreen(30, 160, 60);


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
        AppendTriangle(*frame, {-150, -100}, {-50, -100}, {-100, 0}, kDarkRed, "rouge", 3);
        AppendTriangle(*frame, {-60, -110}, {40, -110}, {-10, -10}, kDarkGreen, "vert", 5);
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

    void Keys(const std::vector<RepeatedKey>& keys)
    {
        ASSERT_TRUE(PressKeys(Canvas(), Keystrokes(keys))) << "a key was not typed, or never handled";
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
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 20, 40), kDarkGreen)) << "where it went";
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
        // It follows on screen; the drawing itself waits for the release.
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 30, -20), kDarkGreen)) << "shown where the pointer took it";
        EXPECT_TRUE(ColourNear(SceneColour(*frame, -40, -105), frame->GetBgColor())) << "gone from where it was";
        ASSERT_EQ(frame->GetDrawing(), before) << "a move under way is no change yet";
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
        EXPECT_TRUE(ColourNear(SceneColour(*frame, -10, -80), kDarkGreen)) << "shown back";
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
    GdkWindow* const window = Canvas().GTKGetDrawingWindow();
    ASSERT_NE(window, nullptr);
    GdkDisplay* const display = gdk_window_get_display(window);
    const auto shown = [&] { return gdk_window_get_cursor(window); };
    PointerAt({42, -108});
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown(), ThemeCursor(Canvas(), PointerShape::Corner));
    PointerAt({-10, -50});
    ASSERT_NE(shown(), nullptr) << "a cursor of its own";
    EXPECT_EQ(shown(), ThemeCursor(Canvas(), PointerShape::Move));
    // The theme's four arrows, by GTK's name, not an X11 glyph such as
    // "sizing" that the theme does not draw.
    const bool named = gdk_cursor_new_from_name(display, "move") || gdk_cursor_new_from_name(display, "all-scroll");
    ASSERT_TRUE(named) << "the cursor theme has no four-arrow cursor";
    EXPECT_EQ(gdk_cursor_get_cursor_type(shown()), GDK_CURSOR_IS_PIXMAP) << "a cursor of the theme, by name";
    PointerAt({150, 100});
    EXPECT_EQ(shown(), nullptr);
    PointerAt({-10, -50});
    StartDrawing(*frame);
    PointerAt({-11, -50});
    EXPECT_EQ(shown(), nullptr);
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
    AppendTriangle(*frame, {INT_MAX - 25, 0}, {INT_MAX - 5, 0}, {INT_MAX - 15, 10}, kDarkRed, "loin");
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
    EXPECT_TRUE(ColourNear(at(90, 40), kDarkGreen)) << "where the green one went";
    EXPECT_TRUE(ColourNear(at(-10, -60), frame->GetBgColor())) << "where it was";
    EXPECT_TRUE(ColourNear(at(-150, -100), kDarkRed)) << "the red one covers its corner's old place";
}

// A move under way is a preview: the drawing changes once, when it is put
// down. The kept copy, written a moment after the first move is put down
// while a second is under way, holds the first alone; Escape takes the
// second back, and closing keeps what the person sees.
TEST_F(EditTest, AMoveUnderWayIsNoPartOfTheDrawingUntilItIsPutDown)
{
    namespace fs = std::filesystem;
    const ScratchFolder scratch("kavoru-edit-kept");
    const fs::path folder = scratch / "kavoru";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0700));
    frame->GetKeptDrawing().Start(folder.string());
    const auto kept = [&] {
        drawing::Drawing copy;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
        {
            if (entry.path().extension() == ".tri" && drawingfile::Load(entry.path().string(), copy))
                return copy;
        }
        return drawing::Drawing{};
    };

    Keys({{'s'}, {WXK_RIGHT}, {'s'}, {WXK_RIGHT, wxMOD_SHIFT}});
    const drawing::Drawing first = With(0, {{{-149, -100}, {-49, -100}, {-99, 0}}});
    EXPECT_EQ(frame->GetDrawing(), first) << "the second move is under way";
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 38, -100), kDarkGreen)) << "and shown";
    ASSERT_TRUE(WaitFor([&] { return !kept().triangles.empty(); })) << "no copy was kept";
    EXPECT_EQ(kept(), first);

    Keys({{WXK_ESCAPE}});
    EXPECT_EQ(frame->GetDrawing(), first);
    // Closing writes what is still pending: the copy the next start brings back.
    DestroyAndWait(frame);
    frame = nullptr;
    EXPECT_EQ(kept(), first) << "the copy brought back at the next start";
}

// Fitted to a triangle 2.4e9 units wide, the view spans more than 2^31
// units: a press 3 pixels below the apex still takes the apex alone.
TEST_F(EditTest, ACornerIsTakenInAViewWiderThanTheRange)
{
    frame->SetDrawing(drawing::Drawing{});
    AppendTriangle(*frame, {-1200000000, -1000000000}, {1200000000, -1000000000}, {0, 1000000000}, kDarkRed, "large");
    frame->MiseAJour();
    frame->DrawingChanged();
    Keys({{'0', wxMOD_CONTROL}});
    const wxPoint apex = Canvas().ToPixel({0, 1000000000});
    ASSERT_TRUE(PointerTo(Canvas(), apex + wxPoint(0, 3)));
    Button(true);
    ASSERT_TRUE(PointerTo(Canvas(), apex + wxPoint(0, 20)));
    ASSERT_TRUE(PointerTo(Canvas(), apex + wxPoint(0, 40)));
    Button(false);
    const Triangle& t = *frame->GetTriangle(0);
    EXPECT_EQ(t.GetPoint(1), wxPoint(-1200000000, -1000000000)) << "corner 1 stays";
    EXPECT_EQ(t.GetPoint(2), wxPoint(1200000000, -1000000000)) << "corner 2 stays";
    EXPECT_LT(t.GetPoint(3).y, 1000000000) << "the apex moved down";
}

// The keyboard's cross stops at the end of the range: with the view fitted
// to a triangle that ends there, twelve Shift-Right leave it at the
// canvas's right edge, where Space places a corner.
TEST_F(EditTest, TheCrossStopsAtTheEndOfTheRange)
{
    frame->SetDrawing(drawing::Drawing{});
    AppendTriangle(*frame, {INT_MAX - 60, 0}, {INT_MAX, 0}, {INT_MAX - 30, 40}, kDarkRed, "bord");
    frame->MiseAJour();
    frame->DrawingChanged();
    Keys({{'0', wxMOD_CONTROL}, {'d', wxMOD_CONTROL}, {WXK_RIGHT, wxMOD_SHIFT, 12}, {WXK_SPACE}});
    ASSERT_EQ(frame->GetCurPoint(), 1);
    const wxSize size = Canvas().GetClientSize();
    EXPECT_EQ(frame->GetTriangle(1)->GetPoint(1).x, Canvas().ToScene({size.x - 1, 0}).x);
    EXPECT_EQ(frame->GetTriangle(1)->GetPoint(1).x, INT_MAX);
}

// The picked triangle shows as picked, in the cross's white on black; Delete
// deletes it, as its menu's "Supprimer" does, in one step.
TEST_F(EditTest, ThePickedTriangleShowsAndDeleteDeletesIt)
{
    const auto white = [&](int x, int y) { return ColourNear(SceneColour(*frame, x, y), wxColour(255, 255, 255)); };
    EXPECT_FALSE(white(-100, -100)) << "the red triangle's bottom edge, before";
    Keys({{'s'}});
    EXPECT_TRUE(white(-100, -100)) << "its outline, picked";
    Keys({{WXK_RIGHT}, {WXK_DELETE}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetNom(), "vert");
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -120, -80), frame->GetBgColor())) << "gone from the screen";
    Keys({{WXK_DELETE}});
    EXPECT_EQ(frame->GetNumTri(), 1) << "nothing picked: Delete deletes nothing";
    Keys({{'z', wxMOD_CONTROL}});
    EXPECT_EQ(frame->GetDrawing(), before) << "one step, with the move not made";
}
