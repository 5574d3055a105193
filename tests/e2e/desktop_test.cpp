// Kavoru as a desktop starts it: from any folder, with a drawing named on
// the command line, from a prefix laid out as an installation (a copy made
// here, `cmake --install` or the unpacked Debian package, named by
// KAVORU_INSTALLED), and its command line without any display.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picturecheck.h"
#include "toolkitfaults.h"
#include "xprogram.h"

using namespace xprogram;

namespace
{
const char* const kImages[] = {"new.bmp", "open.bmp", "save.bmp", "draw.bmp"};

fs::path SourceData()
{
    return fs::path(KAVORU_SOURCE_DIR) / "data";
}

// Runs a shell command; its standard output, and its status in `status`.
std::string RunShell(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return output;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// A prefix laid out as an installation: bin/kavoru and share/kavoru/.
fs::path MakePrefix(const fs::path& where)
{
    const char* program = std::getenv("KAVORU_PROGRAM");
    fs::create_directories(where / "bin");
    fs::create_directories(where / "share");
    fs::copy_file(program, where / "bin/kavoru");
    fs::copy(SourceData(), where / "share/kavoru", fs::copy_options::recursive);
    return where / "bin/kavoru";
}

// Green background; a red triangle, and a blue one drawn over part of it.
const char kDrawing[] = "2\n20 120 60 \n\n"
                        "rouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n"
                        "bleu\n-20 -80 130 -80 55 60 \n30 30 220 \n1 \n\n";

::testing::AssertionResult ShowsTheDrawing(Program& app)
{
    const Rgb green{20, 120, 60}, red{220, 30, 30}, blue{30, 30, 220};
    const struct
    {
        int x, y;
        Rgb colour;
    } expected[] = {{-100, -80, red}, {80, -60, blue}, {10, -60, blue}, {-180, 150, green}};
    std::string report;
    const bool shown = Poll(
        [&] {
            const Image image = app.Grab(app.Canvas());
            report.clear();
            for (const auto& e : expected)
            {
                if (!Near(app.SceneColour(image, e.x, e.y), e.colour))
                    report += "(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ") is wrong; ";
            }
            return report.empty();
        });
    if (shown)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << report;
}

// Each toolbar image, as `folder` holds it, is on screen above the canvas.
::testing::AssertionResult ShowsTheTools(Program& app, const fs::path& folder)
{
    std::vector<Bitmap> images(std::size(kImages));
    for (size_t i = 0; i < images.size(); ++i)
    {
        if (!LoadBmp(folder / kImages[i], images[i]))
            return ::testing::AssertionFailure() << "cannot read " << folder / kImages[i];
    }
    std::string report;
    // The toolbar may be drawn a moment after the canvas.
    Poll([&] {
        report.clear();
        for (size_t i = 0; i < images.size(); ++i)
        {
            int x = 0, y = 0;
            if (app.FindInToolbar(images[i], x, y) >= 3.0)
                report += std::string(kImages[i]) + " is not on screen; ";
        }
        return report.empty();
    });
    if (report.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << report;
}

// A program to start, connected to the display, and a scratch folder.
class StartedProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(app.Connect(why)) << why;
    }

    void TearDown() override
    {
        app.Kill();
        EXPECT_EQ(UnlistedCriticals(app.Errors()), std::vector<std::string>{}) << "toolkit calls made wrongly";
    }

    Program app;
    const ScratchFolder scratch{"kavoru-desktop"};
};
} // namespace

using StartAnywhere = StartedProgram;
using Installed = StartedProgram;

// --- The command line, without any display ----------------------------------

