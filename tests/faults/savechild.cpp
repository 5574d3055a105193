// Loads a drawing and saves it over a path with the failure shim preloaded,
// and tells through its exit status what happened: 0 saved, 1 refused, plus 2
// when the shim made a call fail; 65 when the drawing could not be loaded.
// Usage: savechild [--arm-first] SOURCE TARGET
// The shim starts counting once the drawing is loaded, so that the calls
// counted are the save's alone; with --arm-first, before it is loaded, so
// that the reader's calls count too.

#include "drawingfile/drawingfile.h"

#include <cstring>

#include <dlfcn.h>

int main(int argc, char** argv)
{
    const bool armFirst = argc == 4 && std::strcmp(argv[1], "--arm-first") == 0;
    if (argc != 3 && !armFirst)
        return 64;
    const char* source = argv[argc - 2];
    const char* target = argv[argc - 1];
    using Switch = bool (*)();
    const auto arm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_arm"));
    const auto disarm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_disarm"));
    if (arm == nullptr || disarm == nullptr || (armFirst && !arm()))
        return 66; // without the shim this run would prove nothing
    drawingfile::Drawing drawing;
    if (drawingfile::Load(source, drawing) != drawingfile::LoadResult::Ok)
        return 65;
    if (!armFirst && !arm())
        return 66;
    const bool saved = static_cast<bool>(drawingfile::Save(target, drawing));
    const bool injected = disarm();
    return (saved ? 0 : 1) | (injected ? 2 : 0);
}
