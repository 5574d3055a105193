// New, Open and Save through the real file and message dialogs, answered by
// the toolkit's modal-dialog hook, on real files.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/toolbar.h>

#include "dialoghooks.h"
#include "gtkwidgets.h"
#include "guitest.h"
#include "ordinaryuser.h"
#include "realinput.h"
#include "runner.h"
#include "scenesetup.h"
#include "scratchfolder.h"
#include "xkeys.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"

namespace
{
// Reads where a chooser stands, once it has gone to `folder` or given up,
// and cancels it.
class ExpectChooserState : public wxExpectModalBase<wxFileDialog, ExpectChooserState>
{
public:
    // Keeps its own copy of the folder to wait for but only references to the two results, so the
    // caller's strings must outlive the whole modal call.
    ExpectChooserState(const wxString& folder, wxString& shownFolder, wxString& shownName)
        : folder(folder), shownFolder(shownFolder), shownName(shownName)
    {
    }

protected:
    // The method is const, yet it can fill in the results: constness covers the reference members
    // themselves, not the strings they refer to.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // The chooser takes its folder in asynchronously.
        WaitFor([&] { return dialog->GetDirectory() == folder; });
        // The result of the wait is not checked. If the chooser never reaches the folder, its real
        // state is still handed back, and the test's own comparison then fails showing where it
        // stood.
        shownFolder = dialog->GetDirectory();
        shownName = dialog->GetFilename();
        // Cancelling means the command opens or writes nothing, so the same test can go on to look
        // at another chooser.
        return wxID_CANCEL;
    }

    wxString folder;
    wxString& shownFolder;
    wxString& shownName;
};

// The first line is the count and the second belongs to the drawing as a whole, since an empty
// scene is saved with it too. Each triangle then has its name, six coordinates, three colour
// values, its thickness and a blank line. The spaces before the line ends count, as saved files
// are compared byte for byte.
const char kTwoTriangles[] =
    "2\n50 50 200 \n\n"
    "Triangle_1\n-120 40 35 150 60 -75 \n255 0 0 \n2 \n\n"
    "toit_rouge\n0 0 100 0 50 80 \n0 128 0 \n5 \n\n";

// Every test gets the frame of MainFrameTest and a scratch folder of its own, so files written by
// one test are not met by the next.
struct FileCommandsTest : MainFrameTest
{
    void SetUp() override
    {
        // The base class goes first: the line after it needs the frame to be there.
        MainFrameTest::SetUp();
        wxTheApp->SetTopWindow(frame);
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Same values and order as in kTwoTriangles, so that a save of this scene can be compared with
    // that text. A change to one needs the same change to the other.
    void AddTheTwoTriangles()
    {
        AppendTriangle(*frame, {-120, 40}, {35, 150}, {60, -75}, wxColour(255, 0, 0), "Triangle_1", 2);
        AppendTriangle(*frame, {0, 0}, {100, 0}, {50, 80}, wxColour(0, 128, 0), "toit_rouge", 5);
        frame->MiseAJour();
    }

    // A half-entered triangle, which every file command abandons.
    void StartConstruction()
    {
        StartDrawing(*frame);
        // One corner is placed and validated, so the command under test meets a triangle with
        // corners still missing, and ExpectDrawingStopped has a current point to find back at 0.
        frame->AddPoint(1, 1);
        frame->ValidatePoint();
    }

    void ExpectDrawingStopped()
    {
        // The point, the frame's mode and the toolbar button are checked separately, because a
        // command could reset one and leave another behind, such as a button still pressed with
        // drawing off.
        EXPECT_EQ(frame->GetCurPoint(), 0);
        EXPECT_FALSE(frame->IsDrawing());
        EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
    }

    // Must stay declared before the folder below, which is initialised from it: members are built
    // in the order of their declaration.
    const ScratchFolder scratch{"kavoru-files"};
    const std::string folder = scratch.Path().string();
};
} // namespace

