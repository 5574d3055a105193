// Undo and redo: every change to the drawing, undone, gives back the drawing
// before it and, redone, the drawing after it, with "Dessiner" and "Gestion
// des triangles" following the number of triangles. Within a triangle, undo
// abandons it and nothing more; settings are no change; files are never
// touched; the shortcuts belong to the main window alone. Drawings dropped on
// the window open as with Open.

#include <functional>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "dialoghooks.h"
#include "drawingfile/drawingfile.h"
#include "dialogs/dialogids.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "realinput.h"
#include "scenesetup.h"
#include "scratchfolder.h"

namespace
{

using drawing::Drawing;

const char kOneTriangle[] = "1\n10 20 30 \n\nouvert\n-200 -100 0 150 200 -100 \n250 250 0 \n4 \n\n";

class UndoTest : public MainFrameTest
{
protected:
    // A fresh drawing of `count` triangles, itself a change that can be undone.
    void Triangles(int count)
    {
        frame->SetNumTri(0);
        for (int i = 0; i < count; ++i)
            AppendTriangle(*frame, {-150 + 20 * i, -100}, {150, -100 + 10 * i}, {0, 120}, wxColour(200, 20 * i, 0),
                           ("t" + std::to_string(i)).c_str());
        frame->MiseAJour();
        frame->DrawingChanged();
        frame->Actualiser();
    }

    // "Dessiner" and "Gestion des triangles" as the scene's update sets them.
    void ExpectCommandsFollow(const Drawing& drawing)
    {
        const int count = static_cast<int>(drawing.triangles.size());
        EXPECT_EQ(frame->GetNumTri(), count);
        EXPECT_EQ(frame->GetMyToolbar()->GetToolEnabled(ID_DRAW), count < MAX_TRIANGLES);
        EXPECT_EQ(frame->GetMenuBar()->IsEnabled(ID_MANAGE), count > 0);
        EXPECT_FALSE(frame->IsDrawing());
        EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
        EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 3, 3),
                               wxColour(drawing.background.red, drawing.background.green, drawing.background.blue)))
            << "the canvas shows the drawing";
    }

    // The user selects a row of the management dialog and presses a button.
    std::function<void()> InTheManagementDialog(int row, int button)
    {
        return [this, row, button] {
            wxTEST_DIALOG(SendCommand(*frame, ID_MANAGE), wxExpectModal<TrianglesDialog>([&](TrianglesDialog& dialog) {
                              SelectEntry(*dialog.GetItemList(), row);
                              PressButton(*static_cast<wxButton*>(dialog.FindWindow(button)));
                          }));
        };
    }

    ScratchFolder scratch{"kavoru-undo"};
};

