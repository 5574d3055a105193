#include "xprogram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace xprogram
{
bool Poll(const std::function<bool()>& condition, int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (Clock::now() > end)
            return false;
        // The pace of looking, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Asleep(pid_t pid)
{
    std::error_code gone;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone))
    {
        // The state comes after the command's name, which may hold spaces
        // and parentheses: after the last ')'. A thread that has just ended
        // leaves nothing to read.
        const std::string stat = ReadFile(task.path() / "stat");
        const size_t name = stat.rfind(')');
        if (name != std::string::npos && name + 2 < stat.size() &&
            (stat[name + 2] == 'R' || stat[name + 2] == 'D'))
            return false;
    }
    return true;
}

bool Xdotool(const std::string& arguments)
{
    const fs::path said = fs::temp_directory_path() / ("kavoru-xdotool-" + std::to_string(getpid()));
    const std::string command = "xdotool " + arguments + " >/dev/null 2>'" + said.string() + "'";
    // Under load the X server may turn a connection away for a moment;
    // xdotool then did nothing, and can be run again. Nothing tells when the
    // server will take one again: it is tried at Poll's pace.
    bool done = false;
    Poll([&] {
        done = std::system(command.c_str()) == 0;
        const bool noDisplay = ReadFile(said).find("open display") != std::string::npos;
        fs::remove(said);
        return done || !noDisplay;
    }, kPatience);
    return done;
}

bool LoadBmp(const fs::path& path, Bitmap& bitmap)
{
    const std::string bytes = ReadFile(path);
    const auto u32 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return false;
    const unsigned offset = u32(10);
    bitmap.w = static_cast<int>(u32(18));
    bitmap.h = static_cast<int>(u32(22));
    const int bits = static_cast<unsigned char>(bytes[28]);
    const size_t stride = (static_cast<size_t>(bitmap.w) * 3 + 3) / 4 * 4;
    if (bits != 24 || bitmap.w <= 0 || bitmap.h <= 0 ||
        bytes.size() < offset + stride * static_cast<size_t>(bitmap.h))
        return false;
    bitmap.pixels.resize(static_cast<size_t>(bitmap.w) * bitmap.h);
    for (int row = 0; row < bitmap.h; ++row)
    {
        const size_t line = offset + stride * static_cast<size_t>(bitmap.h - 1 - row);
        for (int col = 0; col < bitmap.w; ++col)
        {
            const size_t at = line + static_cast<size_t>(col) * 3;
            bitmap.pixels[static_cast<size_t>(row) * bitmap.w + col] = {
                static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
                static_cast<unsigned char>(bytes[at])};
        }
    }
    return true;
}

Program::Program() = default;

Program::~Program()
{
    Kill();
    if (display)
        XCloseDisplay(display);
}

bool Program::Connect(std::string& why)
{
    // GTK keeps the chooser's settings through dconf, which needs a session
    // bus that the test's X server does not come with.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Under load the server may turn a connection away for a moment (its
    // listening queue full): a person's program would not start then either,
    // but a test should not fail for it.
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name || !Poll([&] { return (display = XOpenDisplay(nullptr)) != nullptr; }))
    {
        why = "no X display: this test needs one (DISPLAY)";
        return false;
    }
    // Windows come and go while they are looked at: a request about one that
    // has just gone fails, and that is no reason to end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return true;
}

bool Program::Start(const std::string& program, const std::vector<std::string>& arguments,
                    const fs::path& folder, std::string& why)
{
    if (!Launch(program, arguments, folder, why))
        return false;
    if (!Poll([&] { return (mainWindow = FindWindow("Kavoru")) != 0; }))
        why = "the main window never appeared";
    else if (!Poll([&] { return FindCanvas(); }))
        why = "no canvas in the main window";
    else
        return true;
    return false;
}

const fs::path& Program::StateHome()
{
    if (stateHome.empty())
    {
        ownStateHome = std::make_unique<ScratchFolder>("kavoru-state");
        stateHome = ownStateHome->Path();
    }
    return stateHome;
}

namespace
{
// The test's environment, with XDG_STATE_HOME set to `stateHome` and
// XDG_DATA_HOME to its "donnees" folder: the program never keeps its
// drawings among the user's own, nor GTK its recent files.
std::vector<std::string> EnvironmentWith(const fs::path& stateHome)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
    {
        if (std::strncmp(*variable, "XDG_STATE_HOME=", 15) != 0 && std::strncmp(*variable, "XDG_DATA_HOME=", 14) != 0)
            variables.emplace_back(*variable);
    }
    variables.push_back("XDG_STATE_HOME=" + stateHome.string());
    variables.push_back("XDG_DATA_HOME=" + (stateHome / "donnees").string());
    return variables;
}
} // namespace

