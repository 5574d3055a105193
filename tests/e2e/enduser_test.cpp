// The built program used as a person uses it: started in a folder of its
// own, driven by real X input (xdotool), its drawings saved and opened
// through the real GTK file chooser, the files checked byte for byte and the
// canvas read back from the X server.
//
// Windows are found and the screen is read with Xlib; every click and key
// goes through xdotool, as from a real pointer and keyboard.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "drawingfile/drawingfile.h"
#include "picturecheck.h"
#include "toolkitfaults.h"
#include "xprogram.h"

using namespace xprogram;

namespace
{
const Rgb kBlack{0, 0, 0};
const char kOpenTitle[] = "Choisir un fichier";

// The program's files that it needs in its working directory.
const char* const kDataFiles[] = {"HELP.hhp", "HELP.hhc", "HELP.hhk", "aide",
                                  "new.bmp",  "open.bmp", "save.bmp", "draw.bmp"};
} // namespace

class EndUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* program = std::getenv("KAVORU_PROGRAM");
        ASSERT_TRUE(program && *program) << "KAVORU_PROGRAM names the built program";
        std::string why;
        ASSERT_TRUE(app.Connect(why)) << why;

        const fs::path home = fs::path(program).parent_path();
        for (const char* name : kDataFiles)
        {
            ASSERT_TRUE(fs::exists(home / name)) << home / name;
            fs::create_symlink(fs::absolute(home / name), folder / name);
        }
        ASSERT_TRUE(app.Start(program, {}, folder, why)) << why;
        mainWindow = app.MainWindow();
        canvas = app.Canvas();
        ASSERT_TRUE(Poll([&] { return app.CanvasIsAll(kDefaultBackground); }))
            << "the canvas never showed the start-up background";
    }

    void TearDown() override
    {
        app.Kill();
        EXPECT_EQ(UnlistedCriticals(app.Errors()), std::vector<std::string>{}) << "toolkit calls made wrongly";
        if (HasFailure())
        {
            std::printf("--- the program's standard error ---\n%s\n",
                        ReadFile(folder / "stderr.txt").c_str());
        }
    }

    // --- The screen ---------------------------------------------------------

    Image Grab(const Rect& r) { return app.Grab(r); }
    Rgb SceneColour(const Image& image, int x, int y) const { return app.SceneColour(image, x, y); }
    Window FindWindow(const std::string& name) { return app.FindWindow(name); }
    Window WaitForWindow(const std::string& name) { return app.WaitForWindow(name); }
    bool IsOnScreen(Window window) { return app.IsOnScreen(window); }
    std::vector<Window> ProgramWindows() { return app.ProgramWindows(); }

    // A point of the canvas given in window pixels, on the screen.
    void CanvasToScreen(int mx, int my, int& sx, int& sy) const
    {
        sx = canvas.x + mx;
        sy = canvas.y + my;
    }

    // Scene coordinates, as the program converts a pointer position.
    void CanvasToScene(int mx, int my, int& x, int& y) const
    {
        x = mx - canvas.w / 2;
        y = canvas.h / 2 - my;
    }

    // --- Input, through xdotool --------------------------------------------

    void ClickAt(int sx, int sy)
    {
        ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) +
                            " click 1"));
    }

    void Keys(Window window, const std::string& keys)
    {
        ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(window) + " key " + keys));
    }

    void Type(Window window, const std::string& text)
    {
        ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(window) +
                            " type --delay 15 '" + text + "'"));
    }

    // Finds the "Dessiner" tool by its image among the toolbar's, above the
    // canvas, and gives its centre on the screen.
    void FindDrawTool(int& sx, int& sy)
    {
        Bitmap pencil;
        ASSERT_TRUE(LoadBmp(folder / "draw.bmp", pencil));
        double difference = 0;
        // Where a dialog has just gone, the toolbar is drawn again a moment
        // later. At most a few levels per channel and pixel, on average.
        const bool found = Poll([&] { return (difference = app.FindInToolbar(pencil, sx, sy)) < 3.0; });
        ASSERT_TRUE(found) << "the Dessiner tool is not on screen (difference " << difference << ")";
    }

    // Types a path into a file chooser and accepts it with Return. The
    // chooser has taken it when it goes away or asks a question.
    void ChooseInFileDialog(const std::string& title, const fs::path& path)
    {
        const Window chooser = WaitForWindow(title);
        ASSERT_NE(chooser, 0u) << "the file chooser \"" << title << "\" never appeared";
        TypeLocation(chooser, path.string());
        AcceptFileDialog(chooser);
        if (HasFatalFailure())
            FAIL() << "the file chooser did not take " << path;
    }

    // Presses Return in a file chooser until it goes away or asks a question.
    void AcceptFileDialog(Window chooser)
    {
        const size_t before = ProgramWindows().size();
        const auto settled = [&] { return !IsOnScreen(chooser) || ProgramWindows().size() > before; };
        std::string why;
        ASSERT_TRUE(app.PressUntil(chooser, "Return", settled, why)) << "the file chooser did not accept Return: " << why;
    }

    // Types into a chooser's location field (the name field of the save
    // chooser), replacing what it holds. Ctrl-L opens the open chooser's
    // location field, where typing a letter would start a search.
    void TypeLocation(Window chooser, const std::string& text)
    {
        if (app.WindowName(chooser) == kOpenTitle)
            Keys(chooser, "ctrl+l");
        Keys(chooser, "ctrl+a");
        Type(chooser, text);
    }

    // Goes into a folder of the chooser's own folder as a person does: types
    // its name, and Return.
    // The chooser shows a folder once it follows its changes.
    void EnterFolderInFileDialog(Window chooser, const std::string& name)
    {
        TypeLocation(chooser, name);
        std::string why;
        ASSERT_TRUE(app.PressUntil(
            chooser, "Return", [&] { return !IsOnScreen(chooser) || app.Watches(folder / name); }, why))
            << "the chooser did not go into the folder " << name << ": " << why;
        ASSERT_TRUE(IsOnScreen(chooser)) << "the chooser took the folder " << name << " as a file";
    }

    // The window GTK asks its replace question in, over the chooser.
    Window ReplaceQuestion(Window chooser)
    {
        for (Window w : ProgramWindows())
        {
            if (w != mainWindow && w != chooser)
                return w;
        }
        return Window(0);
    }

    // "Dessiner", then three clicks on the canvas, away from its centre and at
    // odd offsets so that the conversion to scene coordinates shows in the
    // file. Gives the corners as the file writes them and the triangle's
    // centre in scene coordinates.
    void DrawATriangle(std::string& corners, int& centreX, int& centreY)
    {
        int toolX = 0, toolY = 0;
        FindDrawTool(toolX, toolY);
        ClickAt(toolX, toolY);
        const int clicks[3][2] = {{canvas.w / 4 + 1, canvas.h / 4},
                                  {3 * canvas.w / 4 - 3, canvas.h / 3 + 2},
                                  {canvas.w / 2 - 5, 3 * canvas.h / 4 + 1}};
        std::ostringstream text;
        centreX = centreY = 0;
        for (const auto& c : clicks)
        {
            int sx = 0, sy = 0, x = 0, y = 0;
            CanvasToScreen(c[0], c[1], sx, sy);
            ClickAt(sx, sy);
            CanvasToScene(c[0], c[1], x, y);
            text << x << " " << y << " ";
            centreX += x;
            centreY += y;
        }
        centreX /= 3;
        centreY /= 3;
        corners = text.str();
    }

    // The files of the test's folder, for reports.
    std::string Listing() const
    {
        std::string text = "\nfiles:";
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            text += " " + fs::relative(entry.path(), folder).string();
        return text;
    }

    bool CanvasShowsAt(int x, int y, const Rgb& colour, int milliseconds = kPatience)
    {
        return Poll([&] { return SceneColour(Grab(canvas), x, y) == colour; }, milliseconds);
    }

    static std::string Exporter()
    {
        const char* exporter = std::getenv("KAVORU_EXPORT");
        return exporter ? exporter : "";
    }

    // kavoru-export's picture of a drawing at the canvas's size.
    picturecheck::Picture ExportAtCanvasSize(const fs::path& drawingPath)
    {
        EXPECT_NE(Exporter(), "") << "KAVORU_EXPORT names the export program";
        const fs::path png = folder / (drawingPath.stem().string() + ".png");
        const std::string size = std::to_string(canvas.w) + "x" + std::to_string(canvas.h);
        EXPECT_EQ(std::system(("'" + Exporter() + "' --taille " + size + " '" + drawingPath.string() + "' '" +
                               png.string() + "'").c_str()), 0);
        picturecheck::Picture exported;
        EXPECT_TRUE(picturecheck::LoadPng(png.string(), exported)) << png;
        return exported;
    }

    // Opens the drawing through the chooser and waits until the canvas shows
    // `expected`: the same pixels away from the outlines, which cover most
    // of it, and within a pixel along them.
    void ExpectCanvasToShow(const fs::path& drawingPath, const picturecheck::Picture& expected)
    {
        drawing::Drawing drawing;
        ASSERT_TRUE(drawingfile::Load(drawingPath.string(), drawing));
        const std::vector<bool> nearOutlines = picturecheck::NearOutlines(drawing, canvas.w, canvas.h);
        EXPECT_GT(std::count(nearOutlines.begin(), nearOutlines.end(), false), canvas.w * canvas.h * 3 / 4);

        Keys(mainWindow, "ctrl+o");
        ChooseInFileDialog(kOpenTitle, drawingPath);
        std::string report;
        const auto agrees = [&] {
            const Image shown = Grab(canvas);
            const picturecheck::Picture screen{shown.w, shown.h, shown.pixels};
            report = picturecheck::Compare(expected, screen, nearOutlines, 0, false);
            return report.empty();
        };
        EXPECT_TRUE(Poll(agrees)) << report;
    }

    // Quits with Ctrl-W and checks that the program ended well.
    void QuitWithCtrlW()
    {
        Keys(mainWindow, "ctrl+w");
        int status = 0;
        ASSERT_TRUE(app.WaitForExit(status)) << "the program did not end after Ctrl-W";
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    Program app;
    const ScratchFolder scratch{"kavoru-e2e"};
    const fs::path folder = scratch.Path();
    Window mainWindow = 0;
    Rect canvas;
};

