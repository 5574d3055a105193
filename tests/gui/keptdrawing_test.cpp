// The drawing kept in the state folder, seen from the window and driven with
// real input: the drawing brought back with its notice, put away with the
// notice's own button, pressed or reached with the keys; New, Open and a
// drop that leave its copy for a later start, and an undo that takes it
// back; the notice wrapped to the window's width; the default names going
// on from the drawing shown; and a copy that cannot be written told once,
// with the drawing untouched. The state folder is read on disk after each
// window closes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/testing.h>
#include <wx/toolbar.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/keptdrawing.h"
#include "mainframe/mainframe.h"
#include "mainframe/notice.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"
#include "scratchfolder.h"
#include "xkeys.h"

namespace
{
namespace fs = std::filesystem;

wxArrayString Dropped(const fs::path& file)
{
    wxArrayString files;
    files.Add(file.string());
    return files;
}

const char kKept[] = "1\n10 20 30 \n\ngarde\n-100 -80 100 -80 0 100 \n200 0 0 \n3 \n\n";
// Longer than the time a change waits before its copy is written.
constexpr int kPastTheWriteMs = 800;

class KeptDrawingTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0700));
        Keep();
    }

    // The window keeps its drawing in the test's folder from now on.
    void Keep() { frame->GetKeptDrawing().Start(folder.string()); }

    // Starts again, as the next run does: a new window that takes back the
    // latest drawing kept. What `meanwhile` does comes once the window is
    // gone.
    void Restart(const std::function<void()>& meanwhile = {})
    {
        DestroyAndWait(frame);
        frame = nullptr;
        if (meanwhile)
            meanwhile();
        frame = StartMainFrame();
        Keep();
        frame->GetKeptDrawing().BringBack();
        Raise();
    }

    // An empty state folder holding one copy of kKept.
    void OneCopyOnly()
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0700));
        WriteCopy("garde-v1-20260101-000000-1", kKept);
    }

    void Raise()
    {
        frame->Raise();
        frame->GetCanvas()->SetFocus();
        ASSERT_TRUE(Settle());
    }

    // A copy as an earlier run leaves it, `age` seconds old.
    void WriteCopy(const std::string& stem, const std::string& text, int age = 60)
    {
        const fs::path path = folder / (stem + ".tri");
        ASSERT_TRUE(WriteFile(path, text));
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }

    std::string Notice() const { return frame->GetKeptDrawing().GetNoticeText().utf8_string(); }
    ::Notice* NoticeWindow() const { return frame->GetKeptDrawing().GetNotice(); }

    std::vector<fs::path> Files(const std::string& extension) const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
        {
            if (entry.path().extension() == extension)
                found.push_back(entry.path());
        }
        return found;
    }

    // What the copies hold, whatever their names.
    std::multiset<std::string> Copies() const
    {
        std::multiset<std::string> texts;
        for (const fs::path& copy : Files(".tri"))
            texts.insert(ReadFile(copy));
        return texts;
    }

    void Keys(const std::vector<Keystroke>& keys)
    {
        ASSERT_TRUE(PressKeys(*frame, keys)) << "a key was not typed, or never handled";
    }

    const ScratchFolder scratch{"kavoru-kept"};
    const fs::path folder = scratch / "kavoru";
};

// The notice's button, pressed with the pointer or reached with Tab and
// pressed with Space, puts the drawing away in one step that Ctrl-Z takes
// back; the keys then reach the drawing again.
TEST_F(KeptDrawingTest, ABroughtBackDrawingIsPutAwayByThePressOfItsButton)
{
    for (const bool withKeys : {false, true})
    {
        SCOPED_TRACE(withKeys ? "Tab, then Space" : "a click");
        Restart([this] { OneCopyOnly(); });
        ASSERT_EQ(frame->GetNumTri(), 1);
        EXPECT_EQ(frame->GetTriangle(0)->GetNom(), "garde");
        EXPECT_NE(Notice().find("gardé depuis la dernière fois"), std::string::npos) << Notice();
        wxButton& putAway = *NoticeWindow()->GetActionButton();
        ASSERT_TRUE(putAway.IsShownOnScreen());
        EXPECT_EQ(putAway.GetLabel(), wxString::FromUTF8("Écarter ce dessin"));

        if (withKeys)
        {
            for (int tab = 0; tab < 6 && wxWindow::FindFocus() != &putAway; ++tab)
                Keys({{WXK_TAB}});
            ASSERT_EQ(wxWindow::FindFocus(), &putAway) << "Tab never reached the button";
            Keys({{WXK_SPACE}});
        }
        else
        {
            ClickForReal(putAway);
        }
        EXPECT_EQ(frame->GetNumTri(), 0) << "the drawing stayed";
        EXPECT_EQ(Notice(), "");
        EXPECT_TRUE(WaitFor([&] { return Files(".tri").empty(); })) << "its copy stayed";
        EXPECT_EQ(wxWindow::FindFocus(), frame->GetCanvas()) << "the keys are not the canvas's";

        Keys({{'Z', wxMOD_CONTROL}});
        ASSERT_EQ(frame->GetNumTri(), 1) << "Ctrl-Z did not bring the drawing back";
        EXPECT_TRUE(WaitFor([&] { return Files(".tri").size() == 1; }))
            << "the drawing brought back again is not kept again";
        Keys({{'Z', wxMOD_CONTROL}});
        EXPECT_EQ(frame->GetNumTri(), 1) << "the drawing brought back is where the way back starts";
        // The canvas has the keys: S picks the triangle, an arrow moves it,
        // Return puts it down.
        Keys({{'S'}, {WXK_RIGHT}, {WXK_RETURN}});
        EXPECT_EQ(frame->GetTriangle(0)->GetPoint(1), wxPoint(-99, -80)) << "the keys did not reach the canvas";
    }
}