bool Program::Launch(const std::string& program, const std::vector<std::string>& arguments,
                     const fs::path& folder, std::string& why)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    errorFile = folder / "stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = EnvironmentWith(StateHome());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
    {
        child = 0;
        why = "cannot start " + program;
        return false;
    }
    return true;
}

bool Program::WaitForExit(int& status, int milliseconds)
{
    if (child <= 0)
        return false;
    if (!Poll([&] { return waitpid(child, &status, WNOHANG) == child; }, milliseconds))
        return false;
    child = 0;
    return true;
}

void Program::Kill()
{
    if (child > 0)
    {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = 0;
    }
}

std::string Program::WindowName(Window window)
{
    // GTK gives the title in UTF-8 there; WM_NAME holds it in Latin-1 or
    // compound text once it leaves ASCII (a no-break space).
    const Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", True);
    if (utf8Name != None && utf8String != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, utf8Name, 0, 1024, False, utf8String, &type, &format, &count,
                               &after, &data) == Success &&
            data)
        {
            std::string title(reinterpret_cast<const char*>(data), count);
            XFree(data);
            if (type == utf8String && format == 8)
                return title;
        }
    }
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name)
    {
        result = name;
        XFree(name);
    }
    return result;
}

long Program::WindowPid(Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data)
    {
        if (count == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

std::vector<Window> Program::TopWindows(bool popups)
{
    std::vector<Window> result;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return result;
    const int screenW = DisplayWidth(display, DefaultScreen(display));
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        // GTK keeps popup windows of its own off the screen.
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            static_cast<bool>(a.override_redirect) == popups && a.width > 2 && a.height > 2 &&
            (!popups || (a.x + a.width > 0 && a.y + a.height > 0 && a.x < screenW && a.y < screenH)) &&
            WindowPid(children[i]) == child)
            result.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return result;
}

std::vector<Window> Program::ProgramWindows()
{
    return TopWindows(false);
}

bool Program::PopupShown()
{
    return !TopWindows(true).empty();
}

Window Program::FindWindow(const std::string& name)
{
    for (Window window : ProgramWindows())
    {
        if (WindowName(window) == name)
            return window;
    }
    return 0;
}

Window Program::WaitForWindow(const std::string& name, int milliseconds)
{
    Window found = 0;
    Poll([&] { return (found = FindWindow(name)) != 0; }, milliseconds);
    return found;
}

bool Program::WaitUntilQuiet(int milliseconds)
{
    // with-xvfb.sh names its X server; another one is not looked at.
    const char* server = std::getenv("XVFB_PID");
    const pid_t serverPid = server ? static_cast<pid_t>(std::atoi(server)) : 0;
    // Quiet for 200 ms, which no sign from outside could replace: GTK puts
    // off some work until a text has not changed for a moment (100 ms before
    // it looks for a typed path's completions, 150 ms before a chooser takes
    // in a typed location), and its threads sleep until then. Looks in a row
    // over that time also tell a thread that wakes with nothing to do (a text
    // cursor's blink) from work going on.
    using Clock = std::chrono::steady_clock;
    auto quietSince = Clock::now();
    return Poll(
        [&] {
            if (!Asleep(child) || (serverPid > 0 && !Asleep(serverPid)))
                quietSince = Clock::now();
            return Clock::now() - quietSince >= std::chrono::milliseconds(200);
        },
        milliseconds);
}

bool Program::Watches(const fs::path& folder)
{
    struct stat status{};
    if (stat(folder.c_str(), &status) != 0)
        return false;
    // The kernel's own device number, as /proc writes it.
    const unsigned long device = static_cast<unsigned long>(major(status.st_dev)) << 20 | minor(status.st_dev);
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fdinfo", gone))
    {
        std::istringstream lines(ReadFile(entry.path()));
        for (std::string line; std::getline(lines, line);)
        {
            unsigned long inode = 0, sdev = 0;
            if (std::sscanf(line.c_str(), "inotify wd:%*d ino:%lx sdev:%lx", &inode, &sdev) == 2 &&
                inode == status.st_ino && sdev == device)
                return true;
        }
    }
    return false;
}

bool Program::PressUntil(Window window, const std::string& key, const std::function<bool()>& done,
                         std::string& why)
{
    const auto press = [&](const std::string& which) {
        if (Xdotool("windowfocus --sync " + std::to_string(window) + " key " + which))
            return true;
        why = "xdotool could not press " + which;
        return false;
    };
    // A few popups at most.
    for (int popups = 0; popups < 5; ++popups)
    {
        if (!WaitUntilQuiet())
        {
            why = "the program was still busy after " + std::to_string(kPatience / 1000) + " s";
            return false;
        }
        if (done())
            return true;
        if (PopupShown())
        {
            // The key would close the popup and might or might not reach the
            // window too: Right closes it, and at the end of a typed text
            // does nothing else.
            if (!press("Right"))
                return false;
            if (!Poll([&] { return !PopupShown(); }))
            {
                why = "Right did not close the popup over the window";
                return false;
            }
            continue;
        }
        // GTK answers in its own time (a chooser up to half a second after
        // Return), and a second key would start over what the first began.
        if (!press(key))
            return false;
        if (Poll(done))
            return true;
        why = "nothing came of " + key + " within " + std::to_string(kPatience / 1000) + " s";
        return false;
    }
    why = "popups kept coming over the window";
    return false;
}

bool Program::WindowClass(Window window, std::string& instance, std::string& windowClass)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    instance = hint.res_name ? hint.res_name : "";
    windowClass = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

std::vector<IconImage> Program::WindowIcon(Window window)
{
    std::vector<IconImage> images;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", True);
    if (property == None)
        return images;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, std::numeric_limits<long>::max() / 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data)
        return images;
    // Xlib hands 32-bit items over as longs: width, height, then the pixels.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; format == 32 && at + 2 <= count;)
    {
        IconImage image;
        image.w = static_cast<int>(items[at]);
        image.h = static_cast<int>(items[at + 1]);
        const unsigned long size = static_cast<unsigned long>(image.w) * static_cast<unsigned long>(image.h);
        at += 2;
        if (size > count - at)
            break;
        for (unsigned long i = 0; i < size; ++i)
            image.argb.push_back(static_cast<unsigned>(items[at + i]));
        at += size;
        images.push_back(std::move(image));
    }
    XFree(data);
    return images;
}