// --- The drawing that outlives the window -------------------------------------

// A second run of the program, sharing the first one's state folder, as the
// next start of the same user does.
class NextRun
{
public:
    explicit NextRun(Program& first) { run.UseStateHome(first.StateHome()); }

    // Starts it with no drawing named, in `folder`.
    bool Start(const fs::path& folder, std::string& why)
    {
        const char* program = std::getenv("KAVORU_PROGRAM");
        return run.Connect(why) && run.Start(program, {}, folder, why);
    }

    // Whether its canvas shows `colour` at a scene point (the canvas found
    // once the window is up, below the notice if there is one).
    bool ShowsAt(int x, int y, const Rgb& colour)
    {
        return Poll([&] { return run.SceneColour(run.Grab(run.Canvas()), x, y) == colour; });
    }

    Program run;
};

TEST_F(EndUserTest, DrawsATriangleWithTheMouseSavesItAndQuits)
{
    std::string corners;
    int centreX = 0, centreY = 0;
    DrawATriangle(corners, centreX, centreY);

    // The finished triangle shows at once, filled in the current colour.
    Image shown;
    EXPECT_TRUE(Poll([&] { shown = Grab(canvas); return SceneColour(shown, centreX, centreY) == kBlack; }))
        << "the triangle is not filled on screen: " << SceneColour(shown, centreX, centreY);
    EXPECT_EQ(SceneColour(shown, -canvas.w / 2 + 3, canvas.h / 2 - 3), kDefaultBackground);

    const fs::path path = folder / "mon-dessin.tri";
    Keys(mainWindow, "ctrl+s");
    ChooseInFileDialog("Enregistrer un fichier", path);
    ASSERT_TRUE(Poll([&] { return fs::exists(path); })) << "nothing was saved";
    EXPECT_EQ(ReadFile(path), "1\n50 50 200 \n\nTriangle_1\n" + corners + "\n0 0 0 \n2 \n\n");

    QuitWithCtrlW();
}

