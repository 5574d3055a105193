// A long run of random input against the whole program: commands from the
// menus, the toolbar and the keyboard, clicks, drags and motions on the
// canvas, right clicks answered in their menus, keys, window sizes, and
// random answers to every dialog, all chosen by one seeded generator. After
// every step the scene's invariants are checked. A broken invariant, a crash,
// a sanitizer report or a leak ends the run, which then prints its seed, its
// step and its last actions.
//
// Built with the sanitizers only. Environment:
//   KAVORU_SEED=<n>            replays the run that printed this seed
//   KAVORU_RANDOM_SECONDS=<s>  how long to run (120 by default)
//   KAVORU_RANDOM_STEPS=<n>    stop after n steps, even within the time
// A longer run, from the build's bin folder (the program's help book is
// needed in the working directory):
//   KAVORU_RANDOM_SECONDS=3600 <source>/tests/support/with-xvfb.sh ../tests/bin/randominput_test_asan

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "dialoghooks.h"
#include "dialogs/dialogids.h"
#include "guitest.h"
#include "realinput.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace fs = std::filesystem;

namespace
{
// --- What the run has done, for a report at any moment -----------------------

// The seed, the step and the last actions. Read from the sanitizer's death
// callback and from the watchdog thread as well, hence the lock.
class RunRecord
{
public:
    void Start(unsigned long long s)
    {
        seed = s;
        Beat();
    }

    void NextStep()
    {
        ++step;
        Beat();
    }

    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        recent.push_back("step " + std::to_string(step.load()) + ": " + what);
        if (recent.size() > 40)
            recent.pop_front();
    }

    std::string Report(const std::string& why)
    {
        // A sanitizer may stop the run while this thread holds the lock.
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return "\n*** " + why + "\n*** seed " + std::to_string(seed) + ", step " +
                   std::to_string(step.load()) + "\n";
        std::ostringstream out;
        out << "\n*** " << why << "\n*** seed " << seed << ", step " << step.load()
            << "; replay with KAVORU_SEED=" << seed << "\n*** last actions, oldest first:\n";
        for (const std::string& line : recent)
            out << "    " << line << "\n";
        return out.str();
    }

    long long MillisecondsSinceBeat() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
                   .count() -
               lastBeat.load();
    }

    long Step() const { return step.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void Beat()
    {
        lastBeat = std::chrono::duration_cast<std::chrono::milliseconds>(
                       Clock::now().time_since_epoch())
                       .count();
    }

    unsigned long long seed = 0;
    std::atomic<long> step{0};
    std::atomic<long long> lastBeat{0};
    std::mutex mutex;
    std::deque<std::string> recent;
};

// Never destroyed: the sanitizer's leak check runs after the globals are
// gone, and its report still needs the record.
RunRecord& g_run = *new RunRecord;

#if defined(__SANITIZE_ADDRESS__)
void OnSanitizerDeath()
{
    const std::string report = g_run.Report("the sanitizer stopped the run (see its report)");
    std::fputs(report.c_str(), stderr);
}
#endif

