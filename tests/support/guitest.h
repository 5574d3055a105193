#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "eventwait.h"
#include "frameinput.h"
#include "startup/startup.h"
#include "pixelcolour.h"
#include "wxprinters.h"

class CMainFrame;
class wxWindow;

// Thrown by the test program's assert handler, so that a toolkit assertion
// fails the test that caused it instead of opening a dialog.
struct ToolkitAssertion : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Builds the main window through the program's start-up, up to showing it.
// Throws when the start-up fails.
CMainFrame* BuildMainFrame(DialogBuild build);

// Shows a built main window and waits until it is on screen with its canvas
// painted, and what its first frame left to do has run. Throws when it never
// comes.
CMainFrame* ShowMainFrame(CMainFrame* frame);

// The program's whole start-up, then waits as ShowMainFrame does.
// Dialogs built now, unless asked otherwise, so that every test finds them.
CMainFrame* StartMainFrame(DialogBuild build = DialogBuild::Now);

// A top-level window that was closed or destroyed has been deleted: the
// toolkit deletes it at idle time, after the events already queued for it.
bool Deleted(wxWindow* window);

// Lets what is pending run, destroys a top-level window, waits until it is
// deleted and lets what its going left pending run. Throws when it stays.
void DestroyAndWait(wxWindow* window);

// Closes the help window as its close box does and waits until it is
// deleted. Throws when it stays.
void CloseHelp(CMainFrame& frame);

// The five dialogs and the two context menus, null until built: to tell
// whether they were built, and whether a later build replaced them.
std::vector<const void*> DeferredObjects(const CMainFrame& frame);

// How many of them are built.
int CountBuilt(const CMainFrame& frame);

// A pixel of the canvas, at window coordinates from its top-left corner, as
// the last repaint drew it. Nothing is repainted here.
Rgb CanvasPixel(CMainFrame& frame, int x, int y);

// A fixture with a started main window, destroyed after each test.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    DialogBuild dialogBuild = DialogBuild::Now; // set before SetUp runs
    CMainFrame* frame = nullptr;
};

// A pixel read back against a colour as the program gives it.
inline ::testing::AssertionResult ColourNear(const Rgb& actual, const wxColour& expected, int tolerance = 2)
{
    return ColourNear(actual, Rgb{expected.Red(), expected.Green(), expected.Blue()}, tolerance);
}