// Real Ctrl-Z, Ctrl-Y and Ctrl-Shift-Z on the main window.
TEST_F(EndUserTest, UndoesAndRedoesFromTheKeyboard)
{
    std::string corners;
    int centreX = 0, centreY = 0;
    DrawATriangle(corners, centreX, centreY);
    ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kBlack)) << "the triangle is not on screen";
    const struct
    {
        const char* keys;
        Rgb centre;
    } steps[] = {
        {"ctrl+z", kDefaultBackground},
        {"ctrl+y", kBlack},
        {"ctrl+z", kDefaultBackground},
        {"ctrl+shift+z", kBlack},
    };
    for (const auto& step : steps)
    {
        Keys(mainWindow, step.keys);
        EXPECT_TRUE(CanvasShowsAt(centreX, centreY, step.centre)) << "after " << step.keys;
    }
    QuitWithCtrlW();
}

TEST_F(EndUserTest, SavingOverAFileAsksFirstAndReplacesItOnlyWhenTold)
{
    const fs::path path = folder / "ancien.tri";
    const std::string old = "1\n1 2 3 \n\nancien\n0 0 10 0 0 10 \n4 5 6 \n7 \n\n";
    WriteFile(path, old);

    Keys(mainWindow, "ctrl+s");
    ChooseInFileDialog("Enregistrer un fichier", path);
    const Window chooser = FindWindow("Enregistrer un fichier");
    ASSERT_NE(chooser, 0u) << "the chooser closed without asking";

    // GTK asks in a window of its own over the chooser.
    const auto question = [&] { return ReplaceQuestion(chooser); };
    Window ask = question();
    ASSERT_NE(ask, 0u);
    Keys(ask, "Escape");
    ASSERT_TRUE(Poll([&] { return !IsOnScreen(ask); })) << "Escape did not answer";
    EXPECT_TRUE(IsOnScreen(chooser)) << "declining leaves the chooser open";
    EXPECT_EQ(ReadFile(path), old) << "declined: the file stays as it was";

    std::string why;
    ASSERT_TRUE(app.PressUntil(chooser, "Return", [&] { return (ask = question()) != 0; }, why))
        << "no question the second time: " << why;
    Keys(ask, "Return"); // the question's default answer is to replace
    ASSERT_TRUE(Poll([&] { return !IsOnScreen(chooser) && !IsOnScreen(ask); }))
        << "the chooser or its question stayed on screen after the answer";
    EXPECT_TRUE(Poll([&] { return ReadFile(path) == "0\n50 50 200 \n\n"; }))
        << "the file holds:\n" << ReadFile(path);

    QuitWithCtrlW();
}

