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
    std::string drawing; // path opened once the window is up; empty for none
    DialogBuild dialogs = DialogBuild::AfterFirstFrame;
    bool show = true; // false: built, to be shown by the caller
};

// Builds the main window (the window icon, the help book from the data folders, the
// toolbar, the dialogs as `options` says) and shows it. Null, with `error`
// set and nothing left behind, when the help book cannot be loaded.
CMainFrame* StartKavoru(const StartOptions& options, wxString& error);