// A move picked by the keys and still under way when the button is pressed
// belongs to the drawing put away: nothing of it is kept for the next start.
TEST_F(KeptDrawingTest, PuttingAwayDuringAMoveKeepsNothing)
{
    Restart([this] { OneCopyOnly(); });
    ASSERT_EQ(frame->GetNumTri(), 1);
    Keys({{'S'}, {WXK_RIGHT}});
    ClickForReal(*NoticeWindow()->GetActionButton());
    EXPECT_EQ(frame->GetNumTri(), 0) << "the drawing stayed";
    DestroyAndWait(frame);
    frame = nullptr;
    EXPECT_TRUE(Files(".tri").empty()) << "the moved drawing was kept for the next start";
}

// New, Open and a drop replace the drawing brought back without a question:
// its notice goes with it, its copy stays for a later start, and Ctrl-Z,
// which brings it back into the window, takes that copy back, so that it
// never comes back twice. Closing leaves the copy and no lock.
TEST_F(KeptDrawingTest, ADrawingThatLeavesTheWindowStaysKept)
{
    const fs::path other = scratch / "autre.tri";
    ASSERT_TRUE(WriteFile(other, "1\n0 0 0 \n\nautre\n0 0 50 0 0 50 \n1 2 3 \n1 \n\n"));
    const struct
    {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"Ctrl-N", [this] { Keys({{'N', wxMOD_CONTROL}}); }},
        {"Ctrl-O",
         [&] { wxTEST_DIALOG(Keys({{'O', wxMOD_CONTROL}}), ExpectFile(other.string())); }},
        {"a drop",
         [&] {
             ASSERT_TRUE(frame->OpenDroppedFiles(Dropped(other)));
             ASSERT_TRUE(WaitFor([&] { return frame->GetTriangle(0)->GetNom() == "autre"; }));
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.how);
        Restart([this] { OneCopyOnly(); });
        ASSERT_EQ(frame->GetNumTri(), 1);
        ASSERT_NE(Notice(), "");
        const drawing::Drawing broughtBack = frame->GetDrawing();
        const int canvasHeight = frame->GetCanvas()->GetSize().y;

        way.leave();
        ASSERT_NE(frame->GetDrawing(), broughtBack) << "the drawing stayed";
        EXPECT_EQ(Notice(), "") << "the notice outlived its drawing";
        EXPECT_GT(frame->GetCanvas()->GetSize().y, canvasHeight) << "the hidden notice still takes height";
        Flush(kPastTheWriteMs);
        EXPECT_EQ(Copies(), std::multiset<std::string>{kKept}) << "the drawing's copy went with it";

        Keys({{'Z', wxMOD_CONTROL}});
        ASSERT_EQ(frame->GetDrawing(), broughtBack) << "Ctrl-Z did not bring the drawing back";
        Flush(kPastTheWriteMs);
        EXPECT_EQ(Copies(), std::multiset<std::string>{kKept}) << "the drawing back in the window is kept twice";
        Keys({{'Y', wxMOD_CONTROL}});
        EXPECT_NE(frame->GetDrawing(), broughtBack) << "Ctrl-Y did not take the drawing away again";

        DestroyAndWait(frame);
        frame = nullptr;
        EXPECT_EQ(Copies(), std::multiset<std::string>{kKept}) << "closing lost the drawing, or kept it twice";
        EXPECT_EQ(Files(".lock"), std::vector<fs::path>{}) << "a closed window left its locks";
        frame = StartMainFrame();
    }
}