TEST_F(EndUserTest, OpensADrawingShowsItAndKeepsItWhenAFileIsMalformed)
{
    // Green background; a red triangle, and a blue one drawn over part of it.
    const fs::path drawing = folder / "deux.tri";
    WriteFile(drawing, "2\n20 120 60 \n\n"
                       "rouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n"
                       "bleu\n-20 -80 130 -80 55 60 \n30 30 220 \n1 \n\n");
    const Rgb green{20, 120, 60}, red{220, 30, 30}, blue{30, 30, 220};
    const struct
    {
        int x, y;
        Rgb colour;
    } expected[] = {
        {-100, -80, red},  // the red one alone
        {-50, 60, red},
        {80, -60, blue},   // the blue one alone
        {10, -60, blue},   // both: the later one on top
        {-180, 150, green}, // neither
        {150, 100, green},
    };
    const auto shows = [&](std::string& report) {
        const Image image = Grab(canvas);
        report.clear();
        for (const auto& e : expected)
        {
            const Rgb seen = SceneColour(image, e.x, e.y);
            if (!Near(seen, e.colour))
            {
                std::ostringstream out;
                out << "(" << e.x << ", " << e.y << ") shows " << seen << ", not " << e.colour << "; ";
                report += out.str();
            }
        }
        return report.empty();
    };

    Keys(mainWindow, "ctrl+o");
    ChooseInFileDialog("Choisir un fichier", drawing);
    std::string report;
    EXPECT_TRUE(Poll([&] { return shows(report); })) << report;

    // A file that ends in the middle of its first triangle.
    const fs::path broken = folder / "casse.tri";
    WriteFile(broken, "3\n50 50 200 \n\nA\n1 2 3 4 5 6 \n1 2 3 \n");
    Keys(mainWindow, "ctrl+o");
    ChooseInFileDialog("Choisir un fichier", broken);
    const Window error = WaitForWindow("Erreur");
    ASSERT_NE(error, 0u) << "no error box for " << broken;
    Keys(error, "Return");
    ASSERT_TRUE(Poll([&] { return !IsOnScreen(error); })) << "Return did not close the box";
    // Where the box was, the canvas is repainted once it has gone.
    EXPECT_TRUE(Poll([&] { return shows(report); })) << "the drawing must stay: " << report;

    QuitWithCtrlW();
}