bool Program::IsOnScreen(Window window)
{
    for (Window w : ProgramWindows())
    {
        if (w == window)
            return true;
    }
    return false;
}

// The canvas is the main window's largest child window: OpenGL draws into a
// native window of its own.
bool Program::FindCanvas()
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, mainWindow, &root, &parent, &children, &count))
        return false;
    long best = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (static_cast<long>(a.width) * a.height > best)
        {
            best = static_cast<long>(a.width) * a.height;
            int sx = 0, sy = 0;
            Window unused = 0;
            XTranslateCoordinates(display, children[i], DefaultRootWindow(display), 0, 0, &sx,
                                  &sy, &unused);
            canvas = {sx, sy, a.width, a.height};
        }
    }
    if (children)
        XFree(children);
    return best > 100 * 100;
}

Rect Program::MainWindowRect()
{
    XWindowAttributes a;
    XGetWindowAttributes(display, mainWindow, &a);
    int sx = 0, sy = 0;
    Window unused = 0;
    XTranslateCoordinates(display, mainWindow, DefaultRootWindow(display), 0, 0, &sx, &sy,
                          &unused);
    return {sx, sy, a.width, a.height};
}

Image Program::Grab(const Rect& r)
{
    Image image{r.x, r.y, r.w, r.h, {}};
    XImage* x = XGetImage(display, DefaultRootWindow(display), r.x, r.y,
                          static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), AllPlanes,
                          ZPixmap);
    if (!x)
        return image;
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
        {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    image.pixels.reserve(static_cast<size_t>(r.w) * r.h);
    for (int row = 0; row < r.h; ++row)
    {
        for (int col = 0; col < r.w; ++col)
        {
            const unsigned long p = XGetPixel(x, col, row);
            image.pixels.push_back({channel(p, x->red_mask), channel(p, x->green_mask),
                                    channel(p, x->blue_mask)});
        }
    }
    XDestroyImage(x);
    return image;
}

bool Program::CanvasIsAll(const Rgb& colour)
{
    const Image image = Grab(canvas);
    if (image.pixels.empty())
        return false;
    for (const Rgb& p : image.pixels)
    {
        if (!(p == colour))
            return false;
    }
    return true;
}

Rgb Program::SceneColour(const Image& image, int x, int y) const
{
    return image.At(canvas.x + x + canvas.w / 2, canvas.y + canvas.h / 2 - y);
}

double Program::FindInToolbar(const Bitmap& image, int& sx, int& sy)
{
    const Rect frame = MainWindowRect();
    const Image band = Grab({frame.x, frame.y, frame.w, canvas.y - frame.y});
    long best = std::numeric_limits<long>::max();
    for (int y = 0; y + image.h <= band.h; ++y)
    {
        for (int x = 0; x + image.w <= band.w; ++x)
        {
            long difference = 0;
            for (int j = 0; j < image.h && difference < best; ++j)
            {
                for (int i = 0; i < image.w; ++i)
                {
                    const Rgb& a = band.pixels[static_cast<size_t>(y + j) * band.w + x + i];
                    const Rgb& b = image.pixels[static_cast<size_t>(j) * image.w + i];
                    difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                }
            }
            if (difference < best)
            {
                best = difference;
                sx = band.x + x + image.w / 2;
                sy = band.y + y + image.h / 2;
            }
        }
    }
    if (best == std::numeric_limits<long>::max())
        return std::numeric_limits<double>::max();
    return static_cast<double>(best) / (3.0 * image.w * image.h);
}
} // namespace xprogram