// Ends the process with a report when no step has finished for a minute: a
// menu or a dialog that nothing answers would otherwise hang until the test
// command's timeout, without saying where.
class Watchdog
{
public:
    Watchdog()
        : thread([this] {
              std::unique_lock<std::mutex> lock(mutex);
              while (!stop)
              {
                  wake.wait_for(lock, std::chrono::seconds(1));
                  if (!stop && g_run.MillisecondsSinceBeat() > 60000)
                  {
                      std::fputs(g_run.Report("no step ended for a minute: the run hangs").c_str(),
                                 stderr);
                      std::fflush(stderr);
                      std::_Exit(3);
                  }
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

// --- Random choices ------------------------------------------------------------

using Random = std::mt19937_64;

int Uniform(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool Chance(Random& random, double p)
{
    return std::bernoulli_distribution(p)(random);
}

template <class T>
const T& Pick(Random& random, const std::vector<T>& items)
{
    return items[static_cast<size_t>(Uniform(random, 0, static_cast<int>(items.size()) - 1))];
}

unsigned long long SeedFromEnvironment()
{
    if (const char* text = std::getenv("KAVORU_SEED"); text && *text)
        return std::strtoull(text, nullptr, 10);
    return (static_cast<unsigned long long>(std::random_device()()) << 32) ^ std::random_device()();
}

int SecondsFromEnvironment()
{
    if (const char* text = std::getenv("KAVORU_RANDOM_SECONDS"); text && *text)
        return std::max(1, std::atoi(text));
    return 120;
}

// No limit unless given: the run is then bounded by its time only.
long StepsFromEnvironment()
{
    if (const char* text = std::getenv("KAVORU_RANDOM_STEPS"); text && *text)
        return std::max(1L, std::atol(text));
    return -1;
}

// --- Scenes and files ------------------------------------------------------------

// The scene as one line, for comparisons and reports.
std::string SceneText(const CMainFrame& frame)
{
    std::ostringstream text;
    const wxColour& bg = frame.GetBgColor();
    text << frame.GetNumTri() << " on " << int(bg.Red()) << "," << int(bg.Green()) << ","
         << int(bg.Blue());
    for (int i = 0; i < std::min(frame.GetNumTri(), MAX_TRIANGLES); ++i)
    {
        const Triangle* t = frame.GetTriangle(i);
        if (!t)
            continue;
        text << " | " << t->GetNom().utf8_string();
        for (int corner = 1; corner <= 3; ++corner)
            text << " " << t->GetPoint(corner).x << "," << t->GetPoint(corner).y;
        text << " c" << int(t->GetColor().Red()) << "," << int(t->GetColor().Green()) << ","
             << int(t->GetColor().Blue()) << " w" << t->GetThickness();
    }
    return text.str();
}

struct FileTriangle
{
    std::string name;
    int corners[6];
    int rgb[3];
    int thickness;
};

// A valid drawing file and the scene it must give, written from one
// description.
void WriteDrawing(const fs::path& path, const int bg[3], const std::vector<FileTriangle>& triangles,
                  std::string& scene)
{
    std::ostringstream file, text;
    file << triangles.size() << "\n" << bg[0] << " " << bg[1] << " " << bg[2] << " \n\n";
    text << triangles.size() << " on " << bg[0] << "," << bg[1] << "," << bg[2];
    for (const FileTriangle& t : triangles)
    {
        file << t.name << "\n";
        text << " | " << t.name;
        for (int i = 0; i < 6; ++i)
            file << t.corners[i] << " ";
        for (int i = 0; i < 6; i += 2)
            text << " " << t.corners[i] << "," << t.corners[i + 1];
        file << "\n" << t.rgb[0] << " " << t.rgb[1] << " " << t.rgb[2] << " \n" << t.thickness << " \n\n";
        text << " c" << t.rgb[0] << "," << t.rgb[1] << "," << t.rgb[2] << " w" << t.thickness;
    }
    std::ofstream(path, std::ios::binary) << file.str();
    scene = text.str();
}

// What a file command is expected to end with, checked once its step is over.
struct FileExpectation
{
    enum Kind
    {
        None,
        Saved,          // the scene is in the file
        SaveRefused,    // "... n'est pas enregistrable."
        Opened,         // the scene is the file's
        OpenMissing,    // "... est introuvable."
        OpenMalformed,  // "... n'est pas un dessin valide."
    };
    Kind kind = None;
    std::string path;
    std::string scene;      // the scene saved, or the scene before a refused open
    std::string errorShown; // the text of the error box, if one came
};

// Lets the toolkit run without handing it the queued user input, which stays
// queued for later: while a modal dialog is up, a real user's clicks do not
// reach the main window either.
bool WaitWithoutInput(const std::function<bool()>& condition, int milliseconds)
{
    wxGUIEventLoop scratch;
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() > milliseconds)
            return false;
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        (loop ? loop : &scratch)->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
        wxMilliSleep(5);
    }
    return true;
}

wxButton& Button(wxDialog& dialog, int id)
{
    return *static_cast<wxButton*>(dialog.FindWindow(id));
}

const std::vector<const char*> kNames = {
    "", "a", "deux mots", "  ", "\xC3\x89toile dor\xC3\xA9" "e", "x_y", "Triangle_1",
    "un nom bien plus long que la liste", "tab\there", "-12", "#"};
} // namespace

class RandomInputTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        // As the program starts: the dialogs and menus come after the first frame.
        dialogBuild = DialogBuild::AfterFirstFrame;
        MainFrameTest::SetUp();
        char pattern[] = "/tmp/kavoru-random-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        PrepareFiles();
        WatchFrame();
    }

