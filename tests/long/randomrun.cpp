/*
 * Draws the random numbers for a run, reads its settings from the environment, and keeps a model
 * of undo and redo next to the real window. Restart sets the model's starting drawing, Saw feeds
 * it each later change, and AfterUndo and AfterRedo move it along and return the drawing to
 * compare with the window's. CheckInvariants compares the window's table, toolbar and menus with
 * each other and passes a mismatch to Fail, which keeps the first message in the run's state.
 */
#include "randomrun.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "drawingprinter.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"

// Both bounds can come up, so 0 to 9 gives ten values; low must not exceed high.
int Uniform(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool Chance(Random& random, double p)
{
    return std::bernoulli_distribution(p)(random);
}

RunSettings RunSettings::FromEnvironment()
{
    RunSettings settings;
    // An empty variable counts as unset. Text that is not a number reads as seed 0; without a
    // variable, two random_device draws fill the high and low halves.
    if (const char* text = std::getenv("KAVORU_SEED"); text && *text)
        settings.seed = std::strtoull(text, nullptr, 10);
    else
        settings.seed = (static_cast<unsigned long long>(std::random_device()()) << 32) ^
                        std::random_device()();
    if (const char* text = std::getenv("KAVORU_RANDOM_SECONDS"); text && *text)
        settings.seconds = std::max(1, std::atoi(text));
    // Zero, negative or unreadable text becomes 1, so the environment cannot ask for the unlimited
    // -1.
    if (const char* text = std::getenv("KAVORU_RANDOM_STEPS"); text && *text)
        settings.maxSteps = std::max(1L, std::atol(text));
    if (const char* text = std::getenv("KAVORU_RANDOM_UNDO"); text && *text)
        settings.undo = std::atoi(text) != 0;
    return settings;
}

void ExpectedHistory::Restart(const drawing::Drawing& now)
{
    past.clear();
    undone.clear();
    current = now;
}

void ExpectedHistory::Saw(const drawing::Drawing& now)
{
    constexpr std::size_t kKept = 100; // changes that the program keeps
    // An unchanged drawing must return here: going on would add a false undo step and lose the
    // redo list.
    if (now == current)
        return;
    past.push_back(current);
    if (past.size() > kKept)
        past.erase(past.begin());
    undone.clear();
    current = now;
}

// With past A, B and current C, an undo returns B and leaves C to redo. The reference is to
// current, which the next call changes.
const drawing::Drawing& ExpectedHistory::AfterUndo(bool withinTriangle)
{
    if (!withinTriangle && !past.empty())
    {
        undone.push_back(current);
        current = past.back();
        past.pop_back();
    }
    return current;
}

const drawing::Drawing& ExpectedHistory::AfterRedo()
{
    if (!undone.empty())
    {
        // Needs no trimming: undo and redo only move entries between the lists, so together they
        // never exceed kKept.
        past.push_back(current);
        current = undone.back();
        undone.pop_back();
    }
    return current;
}

void RandomRun::SawDrawing()
{
    history.Saw(frame->GetDrawing());
}

void RandomRun::Seed(unsigned long long seed)
{
    record.Start(seed);
    steps.seed(seed);
    // A different seed gives the answers their own sequence, so the number of draws made in menus
    // does not shift the steps.
    answers.seed(seed ^ 0x9E3779B97F4A7C15ull);
}

void RandomRun::Fail(const std::string& what)
{
    if (failure.empty())
        failure = what;
    Note("FAILED: " + what);
}

namespace
{
// Each state that a user cannot reach, described; empty when there is none.
std::string BrokenInvariants(const CMainFrame& f)
{
    std::ostringstream why;
    const int n = f.GetNumTri();
    const bool full = n == MAX_TRIANGLES;
    wxToolBar& tools = *f.GetMyToolbar();
    if (n < 0 || n > MAX_TRIANGLES)
        why << "num_tri is " << n << "; ";
    if (f.GetCurPoint() < 0 || f.GetCurPoint() > 2)
        why << "cur_point is " << f.GetCurPoint() << "; ";
    if (full && f.IsDrawing())
        why << "drawing mode is on with a full table; ";
    if (full && tools.GetToolEnabled(ID_DRAW))
        why << "Dessiner is enabled with a full table; ";
    if (!full && !tools.GetToolEnabled(ID_DRAW))
        why << "Dessiner is disabled with room in the table; ";
    if (tools.GetToolState(ID_DRAW) != f.IsDrawing())
        why << "Dessiner shows " << (tools.GetToolState(ID_DRAW) ? "pressed" : "released")
            << " while drawing mode is " << (f.IsDrawing() ? "on" : "off") << "; ";
    if (f.GetMenuBar()->IsEnabled(ID_MANAGE) != (n > 0))
        why << "Gestion des triangles in the menu bar is wrong for " << n << " triangle(s); ";
    if (f.GetMenuFond() && f.GetMenuFond()->IsEnabled(ID_MANAGE) != (n > 0))
        why << "Gestion des triangles in the background menu is wrong for " << n << " triangle(s); ";
    // The count may already be reported as out of range, so the loop is clamped: -1 visits no
    // slot.
    for (int i = 0; i < std::min(std::max(n, 0), MAX_TRIANGLES); ++i)
    {
        if (!f.GetTriangle(i))
            why << "slot " << i << " of " << n << " is empty; ";
    }
    if (tools.IsShown() != f.GetMenuBar()->IsChecked(ID_TOOLBAR))
        why << "the toolbar's check mark does not follow the toolbar; ";
    // Between steps the button is up: a drag has ended one way or another.
    if (wxWindow::GetCapture())
        why << "a window keeps the mouse captured; ";
    return why.str();
}
} // namespace

void RandomRun::CheckInvariants(const std::string& when)
{
    const std::string why = BrokenInvariants(*frame);
    if (!why.empty())
        Fail("broken invariant " + when + ": " + why + " scene: " + SceneText(*frame));
}

// Checks the count and each slot before asking for the drawing, because CheckInvariants also calls
// this when the table is broken.
std::string SceneText(const CMainFrame& frame)
{
    const int n = frame.GetNumTri();
    if (n < 0 || n > MAX_TRIANGLES)
        return "(a table of " + std::to_string(n) + " triangles)";
    for (int i = 0; i < n; ++i)
    {
        if (!frame.GetTriangle(i))
            return "(a table with empty slots)";
    }
    std::ostringstream text;
    drawing::PrintTo(frame.GetDrawing(), &text);
    return text.str();
}