TEST_F(FileCommandsTest, FileDialogsAsCreated)
{
    // Both pointers are filled in while the dialogs run but read after the commands have returned,
    // so this test needs the frame to keep its dialogs alive between uses.
    wxFileDialog* open = nullptr;
    wxFileDialog* save = nullptr;
    wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), InspectFile([&](wxFileDialog& dialog) { open = &dialog; }));
    ASSERT_NE(open, nullptr);
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), InspectFile([&](wxFileDialog& dialog) { save = &dialog; }));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(open->GetMessage(), "Choisir un fichier");
    EXPECT_EQ(save->GetMessage(), "Enregistrer un fichier");
    EXPECT_EQ(open->GetWildcard(), "*.tri");
    EXPECT_EQ(save->GetWildcard(), "*.tri");
    EXPECT_TRUE(open->HasFlag(wxFD_OPEN));
    // The chooser itself does not insist that the file exists: a missing one is reported by the
    // frame's own message, which OpenErrorsLeaveTheSceneAsItWas checks.
    EXPECT_FALSE(open->HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_TRUE(save->HasFlag(wxFD_SAVE));
    EXPECT_TRUE(save->HasFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_EQ(open->GetParent(), frame);
    EXPECT_EQ(save->GetParent(), frame);
}

TEST_F(FileCommandsTest, SaveWritesTheExactBytesAndOpenReadsThemBack)
{
    AddTheTwoTriangles();
    // The half-entered third triangle must not reach the file: the expected text has a count of 2
    // and ends after the second triangle.
    StartConstruction();
    const std::string path = Path("deux.tri");
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(path));
    ExpectDrawingStopped();
    EXPECT_EQ(ReadFile(path), kTwoTriangles);
    const drawing::Drawing saved = frame->GetDrawing();

    // The scene is emptied first, so that the drawing compared after Open can only have come from
    // the file.
    SendCommand(*frame, ID_NEW);
    ASSERT_EQ(frame->GetNumTri(), 0);
    wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(path));
    EXPECT_EQ(frame->GetDrawing(), saved);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_MANAGE));
    // At y 30 the green triangle runs from x 18.75 to x 81.25, while the red one ends near x 48.3,
    // so (50, 30) shows green alone.
    const wxPoint inside = SceneToPixel(*frame, 50, 30);
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, inside.x, inside.y), wxColour(0, 128, 0)))
        << "the opened drawing is shown at once";
}

TEST_F(FileCommandsTest, AccentedNamesSurviveSaveAndOpen)
{
    AppendTriangle(*frame, {0, 0}, {10, 0}, {0, 10}, wxColour(1, 2, 3), "Étoile dorée", 1);
    frame->MiseAJour();
    const std::string path = Path("etoile.tri");
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(path));
    // The literal is split before the "e" because a hexadecimal escape takes in every hexadecimal
    // digit that follows: "\xA9e" would be read as one escape. The two-byte sequences are É and é
    // in UTF-8, and the space of the name is written as an underscore.
    EXPECT_NE(ReadFile(path).find("\xC3\x89toile_dor\xC3\xA9" "e\n"), std::string::npos);
    SendCommand(*frame, ID_NEW);
    wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(path));
    ASSERT_EQ(frame->GetNumTri(), 1);
    // The underscore is not turned back into a space on reading, so the name differs from the one
    // first given.
    EXPECT_EQ(frame->GetTriangle(0)->GetNom(), wxString::FromUTF8("Étoile_dorée"));
}

TEST_F(FileCommandsTest, CancelledDialogsOnlyStopDrawing)
{
    AddTheTwoTriangles();
    const drawing::Drawing before = frame->GetDrawing();
    // Begun after the drawing was noted: the comparison below also shows that the abandoned corner
    // left nothing in it, even though the dialog was cancelled.
    StartConstruction();
    WriteFile(Path("deux.tri"), kTwoTriangles);
    wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(Path("deux.tri"), wxID_CANCEL));
    ExpectDrawingStopped();
    EXPECT_EQ(frame->GetDrawing(), before);

    StartConstruction();
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(Path("x.tri"), wxID_CANCEL));
    ExpectDrawingStopped();
    EXPECT_NE(access(Path("x.tri").c_str(), F_OK), 0) << "nothing is written";
}

TEST_F(FileCommandsTest, SavingOverAnExistingFileReplacesItWhole)
{
    const std::string path = Path("ancien.tri");
    // The old file is made far longer than the new one. Writing over its start without cutting it
    // would leave the rest of the old text and the 4000 letters behind.
    WriteFile(path, std::string(kTwoTriangles) + std::string(4000, 'x'));
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(path));
    EXPECT_EQ(ReadFile(path), "0\n50 50 200 \n\n");
}