TEST_F(UndoTest, EachChangeIsUndoneThenRedone)
{
    const std::string opened = (scratch / "ouvert.tri").string();
    WriteFile(opened, kOneTriangle);
    struct Case
    {
        const char* label;
        int triangles; // in the drawing before the change
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a triangle completed", 2,
         [&] {
             StartDrawing(*frame);
             ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
         }},
        {"the tenth triangle completed", 9,
         [&] {
             StartDrawing(*frame);
             ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
         }},
        {"properties applied", 2,
         [&] {
             wxTEST_DIALOG(frame->ShowTriProp(0),
                           wxExpectModal<TriPropDialog>(TriPropEdit{"renomme", 9, wxColour(1, 2, 3)}));
         }},
        {"Reculer", 2, InTheManagementDialog(1, ID_BTN_TRI_UP)},
        {"Avancer", 2, InTheManagementDialog(0, ID_BTN_TRI_DOWN)},
        {"Supprimer", 2, InTheManagementDialog(0, ID_BTN_TRI_SUPPR)},
        {"Supprimer the last triangle", 1, InTheManagementDialog(0, ID_BTN_TRI_SUPPR)},
        {"the background colour", 2,
         [&] { wxTEST_DIALOG(SendCommand(*frame, ID_BGCOLOR), wxExpectModal<CouleurDialog>(wxColour(90, 180, 40))); }},
        {"New", 10, [&] { SendCommand(*frame, ID_NEW); }},
        {"Open", 10, [&] { wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(opened)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Triangles(c.triangles);
        const Drawing before = frame->GetDrawing();
        c.change();
        const Drawing after = frame->GetDrawing();
        ASSERT_NE(after, before) << "the case changes nothing";

        SendCommand(*frame, ID_UNDO);
        EXPECT_EQ(frame->GetDrawing(), before);
        ExpectCommandsFollow(before);
        SendCommand(*frame, ID_REDO);
        EXPECT_EQ(frame->GetDrawing(), after);
        ExpectCommandsFollow(after);
        // And back again: the redone change is the last one.
        SendCommand(*frame, ID_UNDO);
        EXPECT_EQ(frame->GetDrawing(), before);
    }
}

TEST_F(UndoTest, WithinATriangleUndoAbandonsItAndNothingMore)
{
    Triangles(2);
    Triangles(3);
    for (const bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "drawing paused" : "drawing");
        StartDrawing(*frame);
        ReleaseAt(*frame, {{-60, -60}, {60, -60}});
        ASSERT_EQ(frame->GetCurPoint(), 2);
        if (paused)
            SendCommand(*frame, ID_DRAW); // "Dessiner" released mid-triangle
        SendCommand(*frame, ID_UNDO);
        EXPECT_EQ(frame->GetNumTri(), 3);
        EXPECT_EQ(frame->GetCurPoint(), 0);
        EXPECT_FALSE(frame->IsDrawing());
        EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
    }
    SendCommand(*frame, ID_UNDO);
    EXPECT_EQ(frame->GetNumTri(), 2) << "the next undo undoes the last change";
}

TEST_F(UndoTest, SettingsAndFilesAreNotTouched)
{
    Triangles(1);
    Triangles(2);
    const std::string saved = (scratch / "enregistre.tri").string();
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(saved));
    const std::string bytes = ReadFile(saved);
    ASSERT_FALSE(bytes.empty());
    // The thickness and the colour of new triangles are settings.
    wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(7));
    wxTEST_DIALOG(SendCommand(*frame, ID_COLOR), wxExpectModal<CouleurDialog>(wxColour(5, 6, 7)));

    SendCommand(*frame, ID_UNDO);
    EXPECT_EQ(frame->GetNumTri(), 1) << "undo went past the settings to the last change";
    EXPECT_EQ(frame->GetCurTrait(), 7);
    EXPECT_EQ(frame->GetCurColor(), wxColour(5, 6, 7));
    EXPECT_EQ(ReadFile(saved), bytes)
        << "undo changed the saved file";
}