// The picture that kavoru-export makes of a drawing is what the canvas shows
// of it: the same pixels inside the triangles and in the background, and
// within a pixel along the outlines. By default it shows the canvas as the
// window opens, grown to hold the whole drawing.
TEST_F(EndUserTest, ExportedPictureIsWhatTheCanvasShows)
{
    // Thin and thick outlines (odd and even), slivers close to horizontal and
    // to vertical, overlaps, a triangle partly off the canvas, and a
    // thickness of 0, drawn at 1.
    const fs::path drawingPath = folder / "vue.tri";
    WriteFile(drawingPath, "8\n35 40 70 \n\n"
                           "grand\n-200 -150 180 -170 -40 190 \n220 200 40 \n1 \n\n"
                           "epais\n-150 -60 60 -120 -30 120 \n200 30 30 \n7 \n\n"
                           "zero\n-230 100 -120 80 -180 200 \n240 240 240 \n0 \n\n"
                           "fin\n20 -20 230 40 90 170 \n30 30 220 \n2 \n\n"
                           "dehors\n150 -200 320 -150 200 -300 \n0 160 160 \n4 \n\n"
                           "plat\n-240 -200 240 -195 0 -185 \n255 128 0 \n3 \n\n"
                           "raide\n205 -100 212 150 222 -90 \n128 0 128 \n5 \n\n"
                           "pointe\n-100 -10 -99 60 -60 -12 \n10 250 10 \n6 \n\n");
    const picturecheck::Picture exported = ExportAtCanvasSize(drawingPath);
    ExpectCanvasToShow(drawingPath, exported);

    const fs::path byDefault = folder / "defaut.png";
    ASSERT_EQ(std::system(("'" + Exporter() + "' '" + drawingPath.string() + "' '" + byDefault.string() + "'").c_str()),
              0);
    picturecheck::Picture unsized;
    ASSERT_TRUE(picturecheck::LoadPng(byDefault.string(), unsized));
    // By default, the canvas as the window opens, grown right and down to
    // hold "dehors" whole: the canvas's pixels are its top-left corner.
    ASSERT_GT(unsized.width, canvas.w);
    ASSERT_GT(unsized.height, canvas.h);
    std::size_t differences = 0;
    for (int y = 0; y < canvas.h; ++y)
    {
        for (int x = 0; x < canvas.w; ++x)
            differences += !(unsized.At(x, y) == exported.At(x, y));
    }
    EXPECT_EQ(differences, 0u);

    QuitWithCtrlW();
}

