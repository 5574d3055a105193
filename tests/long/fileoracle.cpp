/*
 * Chooses files for the program's Open and Save commands and checks what each command made of
 * them. AnswerFileDialog stores the outcome to expect, AnswerMessage adds the text of an error
 * box, and Resolve, called after the step, compares both with the scene and clears the
 * expectation. There is one pending expectation, so a step's file command must be resolved before
 * the next chooser is answered. A successful save joins knownScenes, where a later open can pick
 * it and so check the whole round trip.
 */
#include "fileoracle.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "dialogs/thickness.h"
#include "drawingprinter.h"
#include "eventwait.h"
#include "mainframe/mainframe.h"
#include "randomrun.h"

namespace fs = std::filesystem;

namespace
{
std::string Printed(const drawing::Drawing& drawing)
{
    std::ostringstream text;
    drawing::PrintTo(drawing, &text);
    return text.str();
}
} // namespace

// The run must already be constructed, as a file that cannot be written is reported to it from
// here.
FileOracle::FileOracle(RandomRun& run) : run(run)
{
    PrepareFiles();
}

// Drawings to open: valid ones of several sizes, malformed ones, and a
// name that will be gone when the program looks.
void FileOracle::PrepareFiles()
{
    // A fixed seed of its own: the prepared drawings are the same in every run and take no draws
    // from run.answers.
    Random random(12345);
    for (int count : {0, 1, 4, 9, 10})
    {
        drawing::Drawing drawing;
        drawing.background = {Uniform(random, 0, 255), Uniform(random, 0, 255), Uniform(random, 0, 255)};
        for (int i = 0; i < count; ++i)
        {
            drawing::TriangleData t;
            // The file of four holds pret_4_0 to pret_4_3, so a name in a failure message tells
            // which file it came from.
            t.name = "pret_" + std::to_string(count) + "_" + std::to_string(i);
            for (drawing::Point& corner : t.corners)
            {
                corner.x = Uniform(random, -260, 260);
                corner.y = Uniform(random, -260, 260);
            }
            t.colour = {Uniform(random, 0, 255), Uniform(random, 0, 255), Uniform(random, 0, 255)};
            t.thickness = Uniform(random, kMinThickness, kMaxThickness);
            drawing.triangles.push_back(t);
        }
        const fs::path path = folder / ("pret" + std::to_string(count) + ".tri");
        if (!drawingfile::Save(path.string(), drawing))
            run.Fail("cannot write " + path.string());
        // The full path is the key: the same string is given to the chooser and looked up again in
        // Resolve.
        knownScenes[path.string()] = drawing;
    }
    // Each must be refused with the scene unchanged. onze.tri has 11 on its first line and no
    // triangle after it, lettres.tri has an x among its numbers, and vide.tri has no content.
    const std::pair<const char*, const char*> malformed[] = {
        {"court.tri", "2\n50 50 200 \n\nA\n1 2 3 4 5 6 \n1 2 3 \n"},
        {"onze.tri", "11\n50 50 200 \n\n"},
        {"lettres.tri", "1\n50 50 200 \n\nA\n1 2 x 4 5 6 \n1 2 3 \n1 \n\n"},
        {"vide.tri", ""},
    };
    for (const auto& m : malformed)
    {
        WriteFile(folder / m.first, m.second);
        malformedFiles.push_back((folder / m.first).string());
    }
    // A name that looks like a drawing but is a folder, for the saves that must be refused.
    fs::create_directory(folder / "dossier.tri");
    RestoreVanishing();
}

// The content is never compared, and the path stays out of knownScenes, so it is never picked as a
// file that should open.
void FileOracle::RestoreVanishing()
{
    if (!drawingfile::Save((folder / "disparu.tri").string(), drawing::Drawing{{1, 2, 3}, {}}))
        run.Fail("cannot write disparu.tri");
}