    void TearDown() override
    {
        popupKeys.Stop();
        popupGuard.Stop();
        realAnswers.clear();
        MainFrameTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // --- Failures -----------------------------------------------------------------

    void Fail(const std::string& what)
    {
        if (failure.empty())
            failure = what;
        g_run.Note("FAILED: " + what);
    }

    void CheckInvariants(const std::string& when)
    {
        CMainFrame& f = *frame;
        std::ostringstream why;
        const int n = f.GetNumTri();
        const bool full = n == MAX_TRIANGLES;
        wxToolBar& tools = *f.GetMyToolbar();
        if (n < 0 || n > MAX_TRIANGLES)
            why << "num_tri is " << n << "; ";
        if (f.GetCurPoint() < 0 || f.GetCurPoint() > 2)
            why << "cur_point is " << f.GetCurPoint() << "; ";
        if (full && f.IsDrawing())
            why << "drawing mode is on with a full table; ";
        if (full && tools.GetToolEnabled(ID_DRAW))
            why << "Dessiner is enabled with a full table; ";
        if (!full && !tools.GetToolEnabled(ID_DRAW))
            why << "Dessiner is disabled with room in the table; ";
        if (tools.GetToolState(ID_DRAW) != f.IsDrawing())
            why << "Dessiner shows " << (tools.GetToolState(ID_DRAW) ? "pressed" : "released")
                << " while drawing mode is " << (f.IsDrawing() ? "on" : "off") << "; ";
        if (f.GetMenuBar()->IsEnabled(ID_MANAGE) != (n > 0))
            why << "Gestion des triangles in the menu bar is wrong for " << n << " triangle(s); ";
        if (f.GetMenuFond() && f.GetMenuFond()->IsEnabled(ID_MANAGE) != (n > 0))
            why << "Gestion des triangles in the background menu is wrong for " << n
                << " triangle(s); ";
        for (int i = 0; i < std::min(std::max(n, 0), MAX_TRIANGLES); ++i)
        {
            if (!f.GetTriangle(i))
                why << "slot " << i << " of " << n << " is empty; ";
        }
        if (tools.IsShown() != f.GetMenuBar()->IsChecked(ID_TOOLBAR))
            why << "the toolbar's check mark does not follow the toolbar; ";
        if (!why.str().empty())
            Fail("broken invariant " + when + ": " + why.str() + " scene: " + SceneText(f));
    }

    // --- The main window ------------------------------------------------------------

    void WatchFrame()
    {
        frameGone = false;
        frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame)
                frameGone = true;
            event.Skip();
        });
        frame->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            event.Skip();
            if (popupMenu ||
                (event.GetMenu() != frame->GetMenuFond() && event.GetMenu() != frame->GetMenuTri()))
                return;
            popupMenu = event.GetMenu();
            popupKeys.Run(40, [this] { TypeIntoPopup(); });
            popupGuard.Run(5000, [this] {
                if (popupMenu && popupMenu->GetWindow())
                {
                    Fail("a context menu stayed open after its keys");
                    TypeKeys({WXK_ESCAPE, WXK_ESCAPE, WXK_ESCAPE, WXK_ESCAPE});
                }
            });
        });
    }

    // After "Quitter", the program as it starts again.
    void RestartIfClosed()
    {
        if (!frameGone)
            return;
        frame = nullptr;
        frame = StartMainFrame(DialogBuild::AfterFirstFrame);
        WatchFrame();
        g_run.Note("started again");
    }

    void CloseHelp()
    {
        wxHtmlHelpFrame* help = frame->GetHelp()->GetFrame();
        if (!help)
            return;
        help->Close(true);
        if (!WaitFor([&] { return frame->GetHelp()->GetFrame() == nullptr; }, 3000))
            Fail("the help window did not close");
    }

    // --- Pointer and keyboard -------------------------------------------------------

    // A canvas pixel: anywhere, inside a triangle, on a corner, or where the
    // pointer was before.
    wxPoint CanvasPoint()
    {
        const wxSize size = frame->GetCanvas()->GetClientSize();
        wxPoint pixel(Uniform(steps, 0, std::max(0, size.x - 1)),
                      Uniform(steps, 0, std::max(0, size.y - 1)));
        const int n = frame->GetNumTri();
        const int kind = Uniform(steps, 0, 9);
        if (kind < 3 && n > 0)
        {
            const Triangle& t = *frame->GetTriangle(Uniform(steps, 0, n - 1));
            const wxPoint centre = (t.GetPoint(1) + t.GetPoint(2) + t.GetPoint(3)) / 3;
            pixel = SceneToPixel(*frame, centre.x + Uniform(steps, -3, 3), centre.y + Uniform(steps, -3, 3));
        }
        else if (kind == 3 && n > 0)
        {
            const Triangle& t = *frame->GetTriangle(Uniform(steps, 0, n - 1));
            const wxPoint corner = t.GetPoint(Uniform(steps, 1, 3));
            pixel = SceneToPixel(*frame, corner.x, corner.y);
        }
        else if (kind == 4 && !usedPoints.empty())
        {
            pixel = Pick(steps, usedPoints);
        }
        pixel.x = std::clamp(pixel.x, 0, std::max(0, size.x - 1));
        pixel.y = std::clamp(pixel.y, 0, std::max(0, size.y - 1));
        if (usedPoints.size() < 50)
            usedPoints.push_back(pixel);
        else
            usedPoints[static_cast<size_t>(Uniform(steps, 0, 49))] = pixel;
        return pixel;
    }

    wxPoint OnScreen(const wxPoint& pixel) { return frame->GetCanvas()->ClientToScreen(pixel); }

    // A real click elsewhere (the menu bar, the toolbar) would not be the
    // step that was chosen.
    bool OverCanvas(const wxPoint& pixel)
    {
        return wxFindWindowAtPoint(OnScreen(pixel)) == frame->GetCanvas();
    }

    // The canvas takes its new place on screen a moment after the toolbar
    // comes or goes or the window changes size.
    void SettleLayout()
    {
        wxRect last = frame->GetCanvas()->GetScreenRect();
        wxStopWatch watch;
        while (watch.Time() < 1000)
        {
            Flush(40);
            const wxRect now = frame->GetCanvas()->GetScreenRect();
            if (now == last)
                return;
            last = now;
        }
    }

    std::string Describe(const wxPoint& pixel)
    {
        const wxPoint scene = frame->GetCanvas()->ToScene(pixel);
        return "(" + std::to_string(scene.x) + ", " + std::to_string(scene.y) + ")";
    }

    // The keyboard goes to the window under the pointer: over the canvas, in
    // front.
    void FocusMainWindow()
    {
        wxUIActionSimulator simulator;
        const wxSize size = frame->GetCanvas()->GetClientSize();
        simulator.MouseMove(OnScreen(wxPoint(size.x / 2, size.y / 2)));
        frame->Raise();
        frame->GetCanvas()->SetFocus();
        Flush(20);
    }

    void TypeIntoPopup()
    {
        static const std::vector<int> moves = {WXK_DOWN, WXK_DOWN, WXK_UP, WXK_RIGHT, WXK_LEFT};
        std::vector<int> keys;
        std::string text;
        const int count = Uniform(answers, 0, 4);
        for (int i = 0; i < count; ++i)
            keys.push_back(Pick(answers, moves));
        keys.push_back(Chance(answers, 0.6) ? WXK_RETURN : WXK_ESCAPE);
        for (int key : keys)
            text += key == WXK_DOWN     ? " Down"
                    : key == WXK_UP     ? " Up"
                    : key == WXK_RIGHT  ? " Right"
                    : key == WXK_LEFT   ? " Left"
                    : key == WXK_RETURN ? " Return"
                                        : " Escape";
        g_run.Note("  in the menu:" + text);
        TypeKeys(keys);
        popupKeys.Run(400, [this] { CloseLeftOpenMenu(); });
    }

    // Return on a submenu's item opens it; the user then leaves with Escape,
    // once no dialog is up. (A key that reaches a dialog before it is on
    // screen leaves GTK unable to show that dialog again.)
    void CloseLeftOpenMenu()
    {
        if (!popupMenu || !popupMenu->GetWindow())
            return;
        if (dialogsOnScreen.empty())
        {
            g_run.Note("  in the menu: Escape Escape");
            TypeKeys({WXK_ESCAPE, WXK_ESCAPE});
        }
        popupKeys.Run(400, [this] { CloseLeftOpenMenu(); });
    }

    // --- The steps -------------------------------------------------------------------

    void ReleaseOnCanvas()
    {
        const wxPoint p = CanvasPoint();
        if (Chance(steps, 0.5) || !OverCanvas(p))
        {
            g_run.Note("left release event at " + Describe(p));
            SendCanvasMouse(*frame, wxEVT_LEFT_UP, p.x, p.y);
            return;
        }
        wxUIActionSimulator simulator;
        simulator.MouseMove(OnScreen(p));
        Flush(10);
        const wxPoint q = CanvasPoint();
        if (Chance(steps, 0.3) && OverCanvas(q))
        {
            // A drag: only the release counts, the motion drags the free corner.
            g_run.Note("real drag from " + Describe(p) + " to " + Describe(q));
            simulator.MouseDown();
            simulator.MouseMove(OnScreen(q));
            Flush(10);
            simulator.MouseUp();
        }
        else
        {
            g_run.Note("real click at " + Describe(p));
            simulator.MouseClick();
        }
        Flush(30);
    }

    void MoveOnCanvas()
    {
        const wxPoint p = CanvasPoint();
        if (Chance(steps, 0.5) || !OverCanvas(p))
        {
            g_run.Note("motion event to " + Describe(p));
            SendCanvasMouse(*frame, wxEVT_MOTION, p.x, p.y);
            return;
        }
        g_run.Note("real motion to " + Describe(p));
        wxUIActionSimulator simulator;
        simulator.MouseMove(OnScreen(p));
        Flush(20);
    }

    void PressDessiner()
    {
        wxToolBar& tools = *frame->GetMyToolbar();
        if (!tools.IsShown())
        {
            // The user brings the toolbar back to reach the tool.
            g_run.Note("menu: Barre d'outils, to reach Dessiner");
            frame->GetMenuBar()->Check(ID_TOOLBAR, true);
            SendCommand(*frame, ID_TOOLBAR);
            return;
        }
        if (!tools.GetToolEnabled(ID_DRAW))
        {
            g_run.Note("Dessiner is disabled");
            return;
        }
        g_run.Note("Dessiner");
        // As a click does: the tool toggles, then its command comes.
        tools.ToggleTool(ID_DRAW, !tools.GetToolState(ID_DRAW));
        SendCommand(*frame, ID_DRAW);
    }

    void RightClick()
    {
        const wxPoint p = CanvasPoint();
        if (!OverCanvas(p))
        {
            g_run.Note("no right click: the pointer would not be over the canvas");
            return;
        }
        const wxPoint screen = OnScreen(p);
        // Two presses close together in time and place make a double click,
        // which opens no menu.
        if (std::abs(screen.x - lastRightClick.x) <= 8 && std::abs(screen.y - lastRightClick.y) <= 8 &&
            sinceRightClick.Time() < 600)
            Flush(600 - sinceRightClick.Time());
        lastRightClick = screen;
        g_run.Note("real right click at " + Describe(p));
        popupMenu = nullptr;
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        Flush(20);
        simulator.MouseDown(wxMOUSE_BTN_RIGHT);
        simulator.MouseUp(wxMOUSE_BTN_RIGHT);
        sinceRightClick.Start();
        // The menu runs its own loop inside this wait and has closed when it
        // returns.
        if (!WaitFor([&] { return popupMenu != nullptr; }, 3000))
            Fail("no context menu opened");
        else if (!WaitFor([&] { return !popupMenu->GetWindow(); }, 5000))
            Fail("the context menu stayed open");
        popupKeys.Stop();
        popupGuard.Stop();
        popupMenu = nullptr;
        Flush(20);
    }

    void MenuCommand()
    {
        struct Command
        {
            int id;
            const char* name;
        };
        static const std::vector<Command> commands = {
            {ID_NEW, "Nouveau"},       {ID_OPEN, "Ouvrir"},
            {ID_SAVE, "Enregistrer"},  {ID_TRAIT, "Epaisseur du trait"},
            {ID_COLOR, "Couleur"},     {ID_BGCOLOR, "Couleur du fond"},
            {ID_MANAGE, "Gestion des triangles"}, {ID_VERSION, "Version"},
            {ID_TOOLBAR, "Barre d'outils"}, {ID_HELP, "Ouvrir l'aide"},
        };
        const Command& c = Pick(steps, commands);
        // A disabled item cannot be chosen.
        if (!frame->GetMenuBar()->IsEnabled(c.id))
        {
            g_run.Note(std::string("menu: ") + c.name + " is disabled");
            return;
        }
        g_run.Note(std::string("menu: ") + c.name);
        // Choosing a check item flips its mark before the command comes.
        if (c.id == ID_TOOLBAR)
            frame->GetMenuBar()->Check(ID_TOOLBAR, !frame->GetMenuBar()->IsChecked(ID_TOOLBAR));
        SendCommand(*frame, c.id);
    }

    void Accelerator()
    {
        static const std::vector<std::pair<char, const char*>> keys = {
            {'n', "Ctrl-N"}, {'o', "Ctrl-O"}, {'s', "Ctrl-S"}, {'b', "Ctrl-B"}, {'f', "Ctrl-F"},
            {'e', "Ctrl-E"}, {'c', "Ctrl-C"}, {'g', "Ctrl-G"}, {'v', "Ctrl-V"}, {'h', "Ctrl-H"}};
        const auto& key = Pick(steps, keys);
        g_run.Note(std::string("real key ") + key.second);
        FocusMainWindow();
        wxUIActionSimulator simulator;
        simulator.Char(key.first, wxMOD_CONTROL);
        Flush(60);
    }

    void PlainKeys()
    {
        static const std::vector<std::pair<int, const char*>> keys = {
            {WXK_ESCAPE, "Escape"}, {WXK_RETURN, "Return"}, {WXK_DOWN, "Down"}, {WXK_LEFT, "Left"},
            {WXK_DELETE, "Delete"}, {WXK_SPACE, "Space"},   {'a', "a"},         {'z', "z"}};
        const auto& key = Pick(steps, keys);
        g_run.Note(std::string("real key ") + key.second);
        FocusMainWindow();
        TypeKeys({key.first});
        Flush(30);
    }

    void Resize()
    {
        const wxSize size(Uniform(steps, 300, 900), Uniform(steps, 300, 800));
        g_run.Note("window size " + std::to_string(size.x) + " x " + std::to_string(size.y));
        frame->SetSize(size);
        WaitFor([&] { return frame->GetCanvas()->GetClientSize() == frame->GetClientSize(); }, 2000);
        Flush(20);
    }

    void Quit()
    {
        if (Chance(steps, 0.5))
        {
            g_run.Note("menu: Quitter");
            SendCommand(*frame, ID_EXIT);
        }
        else
        {
            g_run.Note("real key Ctrl-W");
            FocusMainWindow();
            wxUIActionSimulator simulator;
            simulator.Char('w', wxMOD_CONTROL);
        }
        if (!WaitFor([&] { return frameGone; }, 5000))
            Fail("Quitter did not close the main window");
    }

    void OneStep()
    {
        enum Action
        {
            kRelease,
            kMove,
            kDessiner,
            kRightClick,
            kMenu,
            kAccelerator,
            kKeys,
            kResize,
            kQuit
        };
        // The user's mood changes every few dozen steps: long spells of
        // drawing fill the table, spells of menus and dialogs edit and file
        // it, mixed ones interleave everything.
        if (--moodStepsLeft <= 0)
        {
            mood = Uniform(steps, 0, 2);
            moodStepsLeft = Uniform(steps, 20, 100);
            g_run.Note(mood == 0 ? "mood: mixed" : mood == 1 ? "mood: drawing" : "mood: menus");
        }
        const bool drawing = frame->IsDrawing();
        // Release, move, Dessiner, right click, menu, accelerator, keys, size, quit.
        static const std::vector<double> kMixed = {26, 16, 12, 8, 14, 7, 3, 2, 0.3};
        static const std::vector<double> kMenus = {10, 5, 5, 20, 30, 15, 5, 2, 0.5};
        std::vector<double> weights = mood == 2 ? kMenus : kMixed;
        if (mood == 1)
            weights = {70, 15, drawing ? 1.0 : 30.0, 2, 1, 1, 1, 0.3, 0};
        std::discrete_distribution<int> choose(weights.begin(), weights.end());
        switch (choose(steps))
        {
        case kRelease: ReleaseOnCanvas(); break;
        case kMove: MoveOnCanvas(); break;
        case kDessiner: PressDessiner(); break;
        case kRightClick: RightClick(); break;
        case kMenu: MenuCommand(); break;
        case kAccelerator: Accelerator(); break;
        case kKeys: PlainKeys(); break;
        case kResize: Resize(); break;
        case kQuit: Quit(); break;
        }
    }

    // After a step: the program as a user finds it again.
    void AfterStep(bool toolbarShown, const wxSize& size)
    {
        const int before = lastCount;
        RestartIfClosed();
        if (frame->GetMyToolbar()->IsShown() != toolbarShown || frame->GetSize() != size)
            SettleLayout();
        CloseHelp();
        ResolveFileExpectation();
        realAnswers.clear();
        CheckInvariants("after the step");
        lastCount = frame->GetNumTri();
        if (lastCount == MAX_TRIANGLES && before < MAX_TRIANGLES)
        {
            g_run.Note("the table is full");
            ++fullTables;
        }
    }

    // --- Dialogs -----------------------------------------------------------------------

    class Answers : public wxModalDialogHook
    {
    public:
        explicit Answers(RandomInputTest& run) : run(run) { Register(); }
        ~Answers() override { Unregister(); }

    protected:
        int Enter(wxDialog* dialog) override { return run.Answer(*dialog); }
        void Exit(wxDialog* dialog) override { run.DialogEnded(*dialog); }

    private:
        RandomInputTest& run;
    };

    // Answers a dialog at once, as the user would have, or lets it come on
    // screen and answers it there for real (a RealAnswer).
    int Answer(wxDialog& dialog)
    {
        ++dialogsAnswered;
        const std::string title = dialog.GetTitle().utf8_string();
        CheckInvariants("as \"" + title + "\" opened");
        if (auto* d = dynamic_cast<wxFileDialog*>(&dialog))
            return AnswerFileDialog(*d);
        if (auto* d = dynamic_cast<wxMessageDialog*>(&dialog))
            return AnswerMessage(*d);
        const bool ours = dynamic_cast<EpaisseurDialog*>(&dialog) ||
                          dynamic_cast<CouleurDialog*>(&dialog) ||
                          dynamic_cast<TriPropDialog*>(&dialog) ||
                          dynamic_cast<TrianglesDialog*>(&dialog) ||
                          dynamic_cast<VersionDialog*>(&dialog);
        if (!ours)
        {
            Fail("unexpected dialog \"" + title + "\"");
            return wxID_CANCEL;
        }
        if (Chance(answers, 0.2))
        {
            g_run.Note("  \"" + title + "\" comes on screen");
            realAnswers.push_back(std::make_unique<RealAnswer>(*this, dialog));
            dialogsOnScreen.insert(&dialog);
            return wxID_NONE;
        }
        const int how = Uniform(answers, 0, 2); // close box, OK, OK after changes
        if (how == 0 && !dynamic_cast<TrianglesDialog*>(&dialog))
        {
            g_run.Note("  \"" + title + "\": close box");
            return wxID_CANCEL;
        }
        if (how == 2)
            ChangeControls(dialog);
        if (auto* d = dynamic_cast<TrianglesDialog*>(&dialog))
        {
            ManageTriangles(*d, false);
            const bool ok = Chance(answers, 0.5);
            g_run.Note(std::string("  \"") + title + "\": " + (ok ? "OK" : "close box"));
            return ok ? wxID_OK : wxID_CANCEL;
        }
        g_run.Note("  \"" + title + "\": OK");
        if (auto* d = dynamic_cast<EpaisseurDialog*>(&dialog))
            return d->GetItemSlider()->GetValue();
        return wxID_OK;
    }

    void DialogEnded(wxDialog& dialog)
    {
        dialogsOnScreen.erase(&dialog);
        for (auto& answer : realAnswers)
            answer->Ended(dialog);
    }

    static int Component(Random& random)
    {
        const int kind = Uniform(random, 0, 4);
        return kind == 0 ? 0 : kind == 1 ? 255 : Uniform(random, 0, 255);
    }

    // The user moves sliders and types, each change maybe.
    void ChangeControls(wxDialog& dialog)
    {
        std::ostringstream what;
        const auto colour = [&](wxSlider* r, wxSlider* g, wxSlider* b) {
            for (wxSlider* s : {r, g, b})
            {
                if (Chance(answers, 0.7))
                    s->SetValue(Component(answers));
            }
            what << " colour " << r->GetValue() << "," << g->GetValue() << "," << b->GetValue();
        };
        if (auto* d = dynamic_cast<EpaisseurDialog*>(&dialog))
        {
            d->GetItemSlider()->SetValue(Uniform(answers, 1, 10));
            what << " thickness " << d->GetItemSlider()->GetValue();
        }
        else if (auto* d = dynamic_cast<CouleurDialog*>(&dialog))
        {
            colour(d->GetItemRouge(), d->GetItemVert(), d->GetItemBleu());
        }
        else if (auto* d = dynamic_cast<TriPropDialog*>(&dialog))
        {
            if (Chance(answers, 0.6))
            {
                d->GetItemNom()->SetValue(wxString::FromUTF8(Pick(answers, kNames)));
                what << " name \"" << d->GetItemNom()->GetValue().utf8_string() << "\"";
            }
            if (Chance(answers, 0.6))
            {
                d->GetItemSpin()->SetValue(Uniform(answers, 1, 10));
                what << " thickness " << d->GetItemSpin()->GetValue();
            }
            colour(d->GetItemRouge(), d->GetItemVert(), d->GetItemBleu());
        }
        if (!what.str().empty())
            g_run.Note("  changes:" + what.str());
    }

    // A few actions in the management dialog, each followed by the checks:
    // the invariants, and the list showing the scene's names in order.
    void ManageTriangles(TrianglesDialog& dialog, bool onScreen)
    {
        wxListBox& list = *dialog.GetItemList();
        const int count = Uniform(answers, 1, 6);
        // On screen, the dialog may have been closed by a key meanwhile.
        for (int i = 0; i < count && (!onScreen || dialog.IsModal()); ++i)
        {
            const int entries = static_cast<int>(list.GetCount());
            std::vector<int> buttons;
            for (int id : {ID_BTN_TRI_PROP, ID_BTN_TRI_UP, ID_BTN_TRI_DOWN, ID_BTN_TRI_SUPPR})
            {
                if (Button(dialog, id).IsEnabled())
                    buttons.push_back(id);
            }
            const int kind = Uniform(answers, 0, 3);
            if (kind == 0 && entries > 0)
            {
                const int entry = Uniform(answers, 0, entries - 1);
                g_run.Note("  selects entry " + std::to_string(entry));
                SelectEntry(list, entry);
            }
            else if (kind == 1 && entries > 0)
            {
                const int entry = Uniform(answers, 0, entries - 1);
                g_run.Note("  double-clicks entry " + std::to_string(entry));
                SelectEntry(list, entry);
                wxCommandEvent event(wxEVT_LISTBOX_DCLICK, list.GetId());
                event.SetEventObject(&list);
                event.SetInt(entry);
                list.GetEventHandler()->ProcessEvent(event);
            }
            else if (!buttons.empty())
            {
                const int id = Pick(answers, buttons);
                g_run.Note("  presses " + Button(dialog, id).GetLabel().utf8_string());
                PressButton(Button(dialog, id));
            }
            CheckInvariants("in Gestion des triangles");
            CheckList(list);
        }
    }

    void CheckList(wxListBox& list)
    {
        std::ostringstream shown, scene;
        for (unsigned i = 0; i < list.GetCount(); ++i)
            shown << list.GetString(i).utf8_string() << ";";
        for (int i = 0; i < frame->GetNumTri(); ++i)
            scene << frame->GetTriangle(i)->GetNom().utf8_string() << ";";
        if (shown.str() != scene.str())
            Fail("the management list shows \"" + shown.str() + "\" for the scene's \"" +
                 scene.str() + "\"");
    }

    // A dialog left on screen and answered there: changes, then a real
    // click on OK, Escape, the close box or the button's event. A dialog
    // still open five seconds later fails the run and is ended.
    class RealAnswer : public wxTimer
    {
    public:
        RealAnswer(RandomInputTest& run, wxDialog& dialog) : run(run), dialog(dialog) { Start(10); }

        void Ended(wxDialog& which)
        {
            if (&which == &dialog)
            {
                finished = true;
                Stop();
            }
        }

        void Notify() override
        {
            if (finished)
            {
                Stop();
                return;
            }
            if (!acted)
            {
                if (!dialog.IsModal() || !dialog.IsShownOnScreen())
                    return;
                // A person takes a moment to react; the dialog is mapped by
                // then, which a key needs (see CloseLeftOpenMenu).
                if (!seen)
                {
                    seen = true;
                    watch.Start();
                }
                if (watch.Time() < 150)
                    return;
                acted = true;
                watch.Start();
                // The actions may run nested modal loops: stay quiet meanwhile.
                Stop();
                run.ActInside(dialog);
                if (!finished)
                    Start(20);
                return;
            }
            if (watch.Time() > 5000)
            {
                Stop();
                run.Fail("\"" + dialog.GetTitle().utf8_string() + "\" stayed open after its answer");
                dialog.EndModal(wxID_CANCEL);
            }
        }

    private:
        RandomInputTest& run;
        wxDialog& dialog;
        bool seen = false;
        bool acted = false;
        bool finished = false;
        wxStopWatch watch;
    };

    void ActInside(wxDialog& dialog)
    {
        if (Chance(answers, 0.5))
            ChangeControls(dialog);
        if (auto* d = dynamic_cast<TriPropDialog*>(&dialog); d && Chance(answers, 0.4))
        {
            // A name typed for real into its field.
            static const std::vector<const char*> typed = {"nom tape", "abc", "x y z"};
            const char* text = Pick(answers, typed);
            g_run.Note(std::string("  types \"") + text + "\"");
            d->GetItemNom()->SetFocus();
            d->GetItemNom()->SelectAll();
            Flush(20);
            wxUIActionSimulator().Text(text);
            Flush(60);
        }
        if (auto* d = dynamic_cast<TrianglesDialog*>(&dialog))
            ManageTriangles(*d, true);
        if (!dialog.IsModal())
            return;
        switch (Uniform(answers, 0, 3))
        {
        case 0:
            g_run.Note("  clicks OK for real");
            ClickForReal(*dialog.FindWindow(wxID_OK));
            break;
        case 1:
            g_run.Note("  types Escape");
            TypeEscape(dialog);
            break;
        case 2:
            g_run.Note("  close box");
            SendCloseBox(dialog);
            break;
        default:
            g_run.Note("  presses OK");
            PressButton(Button(dialog, wxID_OK));
            break;
        }
    }

    // --- Files -------------------------------------------------------------------------

    // Drawings to open: valid ones of several sizes, malformed ones, and a
    // name that will be gone when the program looks.
    void PrepareFiles()
    {
        Random random(12345);
        for (int count : {0, 1, 4, 9, 10})
        {
            const int bg[3] = {Uniform(random, 0, 255), Uniform(random, 0, 255), Uniform(random, 0, 255)};
            std::vector<FileTriangle> triangles;
            for (int i = 0; i < count; ++i)
            {
                FileTriangle t;
                t.name = "pret_" + std::to_string(count) + "_" + std::to_string(i);
                for (int& c : t.corners)
                    c = Uniform(random, -260, 260);
                for (int& c : t.rgb)
                    c = Uniform(random, 0, 255);
                t.thickness = Uniform(random, 1, 10);
                triangles.push_back(t);
            }
            const fs::path path = folder / ("pret" + std::to_string(count) + ".tri");
            WriteDrawing(path, bg, triangles, knownScenes[path.string()]);
        }
        const std::pair<const char*, const char*> malformed[] = {
            {"court.tri", "2\n50 50 200 \n\nA\n1 2 3 4 5 6 \n1 2 3 \n"},
            {"onze.tri", "11\n50 50 200 \n\n"},
            {"lettres.tri", "1\n50 50 200 \n\nA\n1 2 x 4 5 6 \n1 2 3 \n1 \n\n"},
            {"vide.tri", ""},
        };
        for (const auto& m : malformed)
        {
            std::ofstream(folder / m.first, std::ios::binary) << m.second;
            malformedFiles.push_back((folder / m.first).string());
        }
        fs::create_directory(folder / "dossier.tri");
        RestoreVanishing();
    }

    void RestoreVanishing()
    {
        std::ofstream(folder / "disparu.tri", std::ios::binary) << "0\n1 2 3 \n\n";
    }

    int AnswerFileDialog(wxFileDialog& dialog)
    {
        const bool save = dialog.HasFlag(wxFD_SAVE);
        const char* title = save ? "  save dialog: " : "  open dialog: ";
        if (Chance(answers, 0.15))
        {
            g_run.Note(std::string(title) + "cancel");
            return wxID_CANCEL;
        }
        FileExpectation expect;
        std::string vanishing;
        if (save)
        {
            static const std::vector<const char*> names = {"a.tri", "b.tri", "c.tri", "d.tri"};
            const bool refused = Chance(answers, 0.1);
            expect.path = (folder / (refused ? "dossier.tri" : Pick(answers, names))).string();
            expect.kind = refused ? FileExpectation::SaveRefused : FileExpectation::Saved;
            expect.scene = SceneText(*frame);
        }
        else
        {
            const int kind = Uniform(answers, 0, 9);
            if (kind < 6)
            {
                std::vector<std::string> known;
                for (const auto& entry : knownScenes)
                    known.push_back(entry.first);
                expect.path = Pick(answers, known);
                expect.kind = FileExpectation::Opened;
            }
            else if (kind < 8)
            {
                expect.path = Pick(answers, malformedFiles);
                expect.kind = FileExpectation::OpenMalformed;
            }
            else
            {
                // The chooser only takes a file that exists: it goes after
                // the choice, and comes back after the step.
                vanishing = (folder / "disparu.tri").string();
                expect.path = vanishing;
                expect.kind = FileExpectation::OpenMissing;
            }
            expect.scene = SceneText(*frame);
        }
        dialog.SetPath(wxString::FromUTF8(expect.path));
        if (!WaitWithoutInput([&] { return dialog.GetPath().utf8_string() == expect.path; }, 3000))
        {
            Fail("the file dialog did not take " + expect.path + " (it has " +
                 dialog.GetPath().utf8_string() + ")");
            return wxID_CANCEL;
        }
        if (!vanishing.empty())
            fs::remove(vanishing);
        g_run.Note(std::string(title) + fs::path(expect.path).filename().string());
        fileExpectation = expect;
        return wxID_OK;
    }

    int AnswerMessage(wxMessageDialog& dialog)
    {
        const std::string text = dialog.GetMessage().utf8_string();
        g_run.Note("  error box: " + text);
        if (dialog.GetTitle() != "Erreur")
            Fail("a message box titled \"" + dialog.GetTitle().utf8_string() + "\"");
        if (fileExpectation.kind == FileExpectation::None || !fileExpectation.errorShown.empty())
            Fail("an error box that no file command explains: " + text);
        fileExpectation.errorShown = text;
        return wxID_OK;
    }

    void ResolveFileExpectation()
    {
        FileExpectation e = fileExpectation;
        fileExpectation = FileExpectation();
        const auto error = [&](const char* ending) { return "Le fichier " + e.path + ending; };
        switch (e.kind)
        {
        case FileExpectation::None:
            return;
        case FileExpectation::Saved:
            if (!e.errorShown.empty())
                Fail("saving " + e.path + " was refused: " + e.errorShown);
            else
            {
                knownScenes[e.path] = e.scene;
                ++saves;
            }
            return;
        case FileExpectation::SaveRefused:
            if (e.errorShown != error(" n'est pas enregistrable."))
                Fail("saving onto a folder: error box \"" + e.errorShown + "\"");
            return;
        case FileExpectation::Opened:
            if (!e.errorShown.empty())
                Fail("opening " + e.path + " was refused: " + e.errorShown);
            else if (SceneText(*frame) != knownScenes[e.path])
                Fail("opening " + e.path + " gave " + SceneText(*frame) + " where it holds " +
                     knownScenes[e.path]);
            else
                ++opens;
            return;
        case FileExpectation::OpenMissing:
        case FileExpectation::OpenMalformed:
        {
            const char* ending = e.kind == FileExpectation::OpenMissing ? " est introuvable."
                                                                         : " n'est pas un dessin valide.";
            if (e.errorShown != error(ending))
                Fail("opening " + e.path + ": error box \"" + e.errorShown + "\"");
            if (SceneText(*frame) != e.scene)
                Fail("a refused file changed the scene to " + SceneText(*frame));
            RestoreVanishing();
            return;
        }
        }
    }

    fs::path folder;
    Random steps;
    Random answers;
    bool frameGone = false;
    std::string failure;

    wxMenu* popupMenu = nullptr;
    Later popupKeys;
    Later popupGuard;
    std::set<wxDialog*> dialogsOnScreen;
    wxStopWatch sinceRightClick;
    wxPoint lastRightClick;
    std::vector<wxPoint> usedPoints;
    std::vector<std::unique_ptr<RealAnswer>> realAnswers;

    std::map<std::string, std::string> knownScenes; // file -> the scene it holds
    std::vector<std::string> malformedFiles;
    FileExpectation fileExpectation;
    int mood = 0;
    int moodStepsLeft = 0;
    int lastCount = 0;
    int fullTables = 0;
    int dialogsAnswered = 0;
    int saves = 0;
    int opens = 0;
};

