// The drawing kept in the state folder, seen from the window: the drawing
// brought back with its notice, put away in one step that Ctrl-Z takes back,
// and a copy that cannot be written told in one line, with the drawing
// untouched.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/infobar.h>
#include <wx/string.h>

#include "drafts/drafts.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "scenesetup.h"
#include "scratchfolder.h"

namespace
{
namespace fs = std::filesystem;

const char kKept[] = "1\n10 20 30 \n\ngarde\n-100 -80 100 -80 0 100 \n200 0 0 \n3 \n\n";

class KeptDrawingTest : public MainFrameTest
{
protected:
    const ScratchFolder scratch{"kavoru-kept"};
    const fs::path folder = scratch / "kavoru";

    std::string Notice() const { return frame->GetNoticeText().utf8_string(); }

    bool AnyCopyKept() const
    {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
        {
            if (entry.path().extension() == ".tri")
                return true;
        }
        return false;
    }
};

TEST_F(KeptDrawingTest, ABroughtBackDrawingIsPutAwayInOneStep)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0700));
    ASSERT_TRUE(WriteFile(folder / "garde-v1-20260101-000000-1.tri", kKept));
    frame->KeepDrawings(folder.string());
    frame->BringBackKeptDrawing();
    ASSERT_EQ(frame->GetNumTri(), 1);
    EXPECT_EQ(frame->GetTriangle(0)->GetNom(), "garde");
    ASSERT_NE(frame->GetNotice(), nullptr);
    EXPECT_TRUE(frame->GetNotice()->IsShown());
    EXPECT_NE(Notice().find("gardé depuis la dernière fois"), std::string::npos) << Notice();

    wxCommandEvent putAway(wxEVT_BUTTON, ID_PUT_AWAY);
    frame->GetEventHandler()->ProcessEvent(putAway);
    EXPECT_EQ(frame->GetNumTri(), 0);
    EXPECT_FALSE(frame->GetNotice()->IsShown());
    EXPECT_FALSE(fs::exists(folder / "garde-v1-20260101-000000-1.tri")) << "an empty drawing is not kept";
    SendCommand(*frame, ID_UNDO);
    ASSERT_EQ(frame->GetNumTri(), 1) << "Ctrl-Z does not bring the drawing back";
    EXPECT_TRUE(WaitFor([&] { return AnyCopyKept(); }))
        << "the drawing brought back again is not kept again";
    SendCommand(*frame, ID_UNDO);
    EXPECT_EQ(frame->GetNumTri(), 1) << "the drawing brought back is where the way back starts";
}

TEST_F(KeptDrawingTest, ACopyThatCannotBeWrittenIsToldOnceAndTheDrawingStays)
{
    ASSERT_TRUE(WriteFile(folder, "pas un dossier\n"));
    frame->KeepDrawings(folder.string());
    StartDrawing(*frame);
    ReleaseAt(*frame, {{-60, -60}, {60, -60}, {0, 60}});
    ASSERT_EQ(frame->GetNumTri(), 1);
    ASSERT_TRUE(WaitFor([&] { return !Notice().empty(); })) << "no notice that the copy cannot be written";
    EXPECT_NE(Notice().find("ne peut pas être gardé"), std::string::npos) << Notice();
    EXPECT_EQ(Notice().find('\n'), std::string::npos) << "more than one line: " << Notice();
    EXPECT_EQ(ReadFile(folder), "pas un dossier\n");
    EXPECT_EQ(frame->GetNumTri(), 1);
}

// A state folder that others may read holds no drawing of the user's: one
// found there is not brought back as theirs, and the notice of a copy that
// cannot be kept says why in the state folder's own words.
TEST_F(KeptDrawingTest, AStateFolderOthersMayReadIsNeitherReadNorWritten)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(WriteFile(folder / "garde-v1-20260101-000000-1.tri", kKept));
    frame->KeepDrawings(folder.string());
    frame->BringBackKeptDrawing();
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
