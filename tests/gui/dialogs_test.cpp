// The five dialogs' behaviour: the commands that open them, what each shows
// and applies, and the three ways out (OK, close box, Escape).

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "dialoghooks.h"
#include "dialogtest.h"
#include "dialogs/dialogids.h"
#include "drawingfile/drawingfile.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"

using namespace dialogtest;

// Every command that opens a dialog or replaces the scene abandons a
// half-entered triangle first.
TEST_F(DialogsTest, OpeningAnyDialogStopsDrawingFirst)
{
    // Each case runs one command and says how many triangles remain. The scene holds one before
    // each command, so 1 means that the half-entered triangle was dropped without being added, and
    // 0 that the command emptied the scene. Both file dialogs are cancelled, so nothing is loaded
    // or saved.
    const struct
    {
        const char* what;
        std::function<void()> open;
        int countAfter;
    } cases[] = {
        {"thickness", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>()); }, 1},
        {"colour", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>()); }, 1},
        {"background", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>()); }, 1},
        {"management", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_MANAGE), wxExpectModal<TrianglesDialog>()); }, 1},
        {"version", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_VERSION), wxExpectModal<VersionDialog>()); }, 1},
        {"properties", [&] { wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>()); }, 1},
        {"new", [&] { SendCommand(*frame, ID_NEW); }, 0},
        {"open", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), wxExpectModal<wxFileDialog>("", wxID_CANCEL)); }, 1},
        {"save", [&] { wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), wxExpectModal<wxFileDialog>("", wxID_CANCEL)); }, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Refills the scene when a case has emptied it, as "new" does before "open". The
        // properties case needs a triangle at index 0, and the expected counts rely on there being
        // exactly one.
        if (frame->GetNumTri() == 0)
        {
            // The corners stay between 100 and 150, well away from the origin, where the colour is
            // sampled below.
            AppendTriangle(*frame, {100, 100}, {150, 100}, {100, 150}, wxColour(0, 255, 0), "vert");
            frame->MiseAJour();
        }
        // Started afresh for every case, since the previous command has already abandoned the last
        // construction.
        StartConstruction();
        c.open();
        // The point count, the drawing state and the toolbar button are checked separately,
        // because resetting one does not prove that the others followed.
        EXPECT_EQ(frame->GetCurPoint(), 0);
        EXPECT_FALSE(frame->IsDrawing());
        EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), frame->GetBgColor()))
            << "the construction segment is gone from the canvas";
        EXPECT_EQ(frame->GetNumTri(), c.countAfter);
    }
}

// --- Thickness -----------------------------------------------------------

TEST_F(DialogsTest, ThicknessDialogStartsFromTheCurrentThicknessAndOkAppliesToLaterTriangles)
{
    // Drawn before the thickness changes, to show later that the new value does not reach back to
    // existing triangles.
    Triangle& before = DrawTriangle({{-150, -50}, {-50, -50}, {-100, 50}});
    ASSERT_EQ(before.GetThickness(), 2);

    DialogShown shown;
    // The dialog is given 10 and ended with OK, while "shown" receives the value it displayed on
    // opening, before the edit.
    wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(10, &shown));
    EXPECT_EQ(shown.thickness, 2);
    EXPECT_EQ(frame->GetCurTrait(), 10);
    EXPECT_EQ(before.GetThickness(), 2) << "existing triangles keep theirs";

    // Placed to the right of the first triangle, x from 50 to 150 against -150 to -50, so the two
    // do not overlap.
    Triangle& after = DrawTriangle({{50, -50}, {150, -50}, {100, 50}});
    EXPECT_EQ(after.GetThickness(), 10);

    // OK untouched keeps it; the next showing starts from it.
    wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(-1, &shown));
    EXPECT_EQ(shown.thickness, 10);
    EXPECT_EQ(frame->GetCurTrait(), 10);
}