TEST_F(RandomInputTest, InvariantsHoldThroughALongRandomRun)
{
    const unsigned long long seed = SeedFromEnvironment();
    const int seconds = SecondsFromEnvironment();
    const long maxSteps = StepsFromEnvironment();
    g_run.Start(seed);
    std::printf("random input for %d s, seed %llu (replay with KAVORU_SEED=%llu)\n", seconds, seed,
                seed);
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
    steps.seed(seed);
    answers.seed(seed ^ 0x9E3779B97F4A7C15ull);
    Watchdog watchdog;
    Answers hook(*this);

    const wxStopWatch clock;
    while (clock.Time() < seconds * 1000L && failure.empty() && g_run.Step() != maxSteps)
    {
        g_run.NextStep();
        try
        {
            const bool toolbarShown = frame->GetMyToolbar()->IsShown();
            const wxSize size = frame->GetSize();
            OneStep();
            AfterStep(toolbarShown, size);
        }
        catch (const std::exception& e)
        {
            Fail(std::string("exception: ") + e.what());
        }
    }
    std::printf("%ld steps, %d dialogs answered, %d drawings saved and %d opened back, "
                "the table filled %d times\n",
                g_run.Step(), dialogsAnswered, saves, opens, fullTables);
    EXPECT_TRUE(failure.empty()) << g_run.Report(failure);
}