TEST_F(FileCommandsTest, OpenErrorsLeaveTheSceneAsItWas)
{
    AddTheTwoTriangles();
    const drawing::Drawing before = frame->GetDrawing();
    const std::string path = Path("choisi.tri");
    const std::string twoTriangles = kTwoTriangles;
    // In order: a count of 3 with one incomplete triangle after it; a count of 11 with none; a
    // letter in place of a coordinate; a count of 1 with two triangles; and a whole drawing with a
    // word too many after it.
    const std::string malformed[] = {
        "3\n50 50 200 \n\nA\n1 2 3 4 5 6 \n1 2 3 \n",
        "11\n50 50 200 \n\n",
        "1\n50 50 200 \n\nA\n1 2 x 4 5 6 \n1 2 3 \n1 \n\n",
        "1" + twoTriangles.substr(1), // a count smaller than what follows
        twoTriangles + "fin\n",
    };
    // A drawing followed by a hole of 3 GB: refused from its size, at once.
    const auto huge = [&] {
        WriteFile(path, kTwoTriangles);
        // Truncating to a greater size extends the file with a hole, which takes up no disk space.
        // The shift is done in off_t because 3 << 30, which is 3,221,225,472, does not fit in a
        // 32-bit int.
        ASSERT_EQ(truncate(path.c_str(), off_t{3} << 30), 0);
    };
    const struct
    {
        // Handed to the chooser's hook, so that a file which was good when the command began has
        // changed by the time the frame reads it.
        std::function<void()> meanwhile;
        const char* ending;
    } cases[] = {
        {[&] { unlink(path.c_str()); }, " est introuvable."},
        {[&] { unlink(path.c_str()); mkdir(path.c_str(), 0755); }, " ne peut pas être ouvert. C'est un dossier."},
        {[&] { WriteFile(path, malformed[0]); }, " n'est pas un dessin valide."},
        {[&] { WriteFile(path, malformed[1]); }, " n'est pas un dessin valide."},
        {[&] { WriteFile(path, malformed[2]); }, " n'est pas un dessin valide."},
        {[&] { WriteFile(path, malformed[3]); }, " n'est pas un dessin valide."},
        {[&] { WriteFile(path, malformed[4]); }, " n'est pas un dessin valide."},
        {huge, " n'est pas un dessin valide."},
    };
    for (const auto& c : cases)
    {
        // The folder case leaves a directory at this path, which would stop the next file from
        // being written. On an ordinary file or a missing one, rmdir just fails and changes
        // nothing.
        rmdir(path.c_str());
        WriteFile(path, kTwoTriangles);
        StartConstruction();
        // The expectations are met in order, first the chooser and then the error message. A
        // dialog that does not come, or one too many, fails the test.
        wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(path, wxID_OK, c.meanwhile),
                      ExpectFileError(wxString::FromUTF8("Le fichier " + path + c.ending)));
        ExpectDrawingStopped();
        EXPECT_EQ(frame->GetDrawing(), before) << c.ending;
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_MANAGE));
    }
}

// Failures that stay real for root: no permission bit is involved.
TEST_F(FileCommandsTest, SaveErrorsAreReportedAndTheOldFileStays)
{
    AddTheTwoTriangles();
    const std::string sub = Path("sous-dossier");
    const std::string inSub = sub + "/dessin.tri";
    const struct
    {
        std::string path;
        std::function<void()> meanwhile;
        // Tells whether what stood in the way of the save is still there afterwards: the plain
        // file, the missing folder or the directory, as the case left it.
        std::function<bool()> untouched;
        const char* reason; // the second sentence, which says why
    } cases[] = {
        {inSub, [&] { rmdir(sub.c_str()); WriteFile(sub, "not a folder"); },
         [&] { return ReadFile(sub) == "not a folder"; }, "Une partie de son chemin n'est pas un dossier."},
        {inSub, [&] { rmdir(sub.c_str()); }, [&] { return access(sub.c_str(), F_OK) != 0; },
         "Le dossier qui doit le contenir n'existe pas."},
        {Path("dossier.tri"), [] {}, [&] {
             struct stat info = {};
             return stat(Path("dossier.tri").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
         }, "C'est un dossier. Choisissez un nom de fichier."},
    };
    // Made once, since no case removes it; the other folder is changed by the cases and so is made
    // again in each round.
    mkdir(Path("dossier.tri").c_str(), 0755);
    for (const auto& c : cases)
    {
        // Brings back an empty folder whatever the last case left: a plain file is unlinked, and a
        // missing folder is simply created. It has to be empty for the rmdir in the cases to work.
        unlink(sub.c_str());
        mkdir(sub.c_str(), 0755);
        wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(c.path, wxID_OK, c.meanwhile),
                      ExpectFileError(wxString::FromUTF8("Le fichier " + c.path + " n'est pas enregistrable. " + c.reason)));
        EXPECT_TRUE(c.untouched()) << c.path;
    }
    // Here grep succeeds if it finds any name but the two expected ones, hidden files included,
    // and exits with 1 if it finds none. std::system returns the wait status, which holds the exit
    // code in its second byte, so 1 comes back as 256.
    EXPECT_EQ(std::system(("ls -A '" + folder + "' | grep -qv -e '^dossier.tri$' -e '^sous-dossier$'").c_str()), 256)
        << "no temporary file is left behind";
}