TEST(CommandLine, AnswersWithoutADisplay)
{
    const char* program = std::getenv("KAVORU_PROGRAM");
    ASSERT_NE(program, nullptr);
    // The toolkit's French puts no-break spaces inside « » and before ":".
    const struct
    {
        const char* arguments;
        int status;
        std::vector<const char*> out; // all in standard output
        std::vector<const char*> err; // all in standard error
    } cases[] = {
        {"--help", 0,
         {"Kavoru, éditeur de dessins faits de dix triangles au plus.\n", "Utilisation", "[FICHIER.tri]",
          "-V, --version", "affiche la version de Kavoru et quitte"},
         {}},
        {"-h", 0, {"Kavoru, éditeur", "Utilisation"}, {}},
        {"--version", 0, {"Kavoru, version " KAVORU_VERSION "\n"}, {}},
        {"-V", 0, {"Kavoru, version " KAVORU_VERSION "\n"}, {}},
        {"--nimporte", 2, {}, {"Option longue", "nimporte", "inconnue", "Pour l'aide\u00a0: kavoru --help\n"}},
        {"-z", 2, {}, {"Option", "z", "inconnue"}},
        {"un.tri deux.tri", 2, {}, {"Paramètre", "deux.tri", "inattendu"}},
    };
    const ScratchFolder scratch{"kavoru-desktop"};
    for (const auto& c : cases)
    {
        const fs::path err = scratch.Path() / "stderr.txt";
        int status = 0;
        const std::string out = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C '" +
                                        std::string(program) + "' " + c.arguments + " 2>" + Quote(err),
                                    status);
        EXPECT_EQ(status, c.status) << c.arguments;
        const std::string errors = ReadFile(err);
        for (const char* part : c.out)
            EXPECT_NE(out.find(part), std::string::npos) << c.arguments << ": " << out;
        for (const char* part : c.err)
            EXPECT_NE(errors.find(part), std::string::npos) << c.arguments << ": " << errors;
        EXPECT_EQ(c.status == 0 ? errors : out, "") << c.arguments << ": the wrong stream";
    }
}

