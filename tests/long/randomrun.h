#pragma once

// What the parts of a random run share: the main window as it is now, the
// seeded generators, the run's record and its first failure.

#include <random>
#include <string>
#include <vector>

#include "drawingfile/drawingfile.h"
#include "runrecord.h"

class CMainFrame;

using Random = std::mt19937_64;

int Uniform(Random& random, int low, int high);
bool Chance(Random& random, double p);

template <class T>
const T& Pick(Random& random, const std::vector<T>& items)
{
    return items[static_cast<size_t>(Uniform(random, 0, static_cast<int>(items.size()) - 1))];
}

// How long and from which seed, from the environment:
//   KAVORU_SEED=<n>            replays the run that printed this seed
//   KAVORU_RANDOM_SECONDS=<s>  how long to run (120 by default)
//   KAVORU_RANDOM_STEPS=<n>    stop after n steps, even within the time
//   KAVORU_RANDOM_UNDO=0       no undo or redo: a seed found before they
//                              existed replays its old steps
struct RunSettings
{
    unsigned long long seed = 0;
    int seconds = 120;
    long maxSteps = -1; // no limit: the time bounds the run
    bool undo = true;

    static RunSettings FromEnvironment();
};

// The drawings that undo and redo must give back, from the changes the run
// saw: after every step, and after every action in a dialog that can make
// several changes.
class ExpectedHistory
{
public:
    void Restart(const drawing::Drawing& now);
    void Saw(const drawing::Drawing& now);
    // What the drawing must be after an undo (which, within a triangle, only
    // abandons it) or a redo.
    const drawing::Drawing& AfterUndo(bool withinTriangle);
    const drawing::Drawing& AfterRedo();

private:
    std::vector<drawing::Drawing> past; // the last change last
    std::vector<drawing::Drawing> undone;
    drawing::Drawing current;
};

struct RandomRun
{
    explicit RandomRun(RunRecord& record) : record(record) {}

    void Seed(unsigned long long seed);
    void Note(const std::string& what) { record.Note(what); }
    // Keeps the first failure; the run ends after the step.
    void Fail(const std::string& what);
    // Fails the run if the main window's state is not one a user can reach.
    void CheckInvariants(const std::string& when);
    // Notes the drawing as it is now in the expected history.
    void SawDrawing();

    RunRecord& record;
    CMainFrame* frame = nullptr; // a new one after Quitter
    Random steps;                // the user's next action
    Random answers;              // what the user does in menus and dialogs
    std::string failure;
    ExpectedHistory history;
    bool undoSteps = true;

    // For the summary at the end.
    int dialogsAnswered = 0;
    int saves = 0;
    int opens = 0;
    int fullTables = 0;
    int undos = 0;
    int redos = 0;
    int drags = 0; // with drawing mode off, that moved something
};

// The scene, for reports.
std::string SceneText(const CMainFrame& frame);