// A drawing drawn and left with New, its window closed: the next start
// shows it. Drawn, saved, changed and changed back, or opened: nothing is
// kept.
TEST_F(KeptDrawingTest, OnlyWhatIsNotSavedIsKept)
{
    Raise();
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    const drawing::Drawing drawn = frame->GetDrawing();
    Keys({{'N', wxMOD_CONTROL}});
    ASSERT_EQ(frame->GetNumTri(), 0);
    Restart();
    EXPECT_EQ(frame->GetDrawing(), drawn) << "the drawing left with New did not come back";

    const fs::path saved = scratch / "dessin.tri";
    wxTEST_DIALOG(Keys({{'S', wxMOD_CONTROL}}), ExpectFile(saved.string()));
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_TRUE(Files(".tri").empty()) << "a saved drawing is still kept";
    frame->GetTriangle(0)->SetThickness(9);
    frame->DrawingChanged();
    Keys({{'Z', wxMOD_CONTROL}});
    ASSERT_EQ(frame->GetDrawing(), drawn);
    wxTEST_DIALOG(Keys({{'O', wxMOD_CONTROL}}), ExpectFile(saved.string()));
    Flush(kPastTheWriteMs);
    EXPECT_EQ(Copies(), std::multiset<std::string>{}) << "a drawing equal to its file is kept";
}

// Every notice shows its whole text at the window's opening size, wrapped
// to its width, below the toolbar.
TEST_F(KeptDrawingTest, EveryNoticeShowsItsWholeText)
{
    const std::string where = " dans " + folder.string() + "\u00a0: démarrez Kavoru sans nom de fichier pour ";
    const struct
    {
        const char* what;
        std::function<void()> show;
        std::string says;
    } notices[] = {
        {"two more waiting",
         [this] {
             WriteCopy("garde-v1-20260101-000000-1", kKept, 30);
             WriteCopy("garde-v1-20260101-000000-2", kKept, 40);
             WriteCopy("garde-v1-20260101-000000-3", kKept, 50);
             frame->GetKeptDrawing().BringBack();
         },
         "Voici le dessin non enregistré gardé depuis la dernière fois. 2 autres attendent les prochains "
         "démarrages."},
        {"one kept drawing waiting",
         [this] {
             WriteCopy("garde-v1-20260101-000000-1", kKept);
             frame->GetKeptDrawing().TellOfWaiting();
         },
         "Un dessin non enregistré est gardé" + where + "le retrouver."},
        {"kept drawings waiting",
         [this] {
             WriteCopy("garde-v1-20260101-000000-1", kKept);
             WriteCopy("garde-v1-20260101-000000-2", kKept);
             frame->GetKeptDrawing().TellOfWaiting();
         },
         "2 dessins non enregistrés sont gardés" + where + "les retrouver."},
        {"a state folder shared",
         [this] {
             fs::permissions(folder, fs::perms(0755));
             StartDrawing(*frame);
             ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
             ASSERT_TRUE(WaitFor([&] { return !Notice().empty(); }));
         },
         "Ce dessin ne peut pas être gardé pour la prochaine fois. Le dossier kavoru de $XDG_STATE_HOME (ou de "
         "~/.local/state) appartient à un autre utilisateur, d'autres peuvent le lire, ou un lien qu'un autre "
         "utilisateur a placé y mène\u00a0: rendez-le à vous seul."},
    };
    for (const auto& n : notices)
    {
        SCOPED_TRACE(n.what);
        DestroyAndWait(frame);
        frame = StartMainFrame();
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0700));
        Keep();
        n.show();
        EXPECT_EQ(Notice(), n.says);
        ASSERT_TRUE(NextFrame(*frame));
        const ::Notice& notice = *NoticeWindow();
        wxStaticText* label = nullptr;
        for (wxWindow* child : notice.GetChildren())
            label = label ? label : dynamic_cast<wxStaticText*>(child);
        ASSERT_NE(label, nullptr);
        wxString shown = label->GetLabel();
        shown.Replace("\n", " ");
        EXPECT_EQ(shown.utf8_string(), Notice()) << "the label does not say the notice's text";
        const wxRect client(frame->GetClientSize());
        const wxRect noticeRect = notice.GetRect();
        EXPECT_TRUE(client.Contains(noticeRect)) << "the notice lies outside the window";
        const wxRect labelRect(notice.GetPosition() + label->GetPosition(), label->GetSize());
        EXPECT_TRUE(noticeRect.Contains(labelRect)) << "the text reaches out of the notice";
        const wxSize needed = label->GetBestSize();
        EXPECT_GE(label->GetSize().x, needed.x) << "the text is cut on the right";
        EXPECT_GE(label->GetSize().y, needed.y) << "the text is cut at the top or bottom";
        for (const wxButton* button : {notice.GetActionButton(), notice.GetCloseButton()})
        {
            if (button->IsShown())
            {
                EXPECT_LE(labelRect.GetRight(), notice.GetPosition().x + button->GetPosition().x);
            }
        }
        EXPECT_GE(frame->GetCanvas()->GetPosition().y, noticeRect.GetBottom()) << "the canvas covers the notice";
    }
}

