#pragma once

#include <utility>
#include <vector>

#include <signal.h>

namespace safefile::detail
{

// Holds back, for the whole process, the signals that would end it while a
// file is replaced, so that no temporary file is left and no file is left
// half written; each one that came is delivered when the replace is over, to
// the action that the program had. Only those whose action is the default,
// which ends the program: a signal that the program ignores or handles (a
// library's handler, in a threaded program) is left to it as it is. Handlers rather than a signal mask: the
// window's program has other threads (the GL driver's, GLib's), which a mask
// would not cover. A file-size limit is ignored meanwhile, so that a write
// past it fails with EFBIG instead of ending the program.
class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> saved_;
    struct sigaction oldFileSize_{};
    bool fileSizeSaved_ = false;
};

} // namespace safefile::detail
