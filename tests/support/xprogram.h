#pragma once

// The built or installed program seen from outside, as a person sees it:
// started in a folder of its own, its windows found and the screen read
// with Xlib. No toolkit here: the program under test is the only one.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pixelcolour.h"
#include "scratchfolder.h"

// Xlib's own types, without its macros (None, Bool, Status) in every test.
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace xprogram
{
namespace fs = std::filesystem;

// How long a test waits for what it needs before it fails: enough for a
// machine busy with other work, as it costs time only when a test fails.
constexpr int kPatience = 30000;

// Checks the condition until it holds; false if it did not within the time.
bool Poll(const std::function<bool()>& condition, int milliseconds = kPatience);
// True when every thread of the process is asleep, waiting in the kernel for
// something to happen (or when there is no such process).
bool Asleep(pid_t pid);
using ::ReadFile;
using ::WriteFile;
// Runs xdotool with the arguments (already quoted for the shell), as real
// input to the X server; false when it fails.
bool Xdotool(const std::string& arguments);

struct Rect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A piece of the screen as the X server shows it.
struct Image
{
    int x = 0; // screen position of the top-left pixel
    int y = 0;
    int w = 0;
    int h = 0;
    std::vector<Rgb> pixels;

    Rgb At(int sx, int sy) const { return pixels[(sy - y) * w + (sx - x)]; }
};

// A 24-bit uncompressed BMP, as the toolbar images are stored.
struct Bitmap
{
    int w = 0;
    int h = 0;
    std::vector<Rgb> pixels; // top row first
};
bool LoadBmp(const fs::path& path, Bitmap& bitmap);

const Rgb kDefaultBackground{50, 50, 200};

// One image of a window's icon (_NET_WM_ICON): ARGB pixels, not
// premultiplied, top row first.
struct IconImage
{
    int w = 0;
    int h = 0;
    std::vector<unsigned> argb;
};

// One run of the program, from its start to its end.
class Program
{
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False, with a reason, when there is no X display.
    bool Connect(std::string& why);

    // The program's XDG_STATE_HOME, where it keeps the drawing that outlives
    // its window. Each Program has a fresh one of its own unless given
    // another (two runs that share what they keep).
    void UseStateHome(const fs::path& folder) { stateHome = folder; }
    const fs::path& StateHome();

    // Starts `program` with `arguments` in `folder`; its standard output and
    // error go to stdout.txt and stderr.txt there. Then waits for the main
    // window and its canvas; false, with a reason, when they never come.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const fs::path& folder, std::string& why);
    // Starts it in the same way and returns at once, whatever it shows.
    bool Launch(const std::string& program, const std::vector<std::string>& arguments,
                const fs::path& folder, std::string& why);
    // Waits for the end of the program; false if it did not end in time.
    bool WaitForExit(int& status, int milliseconds = kPatience);
    // Ends it at once, if it is still running.
    void Kill();
    pid_t Pid() const { return child; }
    // What the last one started wrote on its standard error so far.
    std::string Errors() const { return ReadFile(errorFile); }

    // The program's top-level windows that are on screen: not GDK's tiny
    // helper windows, nor popups such as menus and completion lists.
    std::vector<Window> ProgramWindows();
    std::string WindowName(Window window);
    Window FindWindow(const std::string& name);
    Window WaitForWindow(const std::string& name, int milliseconds = kPatience);
    bool IsOnScreen(Window window);
    Window MainWindow() const { return mainWindow; }
    // The window's WM_CLASS hint: its instance and class names. False when
    // the window has none.
    bool WindowClass(Window window, std::string& instance, std::string& windowClass);
    // The images of the window's icon, as the window manager gets them.
    std::vector<IconImage> WindowIcon(Window window);
    Rect MainWindowRect();
    const Rect& Canvas() const { return canvas; }

    // Waits until the program and the X server have nothing left to do
    // with what they were given: all their threads asleep, a few looks in a
    // row. False if they were still busy when the time ran out.
    bool WaitUntilQuiet(int milliseconds = kPatience);
    // Whether a popup of the program (a menu, a list of completions) is on
    // the screen.
    bool PopupShown();
    // Whether the program follows the folder's changes (inotify), as GTK's
    // chooser does with the folder it shows.
    bool Watches(const fs::path& folder);
    // Presses the key in the window once and waits until `done` holds. A key
    // that comes while GTK is still taking in what came before (it looks up
    // a typed path, and reads the folder a chooser opens in, in threads of
    // its own) is lost, and one that comes while GTK shows a popup over the
    // window (a typed path's completions) closes the popup: the key goes in
    // once the program is quiet with no popup, which Right closes first.
    // False, with a reason, when `done` never came to hold.
    bool PressUntil(Window window, const std::string& key, const std::function<bool()>& done,
                    std::string& why);

    Image Grab(const Rect& r);
    bool CanvasIsAll(const Rgb& colour);
    // What the screen shows at a scene point of the canvas.
    Rgb SceneColour(const Image& image, int x, int y) const;
    // Looks for the image among the toolbar's, above the canvas: its centre
    // on the screen, and the mean difference per pixel and channel.
    double FindInToolbar(const Bitmap& image, int& sx, int& sy);

private:
    bool FindCanvas();
    // The program's top-level windows on screen, bigger than GDK's tiny
    // helpers: popups (menus, completion lists) or the others.
    std::vector<Window> TopWindows(bool popups);
    long WindowPid(Window window);

    Display* display = nullptr;
    std::unique_ptr<ScratchFolder> ownStateHome;
    fs::path stateHome;
    pid_t child = 0;
    fs::path errorFile;
    Window mainWindow = 0;
    Rect canvas;
};
} // namespace xprogram