// The default names go on from the drawing on screen, whether an earlier
// run kept it or a file holds it.
TEST_F(KeptDrawingTest, DefaultNamesGoOnFromTheDrawingShown)
{
    const fs::path file = scratch / "noms.tri";
    const struct
    {
        const char* how;
        std::function<void(const std::string&)> bring;
    } ways[] = {
        {"brought back",
         [this](const std::string& text) {
             WriteCopy("garde-v1-20260101-000000-1", text);
             Restart();
         }},
        {"opened",
         [&](const std::string& text) {
             ASSERT_TRUE(WriteFile(file, text));
             wxTEST_DIALOG(Keys({{'O', wxMOD_CONTROL}}), ExpectFile(file.string()));
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.how);
        const int high = Triangle::nb_tri + 5;
        const std::string name = "Triangle_" + std::to_string(high);
        way.bring("1\n0 0 0 \n\n" + name + "\n0 0 50 0 0 50 \n1 2 3 \n1 \n\n");
        ASSERT_EQ(frame->GetNumTri(), 1);
        ASSERT_EQ(frame->GetTriangle(0)->GetNom(), name);
        Raise();
        // Drawn with the keyboard's cross: Ctrl-D, then Space at three points.
        Keys({{'D', wxMOD_CONTROL}, {WXK_SPACE}, {WXK_RIGHT, wxMOD_SHIFT}, {WXK_SPACE}, {WXK_UP, wxMOD_SHIFT},
              {WXK_SPACE}});
        ASSERT_EQ(frame->GetNumTri(), 2);
        EXPECT_EQ(frame->GetTriangle(1)->GetNom(), "Triangle_" + std::to_string(high + 1));
    }
}

// A copy that cannot be written is told once, on standard error and in the
// notice, however many changes follow; the drawing stays.
TEST_F(KeptDrawingTest, ACopyThatCannotBeWrittenIsToldOnceAndTheDrawingStays)
{
    fs::remove_all(folder);
    ASSERT_TRUE(WriteFile(folder, "pas un dossier\n"));
    // Standard error into a file for the test's time.
    const fs::path errors = scratch / "stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_TRUE(std::freopen(errors.c_str(), "w", stderr));
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
    const bool told = WaitFor([&] { return !Notice().empty(); });
    ReleaseAt(*frame, {{-30, -30}, {30, -30}, {0, 30}});
    Flush(kPastTheWriteMs);
    ReleaseAt(*frame, {{-20, -20}, {20, -20}, {0, 20}});
    Flush(kPastTheWriteMs);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    ASSERT_TRUE(told) << "no notice that the copy cannot be written";
    EXPECT_NE(Notice().find("ne peut pas être gardé"), std::string::npos) << Notice();
    const std::string said = ReadFile(errors);
    const std::string line = "kavoru\u00a0: Ce dessin ne peut pas être gardé";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line), said.rfind(line)) << "told more than once:\n" << said;
    EXPECT_EQ(ReadFile(folder), "pas un dossier\n");
    EXPECT_EQ(frame->GetNumTri(), 3);
}

// A state folder that others may read holds no drawing of the user's: one
// found there is not brought back as theirs, and the notice of a copy that
// cannot be kept says why in the state folder's own words.
TEST_F(KeptDrawingTest, AStateFolderOthersMayReadIsNeitherReadNorWritten)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(WriteFile(folder / "garde-v1-20260101-000000-1.tri", kKept));
    Keep();
    frame->GetKeptDrawing().BringBack();
    EXPECT_EQ(frame->GetNumTri(), 0) << "a drawing that someone else may have put there was brought back";
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
    ASSERT_TRUE(WaitFor([&] { return !Notice().empty(); })) << "no notice that the copy cannot be kept";
    EXPECT_EQ(Notice(), "Ce dessin ne peut pas être gardé pour la prochaine fois. Le dossier kavoru de "
                        "$XDG_STATE_HOME (ou de ~/.local/state) appartient à un autre utilisateur, d'autres "
                        "peuvent le lire, ou un lien qu'un autre utilisateur a placé y mène\u00a0: rendez-le à "
                        "vous seul.");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"garde-v1-20260101-000000-1.tri"}) << "a lock or a copy was made";
}
} // namespace