// Corners far outside the view, up to the ends of the int range, are drawn
// where they lie, as the export draws them: fills meet their outlines. A
// wide outline whose edge runs just off the view reaches into it.
TEST_F(EndUserTest, ExportedPictureIsWhatTheCanvasShowsOfCornersFarOff)
{
    // Edges 120 pixels off the view: 7 rows or columns of a 255-pixel line show.
    const std::string top = std::to_string(canvas.h / 2 + 120);
    const std::string right = std::to_string(canvas.w / 2 + 120);
    const struct
    {
        const char* name;
        std::string text;
    } drawings[] = {
        {"bords.tri", "2\n35 40 70 \n\n"
                      "haut\n-200 " + top + " 200 " + top + " 0 900 \n255 128 0 \n255 \n\n"
                      "droite\n" + right + " -150 " + right + " 150 900 0 \n0 160 160 \n400 \n\n"},
        {"milliard.tri", "2\n35 40 70 \n\n"
                         "diagonale\n1000000000 1000000000 1000000000 -1000000000 -1000000000 1000000000 \n"
                         "220 200 40 \n3 \n\n"
                         "pente\n-1000000000 -300000000 1000000000 300000000 -999999999 -1000000000 \n"
                         "30 30 220 \n2 \n\n"},
        {"extremes.tri", "5\n35 40 70 \n\n"
                         "diagonale\n2147483647 2147483647 2147483647 -2147483647 -2147483647 2147483647 \n"
                         "220 200 40 \n1 \n\n"
                         "pente\n-2147483647 -644245094 2147483647 644245094 -2147483647 2147483647 \n"
                         "200 30 30 \n4 \n\n"
                         "raide\n-100000 -2147483647 100000 2147483647 2147483647 -2147483647 \n"
                         "30 30 220 \n7 \n\n"
                         "plat\n-2147483647 -100 2147483647 100 0 -2147483647 \n0 160 160 \n2 \n\n"
                         "bord\n-2147483647 " + top + " 2147483647 " + top + " 0 2147483647 \n"
                         "255 128 0 \n2147483647 \n\n"},
    };
    for (const auto& d : drawings)
    {
        SCOPED_TRACE(d.name);
        const fs::path drawingPath = folder / d.name;
        WriteFile(drawingPath, d.text);
        ExpectCanvasToShow(drawingPath, ExportAtCanvasSize(drawingPath));
    }

    QuitWithCtrlW();
}

// The second "Enregistrer" of a session, answered with Return alone, saves
// over the file of the first, in the folder the user went to in the chooser;
// "Ouvrir" comes back likewise to the file it last opened.
TEST_F(EndUserTest, EachChooserComesBackToTheFileOfItsLastUseHoweverItsFolderWasReached)
{
    fs::create_directory(folder / "dossier");
    const fs::path path = folder / "dossier" / "un.tri";

    Keys(mainWindow, "ctrl+s");
    Window chooser = WaitForWindow("Enregistrer un fichier");
    ASSERT_NE(chooser, 0u);
    EnterFolderInFileDialog(chooser, "dossier");
    ChooseInFileDialog("Enregistrer un fichier", "un.tri");
    ASSERT_TRUE(Poll([&] { return ReadFile(path) == "0\n50 50 200 \n\n"; }))
        << "the first save went elsewhere; " << path << " holds: " << ReadFile(path) << Listing();

    std::string corners;
    int centreX = 0, centreY = 0;
    DrawATriangle(corners, centreX, centreY);
    ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kBlack));

    Keys(mainWindow, "ctrl+s");
    chooser = WaitForWindow("Enregistrer un fichier");
    ASSERT_NE(chooser, 0u);
    AcceptFileDialog(chooser);
    Window ask = 0;
    ASSERT_TRUE(Poll([&] { return (ask = ReplaceQuestion(chooser)) != 0; }))
        << "Return alone did not ask to replace the file saved before";
    Keys(ask, "Return");
    ASSERT_TRUE(Poll([&] { return !IsOnScreen(chooser) && !IsOnScreen(ask); }))
        << "the chooser or its question stayed on screen after the answer";
    const std::string drawn = "1\n50 50 200 \n\nTriangle_1\n" + corners + "\n0 0 0 \n2 \n\n";
    EXPECT_TRUE(Poll([&] { return ReadFile(path) == drawn; }))
        << path << " holds:\n" << ReadFile(path);
    EXPECT_FALSE(fs::exists(folder / "un.tri")) << "a second file was written in the working folder";

    // Open it by its path from the chooser's first folder, then empty the
    // canvas and open again with Return alone. (Typing the folder's name
    // alone would not do here: GTK completes it with the name of the
    // folder's only file.)
    Keys(mainWindow, "ctrl+n");
    ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kDefaultBackground));
    Keys(mainWindow, "ctrl+o");
    ChooseInFileDialog("Choisir un fichier", "dossier/un.tri");
    ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kBlack)) << "the drawing was not opened";

    Keys(mainWindow, "ctrl+n");
    ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kDefaultBackground));
    Keys(mainWindow, "ctrl+o");
    chooser = WaitForWindow("Choisir un fichier");
    ASSERT_NE(chooser, 0u);
    AcceptFileDialog(chooser);
    EXPECT_TRUE(CanvasShowsAt(centreX, centreY, kBlack))
        << "Return alone did not open again the file opened before";

    QuitWithCtrlW();
}

