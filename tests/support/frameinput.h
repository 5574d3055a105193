#pragma once

// Input sent to Kavoru's main window through its event tables, as the
// toolkit sends it: for the GUI tests and the in-process benchmarks.

#include <wx/gdicmn.h>

class CMainFrame;

// Scene coordinates to canvas window coordinates, the inverse of the mouse
// conversion.
wxPoint SceneToPixel(CMainFrame& frame, int x, int y);

// Sends a mouse event of the given type through the canvas's event table.
void SendCanvasMouse(CMainFrame& frame, int eventType, int x, int y);

// Sends a menu command through the main window's event table.
void SendCommand(CMainFrame& frame, int id);

// Presses "Dessiner" as the user does: the tool toggles, then its command.
void StartDrawing(CMainFrame& frame);
