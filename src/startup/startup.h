#pragma once

// Kavoru's start-up, as the program, its tests and its benchmarks run it:
// one path, so that a step added here reaches all three.

#include <string>

#include <wx/string.h>

class CMainFrame;
class wxApp;

// Makes `app` the application object, every toolkit text French and the
// program known by its desktop id. Comes before the toolkit starts: the
// toolkit finds its catalogs through the application object.
void PrepareToolkit(wxApp* app);

// When the dialogs and context menus of the main window are built.
enum class DialogBuild
{
    AfterFirstFrame, // the program's own way: just after the window's first frame
    Now,             // before the window is shown
    OnFirstUse,      // never ahead: each command that needs them builds them
};

struct StartOptions
{
    // Path read before the window shows, so that its first frame shows the
    // drawing; empty for none. Why it cannot be read is told once the window
    // is up.
    std::string drawing;
    DialogBuild dialogs = DialogBuild::AfterFirstFrame;
    bool show = true; // false: built, to be shown by the caller
    // Keep the drawing in the user's state folder as it changes, and, with
    // no drawing named, bring back the one an earlier run kept.
    bool keepDrawing = false;
};

// Builds the main window (the toolbar, the drawing, the dialogs as `options`
// says) and shows it. Null, with `error` set and nothing left behind, when no
// data folder holds the help book. Everything that the first frame does not
// need comes just after it: the toolkit's French catalog, reading the help
// book, the window icon, the dialogs.
CMainFrame* StartKavoru(const StartOptions& options, wxString& error);

// What the program says when it has no help book to read.
inline constexpr char kNoHelpBook[] = "Cannot initialize the help system, aborting.";

// A start-up that cannot go on: says `error` on standard error, for a
// terminal, and in the error log's box, in French, for a desktop user.
void ReportStartError(const wxString& error);

// Start-up gone wrong once the window is up (a help book that cannot be
// read): says `error` on standard error and in the error log's box, then
// closes the window, which ends the program.
void EndStart(CMainFrame& frame, const wxString& error);

// Whether EndStart ended the program: its exit status is then a failure.
bool StartEnded();