// The folder may be written, so a temporary file could take the file's place:
// the file itself is what the user may not write.
TEST_F(FileCommandsTest, SavingOverAFileTheUserMayNotWriteIsRefused)
{
    AddTheTwoTriangles();
    const std::string path = Path("lecture-seule.tri");
    WriteFile(path, kTwoTriangles);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    // With one triangle fewer, the scene no longer matches the file, so a save that got through
    // would show in the comparison with kTwoTriangles.
    frame->SetNumTri(1);
    // Empty until the chooser is answered and reset right after the command, so that the set-up
    // before and the checks after run as the test's usual user.
    std::optional<AsOrdinaryUser> user;
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(path, wxID_OK, [&] { user.emplace(); }),
                  ExpectFileError(wxString::FromUTF8("Le fichier " + path +
                                                     " n'est pas enregistrable. Vous n'avez pas le droit de le modifier. "
                                                     "Enregistrez sous un autre nom, ou dans un dossier qui est à vous.")));
    user.reset();
    EXPECT_EQ(ReadFile(path), kTwoTriangles);
    // The command passes only if the listing, hidden files included, is exactly this one name.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = lecture-seule.tri").c_str()), 0)
        << "no temporary file is left behind";
}

// A backup that a save cut short left behind, marked as Kavoru's for the
// file, is named each time the file is opened or saved, and left to the user.
TEST_F(FileCommandsTest, ABackupLeftBehindIsNamedWhenTheFileIsOpenedOrSaved)
{
    const std::string path = Path("laisse.tri");
    const std::string backup = path + "~";
    WriteFile(path, kTwoTriangles);
    WriteFile(backup, kTwoTriangles);
    // A second name: the file is rewritten in place, as the one whose
    // rewrite left the backup was, and stays the same file.
    ASSERT_EQ(link(path.c_str(), Path("autre.tri").c_str()), 0);
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mark holds the device and inode of the drawing, not of the backup: a file with inode 77
    // on device 2049 gives "2049:77". A save that put a new file in its place would change the
    // inode, and the mark would no longer match.
    const std::string mark = std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
    // Not every file system takes user attributes; without the mark there is nothing to test, so
    // the test is skipped and not failed.
    if (setxattr(backup.c_str(), "user.kavoru.sauvegarde", mark.data(), mark.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    const wxString notice = wxString::FromUTF8(
        "Le fichier " + path + " a une sauvegarde qu'un enregistrement interrompu a laissée\u00a0: " + backup +
        ". Si le fichier est complet, effacez-la\u00a0; sinon, copiez-la sur le fichier pour retrouver son ancien "
        "contenu, puis effacez-la.");
    // The notice comes as information, not as an error: the file is opened all the same, as the
    // count of 2 shows.
    wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(path),
                  ExpectFileError(notice, wxString::FromUTF8("Sauvegarde laissée"), wxICON_INFORMATION));
    EXPECT_EQ(frame->GetNumTri(), 2);
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(path),
                  ExpectFileError(notice, wxString::FromUTF8("Sauvegarde laissée"), wxICON_INFORMATION));
    EXPECT_EQ(ReadFile(backup), kTwoTriangles) << "a backup left behind is the user's to remove";
}

