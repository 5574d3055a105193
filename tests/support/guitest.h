#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class CMainFrame;
class wxWindow;

// Thrown by the test program's assert handler, so that a toolkit assertion
// fails the test that caused it instead of opening a dialog.
struct ToolkitAssertion : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs the event loop until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000);

// Lets pending events and idle processing run for a short while.
void Flush(int milliseconds = 50);

// Builds the main window exactly as the program's start-up does and waits
// until it is on screen.
CMainFrame* StartMainFrame();

// A pixel of the canvas, at window coordinates from its top-left corner, as
// the last repaint drew it. Nothing is repainted here.
wxColour CanvasPixel(CMainFrame& frame, int x, int y);

// Scene coordinates to canvas window coordinates, the inverse of the mouse
// conversion.
wxPoint SceneToPixel(CMainFrame& frame, int x, int y);

// Sends a mouse event of the given type through the canvas's event table.
void SendCanvasMouse(CMainFrame& frame, int eventType, int x, int y);

// Sends a menu command through the main window's event table.
void SendCommand(CMainFrame& frame, int id);

// A fixture with a started main window, destroyed after each test.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CMainFrame* frame = nullptr;
};

// Channel-wise comparison with a tolerance for the software rasteriser.
::testing::AssertionResult ColourNear(const wxColour& actual, const wxColour& expected,
                                      int tolerance = 2);