// The expectation is built locally and stored only once the chooser has taken the path. Cancelling
// or failing leaves the stored one alone, so no outcome is demanded of a command that got no file.
int FileOracle::AnswerFileDialog(wxFileDialog& dialog)
{
    const bool save = dialog.HasFlag(wxFD_SAVE);
    const char* title = save ? "  save dialog: " : "  open dialog: ";
    if (Chance(run.answers, 0.15))
    {
        run.Note(std::string(title) + "cancel");
        return wxID_CANCEL;
    }
    Expectation expect;
    std::string vanishing;
    if (save)
    {
        static const std::vector<const char*> names = {"a.tri", "b.tri", "c.tri", "d.tri"};
        const bool refused = Chance(run.answers, 0.1);
        // One save in ten aims at the folder. The others share four names, so files get
        // overwritten and knownScenes keeps the latest scene for each.
        expect.path = (folder / (refused ? "dossier.tri" : Pick(run.answers, names))).string();
        expect.kind = refused ? Expectation::SaveRefused : Expectation::Saved;
        // Taken while the chooser is still being answered, before the program writes: this is what
        // the file must hold.
        expect.scene = run.frame->GetDrawing();
    }
    else
    {
        // Of ten values, 0 to 5 open a known drawing, 6 and 7 a malformed file, 8 and 9 the
        // vanishing one.
        const int kind = Uniform(run.answers, 0, 9);
        if (kind < 6)
        {
            std::vector<std::string> known;
            for (const auto& entry : knownScenes)
                known.push_back(entry.first);
            expect.path = Pick(run.answers, known);
            expect.kind = Expectation::Opened;
        }
        else if (kind < 8)
        {
            expect.path = Pick(run.answers, malformedFiles);
            expect.kind = Expectation::OpenMalformed;
        }
        else
        {
            // The chooser only takes a file that exists: it goes after
            // the choice, and comes back after the step.
            vanishing = (folder / "disparu.tri").string();
            expect.path = vanishing;
            expect.kind = Expectation::OpenMissing;
        }
        // The scene before the command, which a refused open must leave as it was. A successful
        // open is compared with knownScenes instead.
        expect.scene = run.frame->GetDrawing();
    }
    dialog.SetPath(wxString::FromUTF8(expect.path));
    // The path is awaited rather than assumed, since the program reads it from the dialog once OK
    // is returned.
    if (!WaitWithoutInput([&] { return dialog.GetPath().utf8_string() == expect.path; }, kWaitMs))
    {
        run.Fail("the file dialog did not take " + expect.path + " (it has " +
             dialog.GetPath().utf8_string() + ")");
        return wxID_CANCEL;
    }
    if (!vanishing.empty())
        fs::remove(vanishing);
    run.Note(std::string(title) + fs::path(expect.path).filename().string());
    expected = expect;
    return wxID_OK;
}

// A box is explained only by a pending file command that has shown none yet, so a second box in
// one step fails too. Whether that command was allowed an error is left to Resolve.
int FileOracle::AnswerMessage(wxMessageDialog& dialog)
{
    const std::string text = dialog.GetMessage().utf8_string();
    run.Note("  error box: " + text);
    if (dialog.GetTitle() != "Erreur")
        run.Fail("a message box titled \"" + dialog.GetTitle().utf8_string() + "\"");
    if (expected.kind == Expectation::None || !expected.errorShown.empty())
        run.Fail("an error box that no file command explains: " + text);
    expected.errorShown = text;
    return wxID_OK;
}

void FileOracle::Resolve()
{
    // Cleared before any return below, so an expectation never leaks into the next step.
    Expectation e = expected;
    expected = Expectation();
    // A broken table has failed the run already, and cannot be read.
    if (!run.failure.empty())
    {
        RestoreVanishing();
        return;
    }
    // The whole text is compared, so a missing box, with errorShown empty, fails like a wrong one.
    const auto error = [&](const char* ending) { return "Le fichier " + e.path + ending; };
    switch (e.kind)
    {
    case Expectation::None:
        return;
    case Expectation::Saved:
        if (!e.errorShown.empty())
            run.Fail("saving " + e.path + " was refused: " + e.errorShown);
        else
        {
            // The file is not read back here; a wrong save shows when a later step opens it.
            knownScenes[e.path] = e.scene;
            ++run.saves;
        }
        return;
    case Expectation::SaveRefused:
        if (e.errorShown != error(" n'est pas enregistrable. C'est un dossier. Choisissez un nom de fichier."))
            run.Fail("saving onto a folder: error box \"" + e.errorShown + "\"");
        return;
    case Expectation::Opened:
        // The path was picked from the keys of knownScenes, so the lookups below find an entry and
        // add none.
        if (!e.errorShown.empty())
            run.Fail("opening " + e.path + " was refused: " + e.errorShown);
        else if (run.frame->GetDrawing() != knownScenes[e.path])
            run.Fail("opening " + e.path + " gave " + SceneText(*run.frame) + " where it holds " +
                     Printed(knownScenes[e.path]));
        else
            ++run.opens;
        return;
    case Expectation::OpenMissing:
    case Expectation::OpenMalformed:
    {
        const char* ending = e.kind == Expectation::OpenMissing ? " est introuvable."
                                                                     : " n'est pas un dessin valide.";
        if (e.errorShown != error(ending))
            run.Fail("opening " + e.path + ": error box \"" + e.errorShown + "\"");
        if (run.frame->GetDrawing() != e.scene)
            run.Fail("a refused file changed the scene to " + SceneText(*run.frame));
        // After a missing file this puts it back for the next choice; after a malformed one it
        // only writes it again.
        RestoreVanishing();
        return;
    }
    }
}