// Sets the slider to 7 in every round and leaves by each way in turn; only OK may carry the 7 over
// to the frame.
TEST_F(DialogsTest, ThicknessDialogAppliesTheSliderOnlyThroughOk)
{
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        // Set again in each round, because the OK round leaves 7 behind and a later cancelled
        // round would then find 7 instead of 3.
        frame->SetCurTrait(3);
        ModalDriver driver;
        // The step has to be queued before the command is sent: the command shows the dialog
        // modally, so the code after it runs only once the dialog has ended.
        driver.Then<EpaisseurDialog>([way](EpaisseurDialog& dialog) {
            dialog.GetItemSlider()->SetValue(7);
            Leave(dialog, way);
        });
        SendCommand(*frame, ID_TRAIT);
        EXPECT_TRUE(driver.AllDone());
        // Unlike the other dialogs, this one returns the slider's position instead of wxID_OK: 7
        // after OK, the cancel code after the other ways.
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, 7)})
            << "OK ends the dialog with the slider's position";
        EXPECT_EQ(frame->GetCurTrait(), way == Way::Ok ? 7 : 3);
    }
}

// --- Colours -------------------------------------------------------------

TEST_F(DialogsTest, ColourDialogsStartFromTheirOwnColour)
{
    // The same dialog class serves both the current colour and the background, so each command
    // must load its own colour before showing it.
    DialogShown current, background;
    // A null colour leaves the sliders as they opened, so this OK hands back just what was shown.
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxNullColour, &current));
    wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(wxNullColour, &background));
    EXPECT_EQ(current.colour, wxColour(0, 0, 0));
    EXPECT_EQ(background.colour, wxColour(50, 50, 200));

    // Red, green and blue each go to their own slider and come back from it.
    frame->SetCurColor(10, 20, 30);
    // Three different components reveal a swap between sliders, which the black of the first
    // showing could not.
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxNullColour, &current));
    EXPECT_EQ(current.colour, wxColour(10, 20, 30));
    EXPECT_EQ(frame->GetCurColor(), wxColour(10, 20, 30)) << "OK untouched keeps the colour";
    wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(wxNullColour, &background));
    EXPECT_EQ(background.colour, wxColour(50, 50, 200)) << "not the other use's colour";
    EXPECT_EQ(frame->GetBgColor(), wxColour(50, 50, 200));
}

// Draws one triangle before the colour change and one after it, and checks both the stored colour
// and the pixels.
TEST_F(DialogsTest, CurrentColourGoesToTrianglesDrawnLater)
{
    Triangle& before = DrawTriangle({{-150, -50}, {-50, -50}, {-100, 50}});
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxColour(255, 0, 128)));
    EXPECT_EQ(frame->GetCurColor(), wxColour(255, 0, 128));
    EXPECT_EQ(before.GetColor(), wxColour(0, 0, 0));
    // The sample lies 30 above the bottom edge at -50. At that height the triangle spans x from
    // -135 to -65, so the point is 35 from either side and clear of the outline.
    EXPECT_TRUE(ColourNear(SceneColour(*frame, -100, -20), kBlack));

    Triangle& after = DrawTriangle({{50, -50}, {150, -50}, {100, 50}});
    EXPECT_EQ(after.GetColor(), wxColour(255, 0, 128));
    // The same spot within the second triangle, moved 200 to the right.
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 100, -20), wxColour(255, 0, 128)));
}

// Reads the canvas right after the dialog ends, with no repaint requested by the test.
TEST_F(DialogsTest, BackgroundOkRepaintsAtOnceWithExactComponents)
{
    // The last colour has small, distinct components, so a swapped or slightly rounded one would
    // show.
    for (const wxColour& colour : {wxColour(255, 0, 255), wxColour(0, 255, 0), wxColour(1, 2, 3)})
    {
        wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(colour));
        EXPECT_EQ(frame->GetBgColor(), colour);
        // The tolerance of 0 demands the exact colour. The scene has no triangle, so the pixel
        // near the corner shows the background.
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), colour, 0));
    }
}

