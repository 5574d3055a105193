#pragma once

// The toolkit started as the program starts it, for the in-process test
// programs and benchmarks: the real toolkit on the X display that DISPLAY
// names, in French, with log messages on standard error rather than in boxes.

// False, with a message on standard error, when there is no display (`hint`
// says what to do) or the toolkit cannot start on it.
bool StartToolkit(int& argc, char** argv, const char* hint);
void StopToolkit();
