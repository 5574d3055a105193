// The scene held by the main window: point entry, drawing mode, the command
// states that follow the count, hit testing, reordering and deletion.

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "guitest.h"
#include "scenesetup.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"

namespace
{
// Builds scenes in the main window and checks the window's state after each step. Triangles arrive
// in two ways: SetDrawTool followed by left releases goes through the drawing mode, while AddNamed
// appends finished triangles without it. Names turns the resulting order into a short string, and
// the last three helpers read the command states from the toolbar and menu bar, so they can be
// checked apart from the frame's own IsDrawing.
struct SceneTest : MainFrameTest
{
    void SetDrawTool(bool pressed)
    {
        // ToggleTool changes the button's state without sending an event, so the command has to be
        // sent separately afterwards.
        frame->GetMyToolbar()->ToggleTool(ID_DRAW, pressed);
        SendCommand(*frame, ID_DRAW);
    }

    // One left-button release at a scene point, sent to the canvas.
    void Release(int x, int y) { ReleaseAt(*frame, {{x, y}}); }

    // Places a right-angled triangle with legs of 30. The drawing mode must be on, with no corner
    // placed yet, for the three releases to make one whole triangle.
    void DrawTriangle(int x, int y)
    {
        Release(x, y);
        Release(x + 30, y);
        Release(x, y + 30);
    }

    // Finished triangles with names "A", "B", ... at the given offsets.
    void AddNamed(std::initializer_list<wxPoint> origins)
    {
        for (const wxPoint& o : origins)
        {
            // The count is read before the append, so it equals the new triangle's index: with two
            // triangles present the next one is "C".
            const std::string name(1, static_cast<char>('A' + frame->GetNumTri()));
            AppendTriangle(*frame, o, o + wxPoint(40, 0), o + wxPoint(0, 40), *wxBLACK, name.c_str(), 0);
        }
    }

    // Joins the names in index order; with one-letter names, each character's position is its
    // triangle's index.
    wxString Names()
    {
        wxString names;
        for (int i = 0; i < frame->GetNumTri(); ++i)
            names += frame->GetTriangle(i)->GetNom();
        return names;
    }

    bool DrawToolEnabled() { return frame->GetMyToolbar()->GetToolEnabled(ID_DRAW); }
    bool DrawToolPressed() { return frame->GetMyToolbar()->GetToolState(ID_DRAW); }
    bool ManageEnabled() { return frame->GetMenuBar()->IsEnabled(ID_MANAGE); }
};
} // namespace

TEST_F(SceneTest, StartValues)
{
    EXPECT_EQ(frame->GetNumTri(), 0);
    EXPECT_EQ(frame->GetCurTrait(), 2);
    EXPECT_EQ(frame->GetCurColor(), wxColour(0, 0, 0));
    EXPECT_EQ(frame->GetBgColor(), wxColour(50, 50, 200));
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_EQ(frame->GetSelTri(), -1);
    for (int i = 0; i < MAX_TRIANGLES; ++i)
        EXPECT_EQ(frame->GetTriangle(i), nullptr);
}

TEST_F(SceneTest, ThreeReleasesMakeATriangleWithTheCurrentValues)
{
    frame->SetCurTrait(7);
    frame->SetCurColor(300, -2, 9);
    SetDrawTool(true);
    // The counter is static and goes on across tests in the same process, so the expected name is
    // worked out from its value before the first release.
    const int number = Triangle::nb_tri + 1;

    Release(-10, 20);
    ASSERT_EQ(frame->GetCurPoint(), 1);
    // The triangle under construction already sits in the slot after the finished ones, here slot
    // 0.
    Triangle* t = frame->GetTriangle(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetNom(), wxString::Format("Triangle_%d", number));
    EXPECT_EQ(t->GetThickness(), 7);
    // Components wrap modulo 256: 300 becomes 44 and -2 becomes 254.
    EXPECT_EQ(t->GetColor(), wxColour(44, 254, 9));
    EXPECT_EQ(t->GetPoint(1), wxPoint(-10, 20));
    EXPECT_EQ(t->GetPoint(2), wxPoint(-10, 20));

    frame->AddPoint(5, 6); // a motion drags corners 2 and 3
    EXPECT_EQ(t->GetPoint(2), wxPoint(5, 6));
    EXPECT_EQ(t->GetPoint(3), wxPoint(5, 6));
    Release(30, 20);
    EXPECT_EQ(frame->GetCurPoint(), 2);
    frame->AddPoint(1, 2); // now only corner 3 moves
    EXPECT_EQ(t->GetPoint(2), wxPoint(30, 20));
    EXPECT_EQ(t->GetPoint(3), wxPoint(1, 2));
    EXPECT_EQ(frame->GetNumTri(), 0) << "not counted while under construction";
    EXPECT_FALSE(ManageEnabled());

    Release(0, 50);
    EXPECT_EQ(frame->GetNumTri(), 1);
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_EQ(t->GetPoint(3), wxPoint(0, 50));
    EXPECT_TRUE(ManageEnabled());
    EXPECT_TRUE(frame->IsDrawing());
}

TEST_F(SceneTest, AbandonedConstructionUsesUpANameNumber)
{
    SetDrawTool(true);
    const int number = Triangle::nb_tri + 1;
    Release(0, 0);
    frame->UnDraw();
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_FALSE(DrawToolPressed());

    SetDrawTool(true);
    DrawTriangle(0, 0);
    ASSERT_EQ(frame->GetNumTri(), 1);
    // The abandoned triangle took `number`, and its name is not given out again.
    EXPECT_EQ(frame->GetTriangle(0)->GetNom(), wxString::Format("Triangle_%d", number + 1));
}