namespace
{
// A display number that no X server here answers.
std::string UnansweredDisplay()
{
    for (int number = 90;; ++number)
    {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
}
} // namespace

// Without a display the program says so in one French line that names what
// is missing, and ends with status 1: no toolkit message, no box attempted.
TEST(CommandLine, WithoutADisplaySaysSoInOneLine)
{
    const std::string unanswered = UnansweredDisplay();
    const struct
    {
        const char* label;
        std::string environment; // for env(1)
        std::vector<std::string> named;
    } cases[] = {
        {"no variable", "-u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND", {"la variable DISPLAY n'est pas définie"}},
        {"X11 only", "-u DISPLAY GDK_BACKEND=x11 WAYLAND_DISPLAY=wayland-9",
         {"la variable DISPLAY", "WAYLAND_DISPLAY=wayland-9"}},
        // The canvas needs X11: a Wayland display alone, however well it
        // answers, is not enough, and the line says so.
        {"a Wayland display alone", "-u DISPLAY -u GDK_BACKEND WAYLAND_DISPLAY=wayland-0",
         {"WAYLAND_DISPLAY=wayland-0", "seul ne suffit pas"}},
        {"Wayland only", "-u WAYLAND_DISPLAY GDK_BACKEND=wayland DISPLAY=:0", {"GDK_BACKEND=wayland", "X11"}},
        {"no server", "-u WAYLAND_DISPLAY -u GDK_BACKEND DISPLAY=" + unanswered, {"DISPLAY=" + unanswered}},
    };
    const char* program = std::getenv("KAVORU_PROGRAM");
    ASSERT_NE(program, nullptr);
    const ScratchFolder scratch{"kavoru-desktop"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path err = scratch.Path() / "stderr.txt";
        int status = 0;
        const std::string out =
            RunShell("env " + c.environment + " '" + program + "' 2>" + Quote(err), status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, "");
        const std::string errors = ReadFile(err);
        EXPECT_EQ(errors.rfind("Kavoru a besoin d'un affichage X11 (XWayland dans une session Wayland)\u00a0: ", 0), 0u)
            << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
        for (const std::string& name : c.named)
            EXPECT_NE(errors.find(name), std::string::npos) << errors;
    }
}

// With a display, a mistake on the command line still opens no window.
TEST(CommandLine, AMistakeOpensNoWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    int status = 0;
    // It ends at once; the deadline only stops one that would not.
    RunShell("timeout 60 '" + std::string(std::getenv("KAVORU_PROGRAM")) + "' --inconnue 2>/dev/null",
             status);
    EXPECT_EQ(status, 2) << "124: it was still running after 60 s";
}

// A drawing's name is bytes, whatever the locale: one in ISO 8859-1, run from
// a folder whose name is ISO 8859-1 too, opens as well as one in UTF-8.
TEST(CommandLine, OpensADrawingWhateverTheBytesOfItsName)
{
    const struct
    {
        const char* label;
        const char* folder;   // where the program starts
        const char* argument; // the drawing, from there
    } cases[] = {
        {"ISO 8859-1, relative", "\xE9t\xE9", "d\xE9j\xE0.tri"},
        {"ISO 8859-1, through ..", "\xE9t\xE9", "../\xE9t\xE9/./d\xE9j\xE0.tri"},
        {"UTF-8", "\xC3\xA9t\xC3\xA9", "d\xC3\xA9j\xC3\xA0.tri"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ScratchFolder scratch{"kavoru-desktop"};
        const fs::path folder = scratch.Path() / c.folder;
        fs::create_directories(folder);
        WriteFile(folder / c.argument, kDrawing);
        Program app;
        std::string why;
        ASSERT_TRUE(app.Connect(why)) << why;
        ASSERT_TRUE(app.Start(std::getenv("KAVORU_PROGRAM"), {c.argument}, folder, why)) << why;
        EXPECT_TRUE(ShowsTheDrawing(app));
        EXPECT_EQ(app.FindWindow("Erreur"), 0u) << "an error box is shown";
    }
}

// --- Where the help book and the images are found ---------------------------

// From an empty folder, a relocated prefix finds its data folder beside
// bin/, and the drawing named by a relative path shows with the four images.
TEST_F(StartAnywhere, RelocatedPrefixOpensTheDrawingNamedOnTheCommandLine)
{
    const fs::path kavoru = MakePrefix(scratch.Path() / "ailleurs");
    const fs::path home = scratch.Path() / "maison";
    fs::create_directories(home);
    WriteFile(home / "deux.tri", kDrawing);
    std::string why;
    ASSERT_TRUE(app.Start(kavoru, {"deux.tri"}, home, why)) << why << ReadFile(home / "stderr.txt");
    EXPECT_TRUE(ShowsTheDrawing(app));
    EXPECT_TRUE(ShowsTheTools(app, SourceData()));
}

namespace
{
// A user's folder holding files named as Kavoru's data: a picture of their
// own called new.bmp (Kavoru's, its colours inverted) and the project file of
// another help book.
void MakeAUsersFolder(const fs::path& here)
{
    fs::create_directories(here);
    std::string bytes = ReadFile(SourceData() / "new.bmp");
    Bitmap original;
    ASSERT_TRUE(LoadBmp(SourceData() / "new.bmp", original));
    const size_t pixels = bytes.size() - static_cast<size_t>(original.h) * ((original.w * 3 + 3) / 4 * 4);
    for (size_t i = pixels; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(255 - static_cast<unsigned char>(bytes[i]));
    WriteFile(here / "new.bmp", bytes);
    WriteFile(here / "HELP.hhp", "[OPTIONS]\nContents file=autre.hhc\nIndex file=autre.hhk\n"
                                 "Title=Un autre livre\nDefault topic=autre.html\n");
}

// Started from such a folder, the program shows its own toolbar images and
// opens its own help book ("Aide", Ctrl-H), with no error.
void ExpectItsOwnDataOverTheUsersFiles(Program& app, const fs::path& kavoru, const fs::path& data,
                                       const fs::path& here)
{
    MakeAUsersFolder(here);
    std::string why;
    ASSERT_TRUE(app.Start(kavoru.string(), {}, here, why)) << why << ReadFile(here / "stderr.txt");
    EXPECT_TRUE(ShowsTheTools(app, data));
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(app.MainWindow()) + " key ctrl+h"));
    EXPECT_NE(app.WaitForWindow("Aide\u00a0: Bienvenue dans Kavoru"), 0u)
        << "its own help book is not shown; stderr: " << ReadFile(here / "stderr.txt");
    EXPECT_EQ(app.FindWindow("Kavoru Erreur"), 0u) << "an error box is shown";
}
} // namespace

TEST_F(StartAnywhere, TheProgramsOwnDataComesBeforeTheWorkingDirectorys)
{
    const fs::path prefix = scratch.Path() / "prefix";
    const fs::path kavoru = MakePrefix(prefix);
    ExpectItsOwnDataOverTheUsersFiles(app, kavoru, prefix / "share/kavoru", scratch.Path() / "ici");
}

// A drawing opened from the file manager, changed, then Ctrl-S and Enter: the
// save chooser offers that very file, and replaces it once the user agrees.
TEST_F(StartAnywhere, SavingADrawingNamedOnTheCommandLineReplacesIt)
{
    const fs::path folder = scratch.Path() / "\xC3\xA9t\xC3\xA9";
    const fs::path drawing = folder / "d\xC3\xA9j\xC3\xA0 vu.tri";
    const fs::path home = scratch.Path() / "maison";
    fs::create_directories(folder);
    fs::create_directories(home);
    WriteFile(drawing, kDrawing);
    std::string why;
    ASSERT_TRUE(app.Start(std::getenv("KAVORU_PROGRAM"), {drawing.string()}, home, why)) << why;
    ASSERT_TRUE(ShowsTheDrawing(app));

    // Nouveau keeps the background: the drawing becomes an empty green one.
    const Window main = app.MainWindow();
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(main) + " key ctrl+n"));
    ASSERT_TRUE(Poll([&] { return app.CanvasIsAll(Rgb{20, 120, 60}); })) << "Nouveau did not empty the canvas";
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(main) + " key ctrl+s"));
    const Window chooser = app.WaitForWindow("Enregistrer un fichier");
    ASSERT_NE(chooser, 0u) << "no save chooser";
    // The replace question comes in a window of its own over the chooser.
    const auto question = [&] {
        for (Window w : app.ProgramWindows())
        {
            if (w != main && w != chooser)
                return w;
        }
        return Window(0);
    };
    Window ask = 0;
    std::string pressed;
    app.PressUntil(chooser, "Return", [&] { return (ask = question()) != 0 || !app.IsOnScreen(chooser); }, pressed);
    ASSERT_NE(ask, 0u) << "Enter did not ask to replace " << drawing << ": " << pressed;
    EXPECT_EQ(ReadFile(drawing), kDrawing) << "replaced before the user agreed";
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(ask) + " key Return"));
    EXPECT_TRUE(Poll([&] { return ReadFile(drawing) == "0\n20 120 60 \n\n"; }))
        << drawing << " holds:\n" << ReadFile(drawing);
    for (const auto& entry : fs::directory_iterator(home))
        EXPECT_NE(entry.path().extension(), ".tri") << "a copy went to " << entry.path();
}

