#pragma once

// The random user at the main window: clicks, drags and motions on the
// canvas (drags that move drawn triangles with drawing mode off), "Dessiner", right clicks answered in their menus, commands from the
// menus and the keyboard, other keys, window sizes and Quitter, each step
// chosen by the run's generator.

#include <memory>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "drawingfile/drawingfile.h"
#include "popupwatch.h"

class ModalDriver;
struct RandomRun;

class RandomUser
{
public:
    // `dialogs` tells when a dialog is up, which keys must not reach.
    RandomUser(RandomRun& run, const ModalDriver& dialogs);

    // Follows the main window just started: its end and its context menus.
    void Watch();
    // After Quitter, the window is gone; the run starts the program again.
    bool FrameGone() const { return frameGone; }

    void OneStep();

    // The canvas takes its new place on screen a moment after the toolbar
    // comes or goes or the window changes size: waits for it.
    void SettleLayout();
    // The user closes the help window that a step opened.
    void CloseHelp();
    // No more keys for a context menu.
    void StopMenus();

private:
    // Lets what the last input left pending run; fails the run if it never ends.
    void Settled(const char* after);
    wxPoint CanvasPoint();
    wxPoint OnScreen(const wxPoint& pixel);
    bool OverCanvas(const wxPoint& pixel);
    std::string Describe(const wxPoint& pixel);
    void FocusMainWindow();
    void TypeIntoPopup();
    void CloseLeftOpenMenu();

    void ReleaseOnCanvas();
    // With drawing mode off: a real drag through a few moves, put back with
    // Escape now and then, checked against what the run expects of it.
    void DragOnCanvas(const wxPoint& from, const wxPoint& to);
    drawing::Drawing Dragged(const wxPoint& from, const wxPoint& to);
    void MoveOnCanvas();
    void PressDessiner();
    void RightClick();
    void MenuCommand();
    void Accelerator();
    void PlainKeys();
    void Resize();
    void Quit();
    void UndoOrRedo();

    RandomRun& run;
    const ModalDriver& dialogs;
    bool frameGone = false;

    std::unique_ptr<PopupWatch> popups; // for the main window of the moment
    std::vector<wxPoint> usedPoints;
    int mood = 0;
    int moodStepsLeft = 0;
};