TEST_F(FileCommandsTest, NewEmptiesTheSceneAndKeepsTheCurrentValues)
{
    // Filled to the limit so that the drawing tool is disabled, which gives New something to
    // enable again.
    for (int i = 0; i < MAX_TRIANGLES; ++i)
        AppendTriangle(*frame, {i * 10, 0}, {i * 10 + 10, 0}, {i * 10, 10}, wxColour(255, 255, 255), "t", 1);
    frame->MiseAJour();
    ASSERT_FALSE(frame->GetMyToolbar()->GetToolEnabled(ID_DRAW));
    frame->SetBgColor(10, 20, 30);
    frame->SetCurTrait(6);
    frame->SetCurColor(7, 8, 9);
    // Read after the scene is filled, so that the name expected at the end goes on from here and
    // not from 1.
    const int counter = Triangle::nb_tri;

    SendCommand(*frame, ID_NEW);
    EXPECT_EQ(frame->GetNumTri(), 0);
    EXPECT_TRUE(frame->GetMyToolbar()->GetToolEnabled(ID_DRAW));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_MANAGE));
    EXPECT_EQ(frame->GetBgColor(), wxColour(10, 20, 30));
    EXPECT_EQ(frame->GetCurTrait(), 6);
    EXPECT_EQ(frame->GetCurColor(), wxColour(7, 8, 9));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), wxColour(10, 20, 30)));

    StartDrawing(*frame);
    // The first point is enough for triangle 0 to have its name; it need not be validated.
    frame->AddPoint(0, 0);
    EXPECT_EQ(frame->GetTriangle(0)->GetNom(), wxString::Format("Triangle_%d", counter + 1))
        << "the name counter goes on after New";
}

TEST_F(FileCommandsTest, OpeningTenTrianglesStopsDrawing)
{
    std::string text = "10\n0 0 0 \n\n";
    for (int i = 0; i < 10; ++i)
        text += "t" + std::to_string(i) + "\n0 0 10 0 0 10 \n1 2 3 \n1 \n\n";
    WriteFile(Path("dix.tri"), text);
    // No corner is placed: drawing mode alone must be ended by Open, since the full scene leaves
    // no room for another triangle.
    StartDrawing(*frame);

    wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(Path("dix.tri")));
    EXPECT_EQ(frame->GetNumTri(), 10);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_FALSE(frame->GetMyToolbar()->GetToolEnabled(ID_DRAW));
    // Checked as well as the disabling: a button disabled while still pressed could not be
    // released by the user.
    EXPECT_FALSE(frame->GetMyToolbar()->GetToolState(ID_DRAW));
}

// A desktop starts programs in the home folder: before any accepted use, each
// chooser opens in the working directory with its name field empty, not in
// the folder above with the working directory's name filled in.
TEST_F(FileCommandsTest, ChoosersFirstOpenInTheWorkingDirectoryWithAnEmptyName)
{
    const std::string home = Path("maison");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow. The comparisons in the loop are EXPECTs, which carry on after a failure,
    // so that the way back is still reached.
    const std::string before = wxGetCwd().utf8_string();
    ASSERT_EQ(chdir(home.c_str()), 0);
    for (const int command : {ID_SAVE, ID_OPEN})
    {
        SCOPED_TRACE(command == ID_SAVE ? "save" : "open");
        // This local folder hides the fixture's member of the same name until the end of the loop
        // body.
        wxString folder, name;
        wxTEST_DIALOG(SendCommand(*frame, command), ExpectChooserState(home, folder, name));
        EXPECT_EQ(folder, home);
        EXPECT_EQ(name, "");
    }
    ASSERT_EQ(chdir(before.c_str()), 0);
}

// After a refused file, the next open chooser comes back to its folder with
// its "*.tri" filter: a file that the filter hides is not offered again, as
// GTK's chooser, asked to select one, drops its filter and lists every file;
// a refused drawing file is offered again.
TEST_F(FileCommandsTest, AfterARefusedFileTheOpenChooserKeepsItsFilter)
{
    const struct
    {
        const char* name;
        const char* offered;
    } cases[] = {
        {"notes.txt", ""},
        {"abime.tri", "abime.tri"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string refused = Path(c.name);
        ASSERT_TRUE(WriteFile(refused, "pas un dessin\n"));
        wxTEST_DIALOG(SendCommand(*frame, ID_OPEN), ExpectFile(refused),
                      ExpectFileError(wxString::FromUTF8("Le fichier " + refused + " n'est pas un dessin valide.")));
        wxString shownFolder, shownName;
        std::string filter;
        wxTEST_DIALOG(SendCommand(*frame, ID_OPEN),
                      InspectFile([&](wxFileDialog& dialog) {
                          // The chooser moves to its folder asynchronously; reading at once could
                          // give the state from before.
                          WaitFor([&] { return dialog.GetDirectory() == folder; });
                          shownFolder = dialog.GetDirectory();
                          shownName = dialog.GetFilename();
                          // Asked of GTK itself, as it is GTK's chooser that can drop the filter.
                          // No filter gives an empty name, which fails the comparison below.
                          GtkFileFilter* current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog.GetHandle()));
                          filter = current ? gtk_file_filter_get_name(current) : "";
                      }));
        EXPECT_EQ(shownFolder, folder);
        EXPECT_EQ(shownName, c.offered);
        EXPECT_EQ(filter, "Fichiers (*.tri)");
    }
}