// A drawing that cannot be read is refused with Open's own message; the
// window stays, with an empty drawing.
TEST_F(StartAnywhere, ARefusedDrawingLeavesTheWindowEmpty)
{
    WriteFile(scratch.Path() / "casse.tri", "3\n50 50 200 \n\nA\n1 2 3 \n");
    std::string why;
    ASSERT_TRUE(app.Start(std::getenv("KAVORU_PROGRAM"), {"casse.tri"}, scratch.Path(), why)) << why;
    const Window box = app.WaitForWindow("Erreur");
    ASSERT_NE(box, 0u) << "no error box";
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(box) + " key Return"));
    EXPECT_TRUE(Poll([&] { return !app.IsOnScreen(box); })) << "Return did not close the error box";
    EXPECT_TRUE(app.IsOnScreen(app.MainWindow()));
    EXPECT_TRUE(Poll([&] { return app.CanvasIsAll(kDefaultBackground); })) << "the canvas never showed it empty";
}

namespace
{
// Starts a copy of the program alone in `scratch`/bin, with only `book` (a
// file name, or none) beside it, from `scratch`: the program must say in an
// error box and on standard error that it has no help, show its main window
// or not as `windowShown` says, and end with a failure once the box is closed.
void ExpectTheEndForWantOfHelp(Program& app, const fs::path& scratch, const std::string& book,
                               bool windowShown)
{
    fs::create_directories(scratch / "bin");
    const fs::path alone = scratch / "bin/kavoru";
    fs::copy_file(std::getenv("KAVORU_PROGRAM"), alone);
    if (!book.empty())
        WriteFile(scratch / "bin" / book, "pas un livre d'aide");
    std::string why;
    ASSERT_TRUE(app.Launch(alone, {}, scratch, why)) << why;
    const Window box = app.WaitForWindow("Kavoru Erreur");
    ASSERT_NE(box, 0u) << "the error box never appeared";
    EXPECT_EQ(app.FindWindow("Kavoru") != 0u, windowShown) << "the main window";
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(box) + " key Return"));
    int status = 0;
    ASSERT_TRUE(app.WaitForExit(status)) << "the program did not end once the box was dismissed";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string errors = ReadFile(scratch / "stderr.txt");
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), "Cannot initialize the help system, aborting.\n");
}
} // namespace

// Without the help book anywhere (beside the program, its prefix's data
// folder, the working directory), no main window is shown.
TEST_F(StartAnywhere, WithoutTheHelpBookReportsTheErrorAndOpensNoWindow)
{
    ExpectTheEndForWantOfHelp(app, scratch.Path(), "", false);
}

// A help book that is there but cannot be read is only found out once the
// window is up: before it shows, the program only looks for the book's files.
TEST_F(StartAnywhere, AnUnreadableHelpBookIsReportedOnceTheWindowIsUp)
{
    ExpectTheEndForWantOfHelp(app, scratch.Path(), "HELP.zip", true);
}

// --- An installation made by the build's own install step or package -------

