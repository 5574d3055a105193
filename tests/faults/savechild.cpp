// Loads a drawing and saves it over a path with the failure shim preloaded,
// and tells through its exit status what happened: 0 saved, 1 refused, plus 2
// when the shim made a call fail; 65 when the drawing could not be loaded.
// Usage: savechild [--arm-first] SOURCE TARGET
// The shim starts counting once the drawing is loaded, so that the calls
// counted are the save's alone; with --arm-first, before it is loaded, so
// that the reader's calls count too.
// Usage: savechild --keep SOURCE
// Takes back the drawing kept in $XDG_STATE_HOME/kavoru and keeps SOURCE's
// drawing in its place, as a window does after a change; 67 when there was
// no kept drawing to take.

#include "drafts/drafts.h"
#include "drawingfile/drawingfile.h"

#include <cstring>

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
} // namespace

int main(int argc, char** argv)
{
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