// Edits both colours in each round and leaves by each way, checking the frame's values as well as
// the canvas.
TEST_F(DialogsTest, ColourDialogsChangeNothingUnlessEndedWithOk)
{
    const wxColour edited(10, 20, 30);
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        // Both colours are put back and the canvas is refreshed at the start of a round, since the
        // OK round leaves the edited colour in both.
        frame->SetCurColor(200, 100, 0);
        frame->SetBgColor(50, 50, 200);
        frame->DrawingChanged();
        frame->Actualiser();

        ModalDriver driver;
        const auto edit = [way, edited](CouleurDialog& dialog) {
            dialog.GetItemRouge()->SetValue(edited.Red());
            dialog.GetItemVert()->SetValue(edited.Green());
            dialog.GetItemBleu()->SetValue(edited.Blue());
            Leave(dialog, way);
        };
        // Two steps, used up in order: the first for the current colour, the second for the
        // background.
        driver.Then<CouleurDialog>(edit).Then<CouleurDialog>(edit);
        SendCommand(*frame, ID_COLOR);
        SendCommand(*frame, ID_BGCOLOR);
        EXPECT_TRUE(driver.AllDone());
        // Round brackets make two equal codes, one for each dialog; braces would make a list
        // holding 2 and the code.
        EXPECT_EQ(driver.Codes(), std::vector<int>(2, CancelOr(way, wxID_OK)));

        EXPECT_EQ(frame->GetCurColor(), way == Way::Ok ? edited : wxColour(200, 100, 0));
        const wxColour background = way == Way::Ok ? edited : kBackground;
        EXPECT_EQ(frame->GetBgColor(), background);
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), background));
    }
}

// --- Triangle properties -------------------------------------------------

TEST_F(DialogsTest, PropertiesShowTheTriangleAndOkWritesTheEditsBack)
{
    // The triangle encloses the origin, so the later samples at (0, 0) read its fill.
    Triangle& triangle = DrawTriangle({{-100, -80}, {100, -80}, {0, 100}});
    const wxString defaultName = triangle.GetNom();
    // Only the prefix is checked; the full name is kept and compared as it is.
    ASSERT_TRUE(defaultName.StartsWith("Triangle_"));

    DialogShown shown;
    // A default edit touches no field, so OK must write back the same values that were shown.
    wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>(TriPropEdit(), &shown));
    EXPECT_EQ(shown.thickness, 2);
    EXPECT_EQ(shown.colour, wxColour(0, 0, 0));
    EXPECT_EQ(shown.name, defaultName);
    EXPECT_EQ(triangle.GetNom(), defaultName) << "OK untouched changes nothing";
    EXPECT_EQ(triangle.GetThickness(), 2);
    EXPECT_EQ(triangle.GetColor(), wxColour(0, 0, 0));

    wxTEST_DIALOG(frame->ShowTriProp(0),
                  wxExpectModal<TriPropDialog>(TriPropEdit{"mon  beau triangle", 9, wxColour(0, 200, 100)}));
    // Spaces turn into underscores one for one: the two after "mon" give two underscores and are
    // not merged.
    EXPECT_EQ(triangle.GetNom(), "mon__beau_triangle");
    EXPECT_EQ(triangle.GetThickness(), 9);
    EXPECT_EQ(triangle.GetColor(), wxColour(0, 200, 100));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(0, 200, 100))) << "repainted at once";
    // 3 pixels inside the bottom edge lie under a 9-pixel outline, 10 do not.
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -77), kBlack)) << "thicker outline";
    // The bottom edge lies at -80, so this point is 10 above it. A 9-pixel outline reaches about
    // 4.5 to each side of the edge, which leaves the fill visible here.
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, -70), wxColour(0, 200, 100)));

    wxTEST_DIALOG(frame->ShowTriProp(0), wxExpectModal<TriPropDialog>(TriPropEdit(), &shown));
    EXPECT_EQ(shown.name, "mon__beau_triangle") << "the next opening shows the underscores";
    EXPECT_EQ(shown.thickness, 9);
    EXPECT_EQ(shown.colour, wxColour(0, 200, 100));
}

