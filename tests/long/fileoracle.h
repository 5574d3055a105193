#pragma once

// The file oracle: drawings to open, prepared in a folder of the run's own
// (valid ones of several sizes, malformed ones, a folder named like a drawing,
// a file that goes away before the program looks), the user's answers to the
// Open and Save choosers, and what each file command must then have done:
// the scene saved, the file's scene opened, or the right error box with the
// scene untouched.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drawingfile/drawingfile.h"
#include "scratchfolder.h"

class wxFileDialog;
class wxMessageDialog;
struct RandomRun;

class FileOracle
{
public:
    explicit FileOracle(RandomRun& run);
    FileOracle(const FileOracle&) = delete;
    FileOracle& operator=(const FileOracle&) = delete;

    // For the dialog answerer: the code that ends each of these.
    int AnswerFileDialog(wxFileDialog& dialog);
    int AnswerMessage(wxMessageDialog& dialog);

    // Once a step is over: checks what its file command did.
    void Resolve();

private:
    // What a file command is expected to end with.
    struct Expectation
    {
        enum Kind
        {
            None,
            Saved,          // the scene is in the file
            SaveRefused,    // "... n'est pas enregistrable."
            Opened,         // the scene is the file's
            OpenMissing,    // "... est introuvable."
            OpenMalformed,  // "... n'est pas un dessin valide."
        };
        Kind kind = None;
        std::string path;
        drawing::Drawing scene; // the scene saved, or the scene before a refused open
        std::string errorShown;     // the text of the error box, if one came
    };

    void PrepareFiles();
    void RestoreVanishing();

    RandomRun& run;
    const ScratchFolder scratch{"kavoru-random"};
    const std::filesystem::path folder = scratch.Path();
    std::map<std::string, drawing::Drawing> knownScenes; // file -> the scene it holds
    std::vector<std::string> malformedFiles;
    Expectation expected;
};
