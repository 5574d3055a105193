#pragma once

// What the in-process benchmarks share: starting the toolkit, building
// Kavoru's window as its start-up does, driving its canvas, and a drawing
// that fills a canvas of any size.

#include <string>

#include <wx/gdicmn.h>

#include "drawingfile/drawingfile.h"
#include "eventwait.h"
#include "frameinput.h"
#include "toolkit.h"

class CMainFrame;
class wxWindow;

// Builds and shows Kavoru's main window through the program's start-up, and
// waits until its canvas is on screen and the work that start-up leaves for
// after the first frame is done; nullptr without the help book.
CMainFrame* StartKavoruWindow();

// Gives a window's client area (where the canvas sits) the size asked for
// and waits until the canvas has taken it.
bool ResizeCanvas(wxWindow& frame, wxWindow& canvas, const wxSize& size);

// Corner `corner` (0 to 2) of triangle `index` (0 to 9) of a drawing that
// covers much of a canvas of the given size, in scene coordinates.
wxPoint TriangleCorner(int index, int corner, const wxSize& canvas);

// The first `count` triangles of that drawing, named, coloured and of
// growing thicknesses, on Kavoru's blue background.
drawing::Drawing FilledDrawing(int count, const wxSize& canvas);

// Waits until the frame just swapped is on the X server's screen: both
// sides of every comparison end their repaint with this.
void FinishFrame();

// This process's peak resident memory in kB (VmHWM), or -1.
long PeakResidentKb();

// Sends "<key> <value>" to the harness on the descriptor that
// KAVORU_BENCH_FD names; does nothing without it.
void ReportToHarness(const std::string& key, long value);
