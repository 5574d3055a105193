// Loads a drawing and saves it over a path with the failure shim preloaded,
// and tells through its exit status what happened: 0 saved, 1 refused, plus 2
// when the shim made a call fail. Usage: savechild SOURCE TARGET

#include "drawingfile/drawingfile.h"

#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 64;
    drawingfile::Drawing drawing;
    if (drawingfile::Load(argv[1], drawing) != drawingfile::LoadResult::Ok)
        return 65;
    using Switch = bool (*)();
    const auto arm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_arm"));
    const auto disarm = reinterpret_cast<Switch>(::dlsym(RTLD_DEFAULT, "kavoru_fail_disarm"));
    if (arm == nullptr || disarm == nullptr || !arm())
        return 66; // without the shim this run would prove nothing
    const bool saved = drawingfile::Save(argv[2], drawing);
    const bool injected = disarm();
    return (saved ? 0 : 1) | (injected ? 2 : 0);
}