// Closing asks nothing and loses nothing: the next start shows the drawing;
// a kill a moment after the change loses nothing either, nor does Nouveau
// before the close. A closed window leaves no lock behind.
TEST_F(EndUserTest, TheNextStartShowsTheDrawingLeftUnsaved)
{
    enum class Leave
    {
        CtrlW,
        Kill,
        NewThenCtrlW,
    };
    const struct
    {
        Leave how;
        const char* what;
    } ways[] = {
        {Leave::CtrlW, "closed with Ctrl-W"},
        {Leave::Kill, "killed two seconds after the change"},
        {Leave::NewThenCtrlW, "Ctrl-N, then Ctrl-W"},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.what);
        std::string corners;
        int centreX = 0, centreY = 0;
        DrawATriangle(corners, centreX, centreY);
        ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kBlack)) << "the triangle is not on screen";
        if (way.how == Leave::Kill)
        {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            app.Kill();
        }
        else
        {
            if (way.how == Leave::NewThenCtrlW)
            {
                Keys(mainWindow, "ctrl+n");
                ASSERT_TRUE(CanvasShowsAt(centreX, centreY, kDefaultBackground)) << "Ctrl-N did not empty the canvas";
            }
            Keys(mainWindow, "ctrl+w");
            int status = 0;
            ASSERT_TRUE(app.WaitForExit(status, 1000)) << "the program was still running a second after Ctrl-W";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        std::vector<fs::path> kept, locks;
        for (const auto& entry : fs::directory_iterator(app.StateHome() / "kavoru"))
        {
            if (entry.path().extension() == ".tri")
                kept.push_back(entry.path());
            if (entry.path().extension() == ".lock")
                locks.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u) << "one kept copy";
        EXPECT_EQ(ReadFile(kept[0]), "1\n50 50 200 \n\nTriangle_1\n" + corners + "\n0 0 0 \n2 \n\n");
        if (way.how != Leave::Kill)
        {
            EXPECT_EQ(locks, std::vector<fs::path>{}) << "the closed window left its lock";
        }
        NextRun next(app);
        std::string why;
        ASSERT_TRUE(next.Start(folder, why)) << why;
        EXPECT_TRUE(next.ShowsAt(centreX, centreY, kBlack)) << "the drawing did not come back";
        next.run.Kill();
        fs::remove_all(app.StateHome() / "kavoru");
        std::string restart;
        ASSERT_TRUE(app.Start(std::getenv("KAVORU_PROGRAM"), {}, folder, restart)) << restart;
        mainWindow = app.MainWindow();
        canvas = app.Canvas();
    }
}