// An empty name would be written as an empty line and shift the file: the
// name stays, the rest of the edit applies.
TEST_F(DialogsTest, PropertiesKeepThePreviousNameWhenTheFieldIsEmpty)
{
    Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                        wxColour(0, 0, 255), "bleu");
    wxTEST_DIALOG(frame->ShowTriProp(0),
                  wxExpectModal<TriPropDialog>(TriPropEdit{"", 5, wxColour(255, 255, 0)}));
    EXPECT_EQ(triangle.GetNom(), "bleu");
    // The new thickness and colour prove that the OK went through and that only the name was held
    // back.
    EXPECT_EQ(triangle.GetThickness(), 5);
    EXPECT_EQ(triangle.GetColor(), wxColour(255, 255, 0));
    EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(255, 255, 0)));
}

// Changes every field in each round; after any way out but OK, the triangle and its pixels must be
// as they were.
TEST_F(DialogsTest, PropertiesChangeNothingUnlessEndedWithOk)
{
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        // Empties the scene so that the new triangle takes index 0, the one ShowTriProp(0) opens.
        // Otherwise the dialog would show the triangle left by the round before.
        frame->SetNumTri(0);
        Triangle& triangle = AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100},
                                            wxColour(0, 0, 255), "bleu", 1);
        frame->DrawingChanged();
        frame->Actualiser();

        ModalDriver driver;
        driver.Then<TriPropDialog>([way](TriPropDialog& dialog) {
            dialog.GetItemNom()->SetValue("autre");
            dialog.GetItemSpin()->SetValue(8);
            // All three sliders are set, turning blue (0, 0, 255) into red (255, 0, 0), so that
            // the fill at the centre tells the two outcomes apart.
            dialog.GetItemRouge()->SetValue(255);
            dialog.GetItemVert()->SetValue(0);
            dialog.GetItemBleu()->SetValue(0);
            Leave(dialog, way);
        });
        frame->ShowTriProp(0);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, wxID_OK)});

        const bool ok = way == Way::Ok;
        EXPECT_EQ(triangle.GetNom(), ok ? "autre" : "bleu");
        EXPECT_EQ(triangle.GetThickness(), ok ? 8 : 1);
        const wxColour fill = ok ? wxColour(255, 0, 0) : wxColour(0, 0, 255);
        EXPECT_EQ(triangle.GetColor(), fill);
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), fill));
    }
}

// --- Management and version ----------------------------------------------

// Closing the management dialog, however it is done, keeps every change
// made while it was open.
TEST_F(DialogsTest, ManagementKeepsItsChangesHoweverItEnds)
{
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        frame->SetNumTri(0);
        // Two triangles with the same corners but different names and colours, so the one that is
        // left can be told by its name and by the pixel at the centre.
        AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(255, 0, 0), "rouge");
        AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(0, 255, 0), "vert");
        frame->MiseAJour();

        ModalDriver driver;
        driver.Then<TrianglesDialog>([way](TrianglesDialog& dialog) {
            // The step selects nothing in the list itself; the checks below expect the first
            // triangle, "rouge", to be the one removed.
            PressButton(*static_cast<wxButton*>(dialog.FindWindow(ID_BTN_TRI_SUPPR)));
            Leave(dialog, way);
        });
        SendCommand(*frame, ID_MANAGE);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, wxID_OK)});
        // An assertion, because the next line reads triangle 0 and needs it to exist.
        ASSERT_EQ(frame->GetNumTri(), 1);
        EXPECT_EQ(frame->GetTriangle(0)->GetNom(), "vert");
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(0, 255, 0)));
    }
}

