// Preloaded into a program under measurement (LD_PRELOAD): on the first
// buffer swap, once the frame has reached the X server, writes the line
// "firstframe <seconds> <nanoseconds> <VmHWM in kB>" (CLOCK_MONOTONIC) to
// the file descriptor named by KAVORU_BENCH_FD. With KAVORU_BENCH_CENTRE="r g
// b", the first swap counts only once the frame's centre pixel has that
// colour: the first frame that shows a given drawing; the line then tells
// how many frames came before it, "firstframe <s> <ns> <kB> <frames>". The
// program then goes on as usual. Only C library and read-only GL calls here: nothing may
// disturb the program.

#include <dlfcn.h>
#include <fcntl.h>
#include <GL/glx.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace
{
bool reported = false;
int framesBefore = 0;

// Peak resident set size of this process, in kB, or -1.
long PeakResidentKb()
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[4096];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    const char* line = std::strstr(text, "VmHWM:");
    return line ? std::strtol(line + 6, nullptr, 10) : -1;
}

void ReportFirstFrame()
{
    if (reported)
        return;
    reported = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fdText = std::getenv("KAVORU_BENCH_FD");
    if (!fdText)
        return;
    char line[128];
    const int length = std::snprintf(line, sizeof line, "firstframe %lld %ld %ld %d\n",
                                     static_cast<long long>(now.tv_sec), now.tv_nsec,
                                     PeakResidentKb(), framesBefore);
    if (length > 0 && write(std::atoi(fdText), line, static_cast<size_t>(length)) < 0)
        return;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether the frame about to be swapped is the one to report.
bool IsTheFrameWaitedFor()
{
    const char* wanted = std::getenv("KAVORU_BENCH_CENTRE");
    if (!wanted)
        return true;
    int red = -1, green = -1, blue = -1;
    if (std::sscanf(wanted, "%d %d %d", &red, &green, &blue) != 3)
        return true;
    using GetIntegers = void (*)(GLenum, GLint*);
    using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    static const auto getIntegers = reinterpret_cast<GetIntegers>(dlsym(RTLD_DEFAULT, "glGetIntegerv"));
    static const auto readPixels = reinterpret_cast<ReadPixels>(dlsym(RTLD_DEFAULT, "glReadPixels"));
    if (!getIntegers || !readPixels)
        return true;
    GLint viewport[4] = {0, 0, 0, 0};
    getIntegers(GL_VIEWPORT, viewport);
    unsigned char pixel[4] = {0, 0, 0, 0};
    readPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, pixel);
    return pixel[0] == red && pixel[1] == green && pixel[2] == blue;
}
} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    static const Swap next = Next<Swap>("glXSwapBuffers");
    const bool report = !reported && IsTheFrameWaitedFor();
    next(display, drawable);
    if (report)
    {
        // The swap only queues the image: wait until the server has it.
        XSync(display, False);
        ReportFirstFrame();
    }
    else if (!reported)
        ++framesBefore;
}
