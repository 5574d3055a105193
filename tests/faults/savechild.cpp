// Loads a drawing and saves it over a path with the failure shim preloaded,
// and tells through its exit status what happened: 0 saved, 1 refused, plus 2
// when the shim made a call fail; 65 when the drawing could not be loaded.
// Usage: savechild [--arm-first] SOURCE TARGET
// The shim starts counting once the drawing is loaded, so that the calls
// counted are the save's alone; with --arm-first, before it is loaded, so
// that the reader's calls count too.
// Usage: savechild --handler SOURCE TARGET
// The same, with a handler of the program's own for SIGUSR1, as a library
// in a threaded program installs one: 0 when the signal reached it, with its
// siginfo, while the save ran; 70 when it never came, 71 when it came after
// the save or without its siginfo.
// Usage: savechild --keep SOURCE
// Takes back the drawing kept in $XDG_STATE_HOME/kavoru and keeps SOURCE's
// drawing in its place, as a window does after a change; 67 when there was
// no kept drawing to take.

#include "drafts/drafts.h"
#include "drawingfile/drawingfile.h"

#include <csignal>
#include <cstring>

#include <signal.h>
#include <unistd.h>

#include <dlfcn.h>

namespace
{
using Switch = bool (*)();

int Keep(const char* source, Switch arm, Switch disarm)
{
    drawing::Drawing drawing;
    if (!drawingfile::Load(source, drawing))
        return 65;
    drafts::Keeper keeper(drafts::StateFolder());
    std::string errors;
    if (!keeper.TakeLatest(errors))
        return 67;
    if (!arm())
        return 66;
    const bool kept = static_cast<bool>(keeper.Keep(drawing));
    const bool injected = disarm();
    return (kept ? 0 : 1) | (injected ? 2 : 0);
}
volatile sig_atomic_t saving = 0;
volatile sig_atomic_t handled = 0; // 1 during the save, with the sender's siginfo; 2 otherwise

extern "C" void Handle(int, siginfo_t* info, void*)
{
    handled = saving != 0 && info->si_code == SI_USER && info->si_pid == ::getpid() ? 1 : 2;
}

int SaveWithHandler(const char* source, const char* target, Switch arm, Switch disarm)
{
    struct sigaction action{};
    action.sa_sigaction = Handle;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    drawing::Drawing drawing;
    if (::sigaction(SIGUSR1, &action, nullptr) != 0 || !drawingfile::Load(source, drawing))
        return 65;
    if (!arm())
        return 66;
    saving = 1;
    const bool saved = static_cast<bool>(drawingfile::Save(target, drawing));
    saving = 0;
    disarm();
    if (!saved)
        return 1;
    return handled == 0 ? 70 : handled == 1 ? 0 : 71;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--handler") == 0)
    {
        const auto arm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_arm"));
        const auto disarm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_disarm"));
        if (arm == nullptr || disarm == nullptr)
            return 66;
        return SaveWithHandler(argv[2], argv[3], arm, disarm);
    }
    if (argc == 3 && std::strcmp(argv[1], "--keep") == 0)
    {
        const auto arm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_arm"));
        const auto disarm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_disarm"));
        if (arm == nullptr || disarm == nullptr)
            return 66;
        return Keep(argv[2], arm, disarm);
    }
    const bool armFirst = argc == 4 && std::strcmp(argv[1], "--arm-first") == 0;
    if (argc != 3 && !armFirst)
        return 64;
    const char* source = argv[argc - 2];
    const char* target = argv[argc - 1];
    const auto arm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_arm"));
    const auto disarm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_disarm"));
    if (arm == nullptr || disarm == nullptr || (armFirst && !arm()))
        return 66; // without the shim this run would prove nothing
    drawing::Drawing drawing;
    if (!drawingfile::Load(source, drawing))
        return 65;
    if (!armFirst && !arm())
        return 66;
    const bool saved = static_cast<bool>(drawingfile::Save(target, drawing));
    const bool injected = disarm();
    return (saved ? 0 : 1) | (injected ? 2 : 0);
}