TEST_F(SceneTest, SwitchingDrawingOffAndOnResumesTheConstruction)
{
    SetDrawTool(true);
    Release(0, 0);
    Release(40, 0);
    SetDrawTool(false);
    EXPECT_FALSE(frame->IsDrawing());
    // Unlike UnDraw, switching the tool off keeps the two corners already placed.
    EXPECT_EQ(frame->GetCurPoint(), 2);

    SetDrawTool(true);
    frame->AddPoint(3, 30);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(3), wxPoint(3, 30));
    Release(0, 40);
    EXPECT_EQ(frame->GetNumTri(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetPoint(2), wxPoint(40, 0));
}

TEST_F(SceneTest, TenthTriangleStopsDrawingUntilOneIsDeleted)
{
    SetDrawTool(true);
    for (int i = 0; i < MAX_TRIANGLES; ++i)
    {
        EXPECT_TRUE(frame->IsDrawing()) << "before triangle " << i;
        // Steps of 40 with legs of 30 leave gaps of 10, so the triangles never overlap; the last
        // one spans x from 160 to 190.
        DrawTriangle(-200 + 40 * i, 0);
    }
    EXPECT_EQ(frame->GetNumTri(), 10);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(DrawToolPressed());
    EXPECT_FALSE(DrawToolEnabled());
    EXPECT_TRUE(ManageEnabled());

    frame->SupprTri(4);
    EXPECT_EQ(frame->GetNumTri(), 9);
    // Deleting makes room and enables the tool again, but drawing does not restart by itself.
    EXPECT_TRUE(DrawToolEnabled());
    EXPECT_FALSE(DrawToolPressed());
    EXPECT_FALSE(frame->IsDrawing());
}

TEST_F(SceneTest, DeletionKeepsTheOrderOfTheOthers)
{
    AddNamed({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    frame->SupprTri(0);
    EXPECT_EQ(Names(), "BCD");
    // Indices close up after each deletion: in "BCD" index 1 is C, and in "BD" it is D.
    frame->SupprTri(1);
    EXPECT_EQ(Names(), "BD");
    frame->SupprTri(1);
    EXPECT_EQ(Names(), "B");
    EXPECT_TRUE(ManageEnabled());
    frame->SupprTri(0);
    EXPECT_EQ(frame->GetNumTri(), 0);
    EXPECT_FALSE(ManageEnabled());
}

TEST_F(SceneTest, ReorderingSwapsNeighbours)
{
    AddNamed({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    // Up swaps with the index below, down with the index above: B and C change places here, then B
    // and D.
    frame->UpTriangle(2);
    EXPECT_EQ(Names(), "ACBD");
    frame->DownTriangle(2);
    EXPECT_EQ(Names(), "ACDB");
    frame->UpTriangle(1);
    frame->DownTriangle(0);
    EXPECT_EQ(Names(), "ACDB") << "one step back then forward gives the order back";
}

TEST_F(SceneTest, HitTestFindsTheTopmostTriangleStrictlyInside)
{
    // A and B overlap; C and D share the edge from (100, 0) to (100, 40).
    AddNamed({{0, 0}, {10, 10}});
    AppendTriangle(*frame, {60, 0}, {100, 0}, {100, 40}, *wxBLACK, "C", 0);
    AppendTriangle(*frame, {100, 0}, {140, 0}, {100, 40}, *wxBLACK, "D", 0);

    const struct
    {
        // Where triangles overlap, the highest index wins: (15, 15) lies in both A and B and gives
        // 1. (20, 20) is on A's slanted edge, since 20 + 20 = 40, so only B holds it. Points on an
        // edge or corner belong to no triangle: (100, 10) is on the edge shared by C and D, and
        // (0, 0) is A's corner.
        wxPoint point;
        int index;
    } cases[] = {
        {{5, 5}, 0}, {{15, 15}, 1}, {{20, 20}, 1}, {{90, 10}, 2},
        {{110, 10}, 3}, {{100, 10}, -1}, {{200, 200}, -1}, {{0, 0}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame->IsOnTriangle(c.point.x, c.point.y), c.index) << c.point.x << ", " << c.point.y;
}

TEST_F(SceneTest, IndexOutsideTheTableIsReportedOnStandardOutput)
{
    AddNamed({{0, 0}});
    // 10 is the first index past the table and -1 the last one before it.
    for (int index : {10, 11, -1, -100})
    {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(frame->GetTriangle(index), nullptr);
        frame->SetTriangle(index, std::make_unique<Triangle>());
        // One line comes from GetTriangle and one from SetTriangle.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Erreur d'indice\nErreur d'indice\n")
            << index;
    }
    // The rejected triangles left the scene as it was.
    EXPECT_EQ(Names(), "A");

    ::testing::internal::CaptureStdout();
    // Index 9 is the last slot: empty but within the table, so it gives null with no message.
    EXPECT_EQ(frame->GetTriangle(9), nullptr);
    EXPECT_NE(frame->GetTriangle(0), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(SceneTest, TheConstructionSlotIsReadable)
{
    AddNamed({{0, 0}});
    SetDrawTool(true);
    Release(70, 70);
    // With one finished triangle the count is 1, which is also the index of the slot being built.
    Triangle* building = frame->GetTriangle(frame->GetNumTri());
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->GetPoint(1), wxPoint(70, 70));
}
