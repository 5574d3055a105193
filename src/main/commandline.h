#pragma once

#include <string>

// What the command line asks for: `kavoru [-h|--help] [-V|--version] [FICHIER.tri]`.
struct CommandLine
{
    bool start = true; // false: the program ends at once with `status`
    int status = 0;
    // Absolute path of the drawing to open, or empty: the argument's own
    // bytes, which need not be text in any encoding.
    std::string drawing;
};

// Parses the arguments without the GUI toolkit, so that it needs no
// display. The help and the version go to standard output; a mistake gives
// a message on standard error and a non-zero status.
CommandLine ParseCommandLine(int argc, char** argv);