TEST_F(UndoTest, TheHistoryHoldsAHundredChanges)
{
    for (int i = 1; i <= 110; ++i)
    {
        frame->SetBgColor(i, 0, 0);
        frame->DrawingChanged();
        frame->Actualiser();
    }
    int undone = 0;
    for (; undone < 200 && frame->GetBgColor() != wxColour(0, 0, 0); ++undone)
    {
        const wxColour before = frame->GetBgColor();
        SendCommand(*frame, ID_UNDO);
        if (frame->GetBgColor() == before)
            break;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(frame->GetBgColor(), wxColour(10, 0, 0));
    // A new change ends what could be redone.
    frame->SetBgColor(1, 2, 3);
    frame->DrawingChanged();
    frame->Actualiser();
    SendCommand(*frame, ID_REDO);
    EXPECT_EQ(frame->GetBgColor(), wxColour(1, 2, 3));
}

// Real key presses through the X server: the shortcuts work in the main
// window and do nothing while a dialog has the keyboard.
TEST_F(UndoTest, ShortcutsBelongToTheMainWindow)
{
    Triangles(1);
    Triangles(2);
    Triangles(3);
    // Returns once the key has been handled, or refused.
    const auto press = [](int key, int modifiers) {
        wxUIActionSimulator simulator;
        simulator.Char(key, modifiers);
        EXPECT_TRUE(Settle()) << "the toolkit never settled after a key";
    };
    frame->Raise();
    frame->GetCanvas()->SetFocus();
    ASSERT_TRUE(Settle()) << "the toolkit never settled after the canvas took the focus";
    press('z', wxMOD_CONTROL);
    EXPECT_EQ(frame->GetNumTri(), 2) << "Ctrl-Z";
    press('z', wxMOD_CONTROL);
    EXPECT_EQ(frame->GetNumTri(), 1) << "Ctrl-Z";
    press('y', wxMOD_CONTROL);
    EXPECT_EQ(frame->GetNumTri(), 2) << "Ctrl-Y";
    press('z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(frame->GetNumTri(), 3) << "Ctrl-Shift-Z";

    // The dialog on screen, in its own modal loop, with the keyboard.
    ModalDriver driver;
    driver.Then<TrianglesDialog>([&](TrianglesDialog& dialog) {
        dialog.GetItemList()->SetFocus();
        EXPECT_TRUE(Settle()) << "the toolkit never settled after the list took the focus";
        press('z', wxMOD_CONTROL);
        EXPECT_EQ(frame->GetNumTri(), 3) << "Ctrl-Z reached the main window through a dialog";
        PressButton(*static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
    });
    SendCommand(*frame, ID_MANAGE);
    EXPECT_TRUE(driver.AllDone());
    EXPECT_EQ(frame->GetNumTri(), 3);
}

class DropTest : public UndoTest
{
protected:
    // Drops files on the window through its drop target, as the toolkit
    // does once a drop is accepted, and lets the opening run.
    bool Drop(const std::vector<std::string>& paths)
    {
        wxArrayString files;
        for (const std::string& path : paths)
            files.Add(wxString::FromUTF8(path));
        auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
        EXPECT_NE(target, nullptr) << "the window takes no files";
        if (target == nullptr)
            return false;
        const bool taken = target->OnDropFiles(50, 50, files);
        // The opening comes as a queued event.
        EXPECT_TRUE(Settle()) << "the toolkit never settled after the drop";
        return taken;
    }
};

TEST_F(DropTest, ADroppedDrawingOpensAsWithOpen)
{
    const std::string opened = (scratch / "ouvert.tri").string();
    const std::string other = (scratch / "autre.tri").string();
    const std::string picture = (scratch / "image.png").string();
    WriteFile(opened, kOneTriangle);
    WriteFile(other, "0\n1 1 1 \n\n");
    WriteFile(picture, "pas un dessin");
    Triangles(2);
    const Drawing before = frame->GetDrawing();

    EXPECT_FALSE(Drop({picture})) << "no drawing among the files";
    EXPECT_EQ(frame->GetDrawing(), before);

    StartDrawing(*frame);
    EXPECT_TRUE(Drop({opened, other}));
    Drawing expected;
    ASSERT_TRUE(drawingfile::Load(opened, expected));
    EXPECT_EQ(frame->GetDrawing(), expected) << "the first of the files dropped";
    ExpectCommandsFollow(expected);

    SendCommand(*frame, ID_UNDO);
    EXPECT_EQ(frame->GetDrawing(), before);
}

// A selection dropped from the file manager may start with files that are no
// drawings: the first drawing among them opens, whatever the case of its
// extension, and the rest are left alone.
TEST_F(DropTest, TheFirstDrawingOfADropOpens)
{
    const std::string notes = (scratch / "notes.txt").string();
    const std::string upper = (scratch / "MAISON.TRI").string();
    const std::string other = (scratch / "autre.tri").string();
    WriteFile(notes, "des notes");
    WriteFile(upper, kOneTriangle);
    WriteFile(other, "0\n1 1 1 \n\n");
    Triangles(2);
    EXPECT_TRUE(Drop({notes, upper, other}));
    Drawing expected;
    ASSERT_TRUE(drawingfile::Load(upper, expected));
    EXPECT_EQ(frame->GetDrawing(), expected) << "the first drawing of the drop did not open";
    EXPECT_EQ(ReadFile(notes), "des notes");
}

// A window of GTK's own, apart from Kavoru, that offers files to drag as a
// file manager does (text/uri-list).
class FileDragSource
{
public:
    explicit FileDragSource(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            uris.push_back(g_filename_to_uri(path.c_str(), nullptr, nullptr));
        uris.push_back(nullptr);
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_move(GTK_WINDOW(window), 0, 0);
        gtk_window_set_default_size(GTK_WINDOW(window), 80, 80);
        GtkWidget* area = gtk_event_box_new();
        gtk_container_add(GTK_CONTAINER(window), area);
        GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
        gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
        g_signal_connect(area, "drag-data-get", G_CALLBACK(GiveUris), this);
        gtk_widget_show_all(window);
    }
    ~FileDragSource()
    {
        gtk_widget_destroy(window);
        for (char* uri : uris)
            g_free(uri);
    }
    FileDragSource(const FileDragSource&) = delete;
    FileDragSource& operator=(const FileDragSource&) = delete;

    bool Mapped() const { return gtk_widget_get_mapped(window); }

    // The middle of the window, on the screen.
    wxPoint Centre() const
    {
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
        return {x + 40, y + 40};
    }

private:
    static void GiveUris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self)
    {
        gtk_selection_data_set_uris(data, static_cast<FileDragSource*>(self)->uris.data());
    }

    GtkWidget* window = nullptr;
    std::vector<char*> uris;
};

// The whole way a drop comes: a real drag with the pointer, from another
// window to Kavoru's canvas, through X and the toolkit's drop target.
TEST_F(DropTest, ADrawingDraggedFromAnotherWindowOpens)
{
    const std::string opened = (scratch / "glisse.tri").string();
    WriteFile(opened, kOneTriangle);
    Triangles(2);
    const Drawing before = frame->GetDrawing();
    // GTK moves the window at its next frame; the canvas's place on the
    // screen is the X server's.
    const wxPoint placed = frame->GetCanvas()->GetScreenPosition();
    frame->Move(200, 150);
    ASSERT_TRUE(WaitFor([&] { return frame->GetCanvas()->GetScreenPosition() != placed; }))
        << "the window never moved";
    const FileDragSource source({opened});
    ASSERT_TRUE(WaitFor([&] { return source.Mapped(); })) << "the drag's source never came on screen";
    ASSERT_TRUE(Settle()) << "the toolkit never settled after the windows were placed";

    const wxPoint from = source.Centre();
    const wxPoint to = frame->GetCanvas()->GetScreenPosition() + wxPoint(100, 100);
    // Each move and press is handled, and the drag's messages through the X
    // server answered, before the next.
    const auto settled = [] { EXPECT_TRUE(Settle()) << "the toolkit never settled during the drag"; };
    wxUIActionSimulator pointer;
    pointer.MouseMove(from);
    settled();
    pointer.MouseDown();
    settled();
    // In steps, as a hand moves, past the toolkit's drag threshold.
    for (int step = 1; step <= 12; ++step)
    {
        pointer.MouseMove(from + (to - from) * step / 12);
        settled();
    }
    pointer.MouseUp();
    Drawing expected;
    ASSERT_TRUE(drawingfile::Load(opened, expected));
    EXPECT_TRUE(WaitFor([&] { return frame->GetDrawing() == expected; })) << "the dragged drawing did not open";
    SendCommand(*frame, ID_UNDO);
    EXPECT_EQ(frame->GetDrawing(), before);
}

TEST_F(DropTest, ADroppedFileThatIsNoDrawingGivesOpensMessage)
{
    const std::string bad = (scratch / "mauvais.tri").string();
    WriteFile(bad, "deux\n");
    Triangles(2);
    const Drawing before = frame->GetDrawing();
    wxTEST_DIALOG(EXPECT_TRUE(Drop({bad})),
                  ExpectFileError("Le fichier " + bad + " n'est pas un dessin valide."));
    EXPECT_EQ(frame->GetDrawing(), before);
}

} // namespace