TEST_F(Installed, StartsFromAnEmptyFolderAndShowsTheDrawing)
{
    const char* prefix = std::getenv("KAVORU_INSTALLED");
    ASSERT_NE(prefix, nullptr) << "KAVORU_INSTALLED names the installation's prefix";
    const fs::path drawing = scratch.Path() / "dessin à ouvrir.tri";
    WriteFile(drawing, kDrawing);
    const fs::path empty = scratch.Path() / "vide";
    fs::create_directories(empty);
    std::string why;
    ASSERT_TRUE(app.Start((fs::path(prefix) / "bin/kavoru").string(), {drawing.string()}, empty, why))
        << why << ReadFile(empty / "stderr.txt");
    EXPECT_TRUE(ShowsTheDrawing(app));
    EXPECT_TRUE(ShowsTheTools(app, fs::path(prefix) / "share/kavoru"));
}

TEST_F(Installed, TakesItsOwnDataBeforeTheWorkingDirectorys)
{
    const char* prefix = std::getenv("KAVORU_INSTALLED");
    ASSERT_NE(prefix, nullptr) << "KAVORU_INSTALLED names the installation's prefix";
    ExpectItsOwnDataOverTheUsersFiles(app, fs::path(prefix) / "bin/kavoru",
                                      fs::path(prefix) / "share/kavoru", scratch.Path() / "ici");
}

namespace
{
// The value of a key of a desktop entry's main group, or "".
std::string EntryValue(const std::string& entry, const std::string& key)
{
    const std::string start = "\n" + key + "=";
    const size_t at = ("\n" + entry).find(start);
    if (at == std::string::npos)
        return "";
    const size_t value = at + start.size() - 1;
    return entry.substr(value, entry.find('\n', value) - value);
}

// The icon's image of `picture`'s size agrees with it wherever it is opaque
// (where the PNG's colours, premultiplied as Cairo reads them, are plain),
// and is opaque in a fair part.
::testing::AssertionResult IconShows(const std::vector<IconImage>& icon,
                                     const picturecheck::Picture& picture)
{
    for (const IconImage& image : icon)
    {
        if (image.w != picture.width || image.h != picture.height)
            continue;
        int opaque = 0, wrong = 0;
        for (size_t i = 0; i < image.argb.size(); ++i)
        {
            const unsigned p = image.argb[i];
            if (p >> 24 != 0xFF)
                continue;
            ++opaque;
            const Rgb seen{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                           static_cast<int>(p & 0xFF)};
            if (!Near(seen, picture.pixels[i]))
                ++wrong;
        }
        if (wrong == 0 && opaque * 4 >= picture.width * picture.height)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << opaque << " opaque pixels, " << wrong << " of them unlike the installed icon";
    }
    std::string sizes;
    for (const IconImage& image : icon)
        sizes += " " + std::to_string(image.w) + "x" + std::to_string(image.h);
    return ::testing::AssertionFailure() << "no image of " << picture.width << "x" << picture.height
                                         << " in the window's icon; it has:" << sizes;
}
} // namespace

// The window tells the desktop whose it is: the instance of its WM_CLASS is
// the menu entry's id and StartupWMClass, and it carries the installed icon
// (the installation lies outside the desktop's icon theme).
TEST_F(Installed, TheWindowNamesItsMenuEntryAndCarriesItsIcon)
{
    const char* prefix = std::getenv("KAVORU_INSTALLED");
    ASSERT_NE(prefix, nullptr) << "KAVORU_INSTALLED names the installation's prefix";
    const fs::path share = fs::path(prefix) / "share";
    const fs::path empty = scratch.Path() / "vide";
    fs::create_directories(empty);
    std::string why;
    ASSERT_TRUE(app.Start((fs::path(prefix) / "bin/kavoru").string(), {}, empty, why)) << why;

    std::string instance, windowClass;
    ASSERT_TRUE(app.WindowClass(app.MainWindow(), instance, windowClass)) << "no WM_CLASS";
    EXPECT_EQ(instance, "fr.kavoru.Kavoru");
    const std::string entry = ReadFile(share / "applications/fr.kavoru.Kavoru.desktop");
    EXPECT_EQ(EntryValue(entry, "StartupWMClass"), instance);
    EXPECT_EQ(EntryValue(entry, "Icon"), instance);

    picturecheck::Picture installed;
    ASSERT_TRUE(picturecheck::LoadPng((share / "icons/hicolor/48x48/apps/fr.kavoru.Kavoru.png").string(),
                                      installed));
    // The icon comes just after the window's first frame.
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    Poll([&] { return shown = IconShows(app.WindowIcon(app.MainWindow()), installed); });
    EXPECT_TRUE(shown);
}