// A drawing saved and not changed since is in its file: the next start is
// the empty scene.
TEST_F(EndUserTest, ASavedDrawingIsNotBroughtBack)
{
    std::string corners;
    int centreX = 0, centreY = 0;
    DrawATriangle(corners, centreX, centreY);
    const fs::path path = folder / "garde.tri";
    Keys(mainWindow, "ctrl+s");
    ChooseInFileDialog("Enregistrer un fichier", path);
    ASSERT_TRUE(Poll([&] { return fs::exists(path); })) << "nothing was saved";
    QuitWithCtrlW();
    NextRun next(app);
    std::string why;
    ASSERT_TRUE(next.Start(folder, why)) << why;
    EXPECT_TRUE(Poll([&] { return next.run.CanvasIsAll(kDefaultBackground); }))
        << "a saved drawing came back at the next start";
    next.run.Kill();
}

// Two windows at once keep a copy each; the next two starts take one each.
TEST_F(EndUserTest, TwoWindowsKeepTheirOwnDrawings)
{
    std::string corners;
    int centreX = 0, centreY = 0;
    DrawATriangle(corners, centreX, centreY);
    NextRun second(app);
    std::string why;
    ASSERT_TRUE(second.Start(folder, why)) << why;
    // The second window opens over the first: its Dessiner tool and canvas
    // take the clicks.
    const Window firstWindow = mainWindow;
    mainWindow = second.run.MainWindow();
    DrawATriangle(corners, centreX, centreY);
    Keys(mainWindow, "ctrl+w");
    int status = 0;
    ASSERT_TRUE(second.run.WaitForExit(status));
    mainWindow = firstWindow;
    QuitWithCtrlW();

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(app.StateHome() / "kavoru"))
    {
        if (entry.path().extension() == ".tri")
            kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 2u) << "one window's copy replaced the other's";
    NextRun third(app), fourth(app);
    ASSERT_TRUE(third.Start(folder, why)) << why;
    EXPECT_TRUE(third.ShowsAt(centreX, centreY, kBlack)) << "the first kept drawing did not come back";
    ASSERT_TRUE(fourth.Start(folder, why)) << why;
    EXPECT_TRUE(fourth.ShowsAt(centreX, centreY, kBlack)) << "the second kept drawing did not come back";
    third.run.Kill();
    fourth.run.Kill();
}

// A name typed in the save chooser without an extension is saved with
// ".tri", which the open chooser's filter lists; another extension is kept.
TEST_F(EndUserTest, ANameTypedWithoutExtensionIsSavedAsADrawing)
{
    std::string corners;
    int centreX = 0, centreY = 0;
    DrawATriangle(corners, centreX, centreY);
    const struct
    {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"sans-extension", "sans-extension.tri"},
        {"notes.txt", "notes.txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Keys(mainWindow, "ctrl+s");
        ChooseInFileDialog("Enregistrer un fichier", folder / c.typed);
        ASSERT_TRUE(Poll([&] { return fs::exists(folder / c.saved); })) << "nothing was saved as " << c.saved;
        EXPECT_EQ(ReadFile(folder / c.saved), "1\n50 50 200 \n\nTriangle_1\n" + corners + "\n0 0 0 \n2 \n\n");
        if (std::string(c.typed) != c.saved)
        {
            EXPECT_FALSE(fs::exists(folder / c.typed)) << "saved under the name as typed too";
        }
        // GTK's recent files name the file written, not the name as typed.
        const fs::path recent = app.StateHome() / "donnees" / "recently-used.xbel";
        const std::string saved = "file://" + (folder / c.saved).string() + "\"";
        const std::string typed = "file://" + (folder / c.typed).string() + "\"";
        EXPECT_TRUE(Poll([&] {
            const std::string list = ReadFile(recent);
            return list.find(saved) != std::string::npos &&
                   (saved == typed || list.find(typed) == std::string::npos);
        })) << "the recent files hold:\n" << ReadFile(recent);
    }
    QuitWithCtrlW();
}