// The scene is built once, outside the loop: the dialog changes nothing, so each round must find
// it just as the one before did.
TEST_F(DialogsTest, VersionDialogLeavesTheDrawingAsItWas)
{
    AppendTriangle(*frame, {-100, -80}, {100, -80}, {0, 100}, wxColour(255, 0, 0), "rouge");
    frame->DrawingChanged();
    frame->Actualiser();
    for (Way way : kWays)
    {
        SCOPED_TRACE(Name(way));
        ModalDriver driver;
        driver.Then<VersionDialog>([way](VersionDialog& dialog) { Leave(dialog, way); });
        SendCommand(*frame, ID_VERSION);
        EXPECT_TRUE(driver.AllDone());
        EXPECT_EQ(driver.Codes(), std::vector<int>{CancelOr(way, wxID_OK)});
        EXPECT_EQ(frame->GetNumTri(), 1);
        EXPECT_EQ(frame->GetCurTrait(), 2);
        EXPECT_TRUE(ColourNear(SceneColour(*frame, 0, 0), wxColour(255, 0, 0)));
        // This pixel lies outside the triangle, so the background is checked along with the fill.
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), kBackground));
    }
}

// --- Commands used before the dialogs are built ----------------------------

// A window whose dialogs and menus were never built ahead, as just after
// start-up: each command builds them on its first use and still opens its
// own dialog, with the dialog's usual effect.
TEST(DialogsOnFirstUse, EveryCommandOpensItsDialogWhenNothingIsBuiltYet)
{
    // Three different components, so a mix-up between sliders would not pass unnoticed.
    const wxColour chosen(10, 200, 30);
    const struct
    {
        const char* what;
        std::function<void(CMainFrame&)> use;
        std::function<bool(const CMainFrame&)> applied; // none where the dialog changes nothing
    } cases[] = {
        {"thickness",
         [](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_TRAIT), wxExpectModal<EpaisseurDialog>(7)); },
         [](const CMainFrame& f) { return f.GetCurTrait() == 7; }},
        {"colour",
         [&](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_COLOR), wxExpectModal<CouleurDialog>(chosen)); },
         [&](const CMainFrame& f) { return f.GetCurColor() == chosen; }},
        {"background",
         [&](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_BGCOLOR), wxExpectModal<CouleurDialog>(chosen)); },
         [&](const CMainFrame& f) { return f.GetBgColor() == chosen; }},
        {"properties",
         [](CMainFrame& f) {
             // Only the name is compared afterwards, which is enough to show that the edit reached
             // the triangle.
             wxTEST_DIALOG(f.ShowTriProp(0), wxExpectModal<TriPropDialog>(TriPropEdit{"nouveau", 4, wxColour()}));
         },
         [](const CMainFrame& f) { return f.GetTriangle(0)->GetNom() == "nouveau"; }},
        {"management",
         [](CMainFrame& f) {
             wxTEST_DIALOG(SendCommand(f, ID_MANAGE), wxExpectModal<TrianglesDialog>([](TrianglesDialog& d) {
                               // The list must hold the one triangle already at this first
                               // showing, so building the dialog late must not skip filling it.
                               EXPECT_EQ(d.GetItemList()->GetCount(), 1u);
                           }));
         },
         nullptr},
        {"version", [](CMainFrame& f) { wxTEST_DIALOG(SendCommand(f, ID_VERSION), wxExpectModal<VersionDialog>()); },
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case gets a window of its own, because the first command used would leave the
        // dialogs built for the next one.
        CMainFrame* frame = StartMainFrame(DialogBuild::OnFirstUse);
        // The properties command opens triangle 0 and the management list is expected to hold one
        // entry, so a triangle is needed before any command runs.
        AppendTriangle(*frame, {-100, -50}, {100, -50}, {0, 80}, wxColour(255, 0, 0), "rouge");
        frame->MiseAJour();
        // Stops the test if something was built already, since the command would then not be a
        // first use.
        ASSERT_EQ(CountBuilt(*frame), 0);
        c.use(*frame);
        // A case given nullptr holds an empty function, and calling that would throw.
        if (c.applied)
        {
            EXPECT_TRUE(c.applied(*frame));
        }
        // The count goes from 0 to 7 whichever command came first, so one use builds the whole set
        // and not only its own dialog.
        EXPECT_EQ(CountBuilt(*frame), 7);
        // The window is gone before the next case starts another; the pointer must not be used
        // after this.
        DestroyAndWait(frame);
    }
}