// A name typed without an extension is saved with ".tri"; another
// extension is kept; an existing "NAME.tri" is replaced only once the user
// agrees, since the chooser asked about the name as typed.
TEST_F(FileCommandsTest, ANameWithoutExtensionIsSavedAsADrawing)
{
    AddTheTwoTriangles();
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(Path("sans")));
    EXPECT_EQ(ReadFile(Path("sans.tri")), kTwoTriangles);
    EXPECT_FALSE(std::filesystem::exists(Path("sans")));

    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(Path("notes.txt")));
    EXPECT_EQ(ReadFile(Path("notes.txt")), kTwoTriangles);
    EXPECT_FALSE(std::filesystem::exists(Path("notes.txt.tri")));

    // A text that no save would write, so that the answers No and Yes leave different contents.
    ASSERT_TRUE(WriteFile(Path("sans.tri"), "ancien\n"));
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(Path("sans")), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(ReadFile(Path("sans.tri")), "ancien\n") << "replaced without the user's word";
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(Path("sans")), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(ReadFile(Path("sans.tri")), kTwoTriangles);
}

// Kavoru's own question about "NAME.tri" behaves as the chooser's does:
// "Remplacer" is its default, so that Entrée, typed for real into the shown
// question, replaces the file.
TEST_F(FileCommandsTest, EnterAtTheQuestionForANameWithoutExtensionReplaces)
{
    // Chooses "sans" in the save chooser; the question comes on screen.
    class ChooseThenShow : public wxModalDialogHook
    {
    public:
        explicit ChooseThenShow(std::string path) : path(std::move(path)) { Register(); }
        ~ChooseThenShow() override { Unregister(); }
        int shown = 0;

    protected:
        // Returning wxID_NONE lets a dialog be shown as usual, while any other value answers it
        // without showing it. The file chooser is therefore answered here, and every other dialog
        // is counted and really appears.
        int Enter(wxDialog* dialog) override
        {
            auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            if (chooser == nullptr)
            {
                ++shown;
                return wxID_NONE;
            }
            chooser->SetPath(path);
            // The path is taken in asynchronously too: answering OK before it has arrived would
            // let the frame read another one.
            EXPECT_TRUE(WaitFor([&] { return chooser->GetPath() == path; }));
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}

    private:
        std::string path;
    };

    AddTheTwoTriangles();
    ASSERT_TRUE(WriteFile(Path("sans.tri"), "ancien\n"));
    bool pressed = false;
    bool typing = false;
    GtkWidget* question = nullptr;
    // The command does not return while the question is up, so the key has to be typed from a
    // watcher that runs during the question's own event loop. It waits for the window to be
    // mapped, as a real key needs a window on screen.
    When enter(
        [&] {
            question = OtherDialog(nullptr);
            return question != nullptr && gtk_widget_get_mapped(question);
        },
        [&] {
            // Set for just as long as the typing lasts; the watcher below tests it, so that it
            // does not cancel the question while the key is on its way.
            typing = true;
            pressed = PressKeys(question, {{WXK_RETURN}});
            typing = false;
        });
    // Never left waiting: a question still up once Entrée is typed (or
    // never could be) is cancelled.
    When giveUp([&] { return !typing && !enter.IsRunning() && OtherDialog(nullptr) != nullptr; },
                [&] { gtk_dialog_response(GTK_DIALOG(OtherDialog(nullptr)), GTK_RESPONSE_CANCEL); }, 25);
    {
        // The inner block removes the hook as soon as the command is done, before the results are
        // checked.
        ChooseThenShow answers(Path("sans"));
        SendCommand(*frame, ID_SAVE);
        EXPECT_EQ(answers.shown, 1) << "no question, or more than one";
    }
    EXPECT_TRUE(pressed) << "Entrée was not typed";
    EXPECT_EQ(ReadFile(Path("sans.tri")), kTwoTriangles) << "Entrée did not replace";
}
