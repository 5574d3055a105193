#pragma once

// The random user's answers to the program's dialogs: most at once, as the
// modal-dialog hook allows (the close box, OK, OK after changing the
// controls), some left on screen and answered there for real (typing, a click
// on OK, Escape, the close box). In the management dialog the user also
// selects, moves, deletes and edits triangles, each action followed by the
// checks. The file choosers and error boxes go to the file oracle.

#include "dialoghooks.h"

class FileOracle;
class TrianglesDialog;
class wxDialog;
class wxListBox;
struct RandomRun;

class DialogAnswerer
{
public:
    DialogAnswerer(RandomRun& run, FileOracle& files);

    // For the modal driver: how the user answers this dialog.
    ModalDriver::Answer Answer(wxDialog& dialog);

private:
    void ChangeControls(wxDialog& dialog);
    void ManageTriangles(TrianglesDialog& dialog, bool onScreen);
    void CheckList(wxListBox& list);
    void ActInside(wxDialog& dialog);

    RandomRun& run;
    FileOracle& files;
};
