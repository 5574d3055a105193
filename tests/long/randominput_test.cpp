// A long run of random input against the whole program: commands from the
// menus, the toolbar and the keyboard, clicks, drags and motions on the
// canvas, right clicks answered in their menus, keys, window sizes, and
// random answers to every dialog, all chosen by one seeded generator. After
// every step the scene's invariants and the file commands' outcomes are
// checked. A broken invariant, a crash, a sanitizer report or a leak ends the
// run, which then prints its seed, its step and its last actions.
//
// The parts: the random user at the main window (randomuser), the answers to
// the dialogs (dialoganswerer), the drawings to open and what each file
// command must do (fileoracle), and what they share (randomrun).
//
// Built with the sanitizers only. The environment sets the seed, the time and
// the steps (see RunSettings). A longer run, from the build's bin folder (the
// program's help book is needed in the working directory):
//   KAVORU_RANDOM_SECONDS=3600 <source>/tests/support/with-xvfb.sh ../tests/bin/randominput_test_asan

#include <cstdio>
#include <exception>
#include <string>

#include <wx/stopwatch.h>
#include <wx/toolbar.h>

#include "dialoganswerer.h"
#include "dialoghooks.h"
#include "fileoracle.h"
#include "guitest.h"
#include "mainframe/mainframe.h"
#include "randomrun.h"
#include "randomuser.h"
#include "runrecord.h"

namespace
{
// Never destroyed: the sanitizer's leak check runs after the globals are
// gone, and its report still needs the record.
RunRecord& g_record = *new RunRecord;

// A dialog left on screen is acted in after a person's moment, which also
// lets it be mapped before a key comes; one still open after its answer is
// closed as its close box would.
constexpr int kReactionMs = 150;
} // namespace

class RandomInputTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        // As the program starts: the dialogs and menus come after the first frame.
        dialogBuild = DialogBuild::AfterFirstFrame;
        MainFrameTest::SetUp();
        run.frame = frame;
        user.Watch();
    }

    void TearDown() override
    {
        user.StopMenus();
        frame = run.frame;
        MainFrameTest::TearDown();
    }

    // After Quitter, the program as it starts again.
    void RestartIfClosed()
    {
        if (!user.FrameGone())
            return;
        run.frame = nullptr;
        run.frame = StartMainFrame(DialogBuild::AfterFirstFrame);
        run.history.Restart(run.frame->GetDrawing());
        user.Watch();
        run.Note("started again");
    }

    // After a step: the program as a user finds it again, and the checks.
    void AfterStep(bool toolbarShown, const wxSize& size)
    {
        const int before = lastCount;
        RestartIfClosed();
        if (run.frame->GetMyToolbar()->IsShown() != toolbarShown || run.frame->GetSize() != size)
            user.SettleLayout();
        user.CloseHelp();
        for (const std::string& error : dialogs.TakeErrors())
            run.Fail(error);
        run.CheckInvariants("after the step");
        run.SawDrawing();
        files.Resolve();
        lastCount = run.frame->GetNumTri();
        if (lastCount == MAX_TRIANGLES && before < MAX_TRIANGLES)
        {
            run.Note("the table is full");
            ++run.fullTables;
        }
    }

    RandomRun run{g_record};
    FileOracle files{run};
    DialogAnswerer answerer{run, files};
    ModalDriver dialogs{[this](wxDialog& dialog) { return answerer.Answer(dialog); }, kReactionMs,
                        wxID_CANCEL};
    RandomUser user{run, dialogs};
    int lastCount = 0;
};

TEST_F(RandomInputTest, InvariantsHoldThroughALongRandomRun)
{
    const RunSettings settings = RunSettings::FromEnvironment();
    std::printf("random input for %d s, seed %llu (replay with KAVORU_SEED=%llu)\n",
                settings.seconds, settings.seed, settings.seed);
    std::fflush(stdout);
    run.Seed(settings.seed);
    run.undoSteps = settings.undo;
    run.history.Restart(run.frame->GetDrawing());
    ReportOnSanitizerDeath(g_record);
    const Watchdog watchdog(g_record, 60);

    const wxStopWatch clock;
    while (clock.Time() < settings.seconds * 1000L && run.failure.empty() &&
           g_record.Step() != settings.maxSteps)
    {
        g_record.NextStep();
        try
        {
            const bool toolbarShown = run.frame->GetMyToolbar()->IsShown();
            const wxSize size = run.frame->GetSize();
            user.OneStep();
            AfterStep(toolbarShown, size);
        }
        catch (const std::exception& e)
        {
            run.Fail(std::string("exception: ") + e.what());
        }
    }
    std::printf("%ld steps, %d dialogs answered, %d drawings saved and %d opened back, "
                "the table filled %d times, %d undos and %d redos, %d drags that moved a triangle\n",
                g_record.Step(), run.dialogsAnswered, run.saves, run.opens, run.fullTables, run.undos,
                run.redos, run.drags);
    EXPECT_TRUE(run.failure.empty()) << g_record.Report(run.failure);
}
