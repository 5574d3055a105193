// kavoru-export run as a program, as a person or a file manager runs it: its
// pictures read back, its refusals and its messages, and what it leaves on
// disk when it fails. The program under test is KAVORU_EXPORT (the plain or
// the sanitizer build).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawingfile/drawingfile.h"
#include "exportrun.h"

using namespace exportrun;

namespace
{
Limits UnderFileSizeLimit(rlim_t bytes)
{
    Limits limits;
    limits.fileSize = bytes;
    return limits;
}

Rgb SceneColour(const Picture& p, int x, int y)
{
    return p.At(x + p.width / 2, p.height / 2 - y);
}

} // namespace

TEST_F(ExportTest, PngShowsTheCanvasViewOfTheDrawing)
{
    const fs::path png = folder / "dessin.png";
    const Outcome outcome = Export({drawing, png});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const Picture picture = LoadPicture(png);
    EXPECT_EQ(picture.width, 500);
    EXPECT_EQ(picture.height, 433);
    const struct
    {
        int x, y;
        Rgb colour;
        const char* what;
    } expected[] = {
        {-100, -80, kRed, "the red triangle alone"},
        {-50, 80, kRed, "its apex, towards the top"},
        {80, -60, kBlue, "the blue one alone"},
        {10, -60, kBlue, "both: the later one on top"},
        {-50, -98, kRed, "the red one's base, outlined three pixels wide"},
        {-50, -99, kBlack, ""},
        {-50, -101, kBlack, ""},
        {-50, -102, kGreen, ""},
        {55, -75, kBlue, "the blue one's, eight wide"},
        {55, -77, kBlack, ""},
        {55, -83, kBlack, ""},
        {55, -86, kGreen, ""},
        {-180, 150, kGreen, "neither"},
        {-249, 215, kGreen, "the top-left corner"},
        {249, -216, kGreen, "the bottom-right corner"},
    };
    for (const auto& e : expected)
    {
        EXPECT_EQ(SceneColour(picture, e.x, e.y), e.colour) << e.what << " at (" << e.x << ", " << e.y << ")";
    }
}

// A drawing that reaches past the canvas's view grows the picture, still one
// pixel a unit, until it holds every triangle whole: the canvas's view is
// then the part of it where the canvas's pixels were.
TEST_F(ExportTest, APictureGrowsToHoldADrawingBeyondTheCanvasView)
{
    WriteFile(drawing, "3\n20 120 60 \n\n"
                       "rouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n"
                       "bleu\n-20 -80 130 -80 55 60 \n30 30 220 \n8 \n\n"
                       "loin\n400 400 600 400 500 600 \n250 250 0 \n2 \n\n");
    const Outcome grownOutcome = Export({drawing, folder / "grand.png"});
    ASSERT_EQ(grownOutcome.status, 0) << grownOutcome.err;
    EXPECT_EQ(grownOutcome.err, "") << "every triangle is in the picture";
    ASSERT_EQ(Export({"--taille", "500x433", drawing, folder / "vue.png"}).status, 0);
    const Picture grown = LoadPicture(folder / "grand.png");
    const Picture view = LoadPicture(folder / "vue.png");
    ASSERT_EQ(view.width, 500);
    ASSERT_GT(grown.width, 600 + 250);
    ASSERT_GT(grown.height, 600 + 216);

    // The drawing reaches right and up only: the canvas's view is the
    // bottom-left corner, pixel for pixel.
    const int top = grown.height - view.height;
    std::string differences;
    for (int y = 0; y < view.height && differences.empty(); ++y)
    {
        for (int x = 0; x < view.width && differences.empty(); ++x)
        {
            if (!(grown.At(x, top + y) == view.At(x, y)))
                differences = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(differences, "") << "the canvas's pixels moved or changed";

    const Rgb yellow{250, 250, 0};
    const auto sceneColour = [&](int x, int y) { return grown.At(x + 250, top + 216 - y); };
    EXPECT_EQ(sceneColour(500, 450), yellow);
    EXPECT_EQ(sceneColour(500, 590), yellow) << "near its apex";
    EXPECT_EQ(sceneColour(-100, -80), kRed);
    // Whole: nothing but the background along the picture's edges.
    for (int x = 0; x < grown.width; ++x)
    {
        ASSERT_EQ(grown.At(x, 0), kGreen) << "top row, column " << x;
        ASSERT_EQ(grown.At(x, grown.height - 1), kGreen) << "bottom row, column " << x;
    }
    for (int y = 0; y < grown.height; ++y)
    {
        ASSERT_EQ(grown.At(0, y), kGreen) << "left column, row " << y;
        ASSERT_EQ(grown.At(grown.width - 1, y), kGreen) << "right column, row " << y;
    }
}

// A picture that leaves triangles out says so on standard error, naming the
// option that shows them, and is still made: at a size asked for, or where
// the drawing reaches too far for a picture at one pixel a unit.
TEST_F(ExportTest, APictureThatLeavesTrianglesOutSaysSo)
{
    const std::string beyond = "1\n50 50 200 \n\nloin\n400 400 600 400 500 600 \n250 250 0 \n2 \n\n";
    const std::string tooFar = "1\n50 50 200 \n\nloin\n0 0 1000000000 0 0 10 \n250 250 0 \n2 \n\n";
    const struct
    {
        const char* what;
        std::string text;
        std::vector<std::string> options;
        int width, height;
        const char* said; // nullptr: nothing said
    } cases[] = {
        {"inside the view", kDrawing, {}, 500, 433, nullptr},
        {"inside the size asked", kDrawing, {"--taille", "320x241"}, 320, 241, nullptr},
        {"outside the size asked", beyond, {"--taille", "500x433"}, 500, 433, "de 500 × 433 pixels"},
        {"framed", beyond, {"--cadrer"}, 500, 0, nullptr},
        {"too far to grow", tooFar, {}, 500, 433, "de 500 × 433 pixels"},
        {"outside the frame given", kDrawing, {"--taille", "40"}, 40, 40, "de 40 × 40 pixels"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(drawing, c.text);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {drawing.string(), (folder / "image.png").string()});
        const Outcome outcome = Export(arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const Picture picture = LoadPicture(folder / "image.png");
        EXPECT_EQ(picture.width, c.width);
        if (c.height > 0)
        {
            EXPECT_EQ(picture.height, c.height);
        }
        if (!c.said)
        {
            EXPECT_EQ(outcome.err, "");
            continue;
        }
        EXPECT_EQ(outcome.err, std::string("kavoru-export\u00a0: des triangles sortent de l'image ") + c.said +
                                   "\u00a0; l'option --cadrer les montre tous.\n");
    }
}

// SVG and PDF hold the same shapes: rendered by librsvg and by Poppler at one
// pixel a unit, they give the PNG's picture, with antialiased edges.
TEST_F(ExportTest, SvgAndPdfRenderToThePngsPicture)
{
    drawing::Drawing parsed;
    ASSERT_TRUE(drawingfile::Load(drawing.string(), parsed));
    ASSERT_EQ(Export({"--taille", "320x241", drawing, folder / "dessin.png"}).status, 0);
    const Picture png = LoadPicture(folder / "dessin.png");
    const std::vector<bool> nearOutlines = picturecheck::NearOutlines(parsed, 320, 241);

    const struct
    {
        const char* extension;
        std::string renderer;
    } formats[] = {
        {"svg", "rsvg-convert -o '" + (folder / "svg.png").string() + "' '" + (folder / "dessin.svg").string() + "'"},
        {"pdf", "pdftoppm -r 72 -png -singlefile '" + (folder / "dessin.pdf").string() + "' '" +
                    (folder / "pdf").string() + "'"},
    };
    for (const auto& format : formats)
    {
        SCOPED_TRACE(format.extension);
        const fs::path output = folder / (std::string("dessin.") + format.extension);
        const Outcome outcome = Export({"--taille", "320x241", drawing, output});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        ASSERT_EQ(std::system(format.renderer.c_str()), 0) << format.renderer;
        const Picture rendered = LoadPicture(folder / (std::string(format.extension) + ".png"));
        EXPECT_EQ(picturecheck::Compare(rendered, png, nearOutlines, 2, true), "");
    }
}

// Where a picture differs from its background colour, and the mean column
// of each of two colours.
struct Extent
{
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

Extent DrawnExtent(const Picture& picture, const Rgb& background)
{
    Extent e;
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            if (picture.At(x, y) == background)
                continue;
            e = {std::min(e.left, x), std::max(e.right, x), std::min(e.top, y), std::max(e.bottom, y)};
        }
    }
    return e;
}

double MeanColumn(const Picture& picture, const Rgb& colour)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            if (picture.At(x, y) == colour)
            {
                sum += x;
                ++count;
            }
        }
    }
    return count ? sum / count : -1;
}

TEST_F(ExportTest, FramingFitsTheTrianglesWithAMargin)
{
    // A wide drawing far from the origin, which the canvas's view would miss.
    WriteFile(drawing, "2\n50 50 200 \n\n"
                       "a\n1000 1000 1400 1000 1200 1150 \n250 250 0 \n2 \n\n"
                       "b\n1300 1050 1600 1020 1500 1200 \n0 200 0 \n2 \n\n");
    const Rgb background{50, 50, 200};
    const struct
    {
        std::vector<std::string> size;
        int width, height; // 0: smaller than the size asked, in the drawing's proportions
    } cases[] = {
        {{"--taille", "256"}, 256, 0},
        {{"-t", "64"}, 64, 0},
        {{"--taille", "300x300"}, 300, 300}, // the size asked, the triangles in the middle
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size[1]);
        std::vector<std::string> arguments{"--cadrer"};
        arguments.insert(arguments.end(), c.size.begin(), c.size.end());
        arguments.insert(arguments.end(), {drawing.string(), (folder / "cadre.png").string()});
        ASSERT_EQ(Export(arguments).status, 0);
        const Picture picture = LoadPicture(folder / "cadre.png");
        EXPECT_EQ(picture.width, c.width);
        if (c.height > 0)
            EXPECT_EQ(picture.height, c.height);
        else // 600 x 200 with their outlines, and a margin
            EXPECT_NEAR(picture.height, (picture.width - picture.width / 8) / 3 + picture.width / 8, 2);

        // The drawing fills the width but for a margin of a sixteenth of the
        // picture, and sits in the middle.
        const Extent e = DrawnExtent(picture, background);
        const int margin = picture.width / 16;
        EXPECT_NEAR(e.left, margin, 1);
        EXPECT_NEAR(picture.width - 1 - e.right, margin, 1);
        EXPECT_NEAR(e.top, picture.height - 1 - e.bottom, 1);
        // Both triangles, the first on the left, the second on the right,
        // and y upwards: the second's high corner is in the top rows.
        const double first = MeanColumn(picture, Rgb{250, 250, 0});
        const double second = MeanColumn(picture, Rgb{0, 200, 0});
        EXPECT_GT(first, 0);
        EXPECT_GT(second, first);
        EXPECT_EQ(picture.At(e.right - (picture.width - 2 * margin) / 6, e.top + picture.height / 16), (Rgb{0, 200, 0}))
            << "below the second triangle's top corner, (1500, 1200)";
    }

    // No triangle: the background alone, at the size asked.
    WriteFile(drawing, "0\n1 2 3 \n\n");
    ASSERT_EQ(Export({"--cadrer", "--taille", "48", drawing, folder / "vide.png"}).status, 0);
    const Picture empty = LoadPicture(folder / "vide.png");
    EXPECT_EQ(empty.width, 48);
    EXPECT_EQ(empty.height, 48);
    EXPECT_EQ(empty.pixels, std::vector<Rgb>(48 * 48, Rgb{1, 2, 3}));
}

// A drawing that Kavoru would refuse is refused with Kavoru's message, and
// no picture is made, not even an empty file; by the thumbnailer's command
// line as well.
TEST_F(ExportTest, UnreadableDrawingsGiveKavorusMessageAndNoPicture)
{
    fs::create_directory(folder / "dossier.tri");
    WriteFile(folder / "onze.tri", "11\n50 50 200 \n\n");
    WriteFile(folder / "coupe.tri", "3\n50 50 200 \n\nA\n1 2 3 4 5 6 \n1 2 3 \n");
    WriteFile(folder / "lettres.tri", "1\n50 50 douze \n\n");
    const std::string whole = kDrawing;
    WriteFile(folder / "compte.tri", "1" + whole.substr(1));
    WriteFile(folder / "suite.tri", whole + "fin\n");
    // A drawing followed by a hole of 3 GB: refused from its size, at once.
    WriteFile(folder / "creux.tri", whole);
    ASSERT_EQ(truncate((folder / "creux.tri").c_str(), off_t{3} << 30), 0);
    const struct
    {
        std::string file;
        std::string message;
    } cases[] = {
        {"absent.tri", "est introuvable."},
        {"dossier.tri", "ne peut pas être ouvert. C'est un dossier."},
        {"onze.tri", "n'est pas un dessin valide."},
        {"coupe.tri", "n'est pas un dessin valide."},
        {"lettres.tri", "n'est pas un dessin valide."},
        {"compte.tri", "n'est pas un dessin valide."},
        {"suite.tri", "n'est pas un dessin valide."},
        {"creux.tri", "n'est pas un dessin valide."},
    };
    const struct
    {
        std::vector<std::string> options;
        std::string picture;
    } commands[] = {
        {{}, "image.png"},
        {{}, "image.svg"},
        {{}, "image.pdf"},
        {{"--cadrer", "--format", "png", "--taille", "128"}, "vignette"}, // as the thumbnailer runs it
    };
    for (const auto& c : cases)
    {
        for (const auto& command : commands)
        {
            SCOPED_TRACE(c.file + " to " + command.picture);
            const fs::path input = folder / c.file;
            const fs::path output = folder / command.picture;
            std::vector<std::string> arguments = command.options;
            arguments.push_back(input);
            arguments.push_back(output);
            const Outcome outcome = Export(arguments);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err, "Le fichier " + input.string() + " " + c.message + "\n");
            EXPECT_FALSE(fs::exists(output));
        }
    }
    EXPECT_EQ(OtherFiles().size(), 7u) << "only the test's own files";
}

TEST_F(ExportTest, MalformedCommandLinesAreRefusedWithAHint)
{
    const std::string png = (folder / "image.png").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {drawing},
        {drawing, png, "en-trop.png"},
        {drawing, (folder / "image.gif").string()},
        {drawing, (folder / "image").string()},
        {"--taille", "0", drawing, png},
        {"--taille", "10001", drawing, png},
        {"--taille", "12x", drawing, png},
        {"--taille", "-5", drawing, png},
        {"--taille", "12x12x12", drawing, png},
        {"--format", "jpeg", drawing, png},
        {"--taille"},
        {"--inconnue", drawing, png},
    };
    for (const auto& arguments : cases)
    {
        std::string shown;
        for (const auto& a : arguments)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome outcome = Export(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("Pour l'aide\u00a0: kavoru-export --help\n"), std::string::npos) << outcome.err;
        EXPECT_TRUE(OtherFiles().empty());
    }
    // --format overrides the name's extension.
    const fs::path named = folder / "image.bin";
    ASSERT_EQ(Export({"--format", "PNG", drawing, named}).status, 0);
    EXPECT_EQ(ReadFile(named).substr(1, 3), "PNG");
}

TEST_F(ExportTest, HelpAndVersionAreInFrench)
{
    const fs::path out = folder / "sortie.txt";
    ASSERT_EQ(std::system(("'" + exporter + "' --help > '" + out.string() + "'").c_str()), 0);
    const std::string help = ReadFile(out);
    for (const char* text : {"Utilisation\u00a0: kavoru-export", "--taille=LxH", "--cadrer", "--format", ".png, .svg ou .pdf"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    // The project's version, as the build gives it.
    for (const char* option : {"--version", "-V"})
    {
        ASSERT_EQ(std::system(("'" + exporter + "' " + option + " > '" + out.string() + "'").c_str()), 0);
        EXPECT_EQ(ReadFile(out), "kavoru-export (Kavoru) version " KAVORU_VERSION "\n") << option;
    }
}

// French typography in everything the program writes for a reader: a
// no-break space before ":" ";" "!" "?" and inside « », never an ordinary
// one, which a terminal would let the punctuation wrap away from its word.
TEST_F(ExportTest, ItsWordsKeepFrenchTypography)
{
    fs::create_directory(folder / "dossier.png");
    const fs::path help = folder / "aide";
    Limits toHelp;
    toHelp.outFile = help.string();
    ASSERT_EQ(Export({"--help"}, toHelp).status, 0);
    struct Text
    {
        const char* label;
        std::string text;
    };
    const std::vector<Text> texts = {
        {"--help", ReadFile(help)},
        {"a usage error", Export({"--taille", "0", drawing, (folder / "a.png").string()}).err},
        {"the drawing itself", Export({"--format", "png", drawing, drawing}).err},
        {"a folder as the picture", Export({drawing, (folder / "dossier.png").string()}).err},
        {"triangles left out", Export({"--taille", "40", drawing, (folder / "b.png").string()}).err},
    };
    const std::string noBreak = "\u00a0";
    for (const Text& t : texts)
    {
        SCOPED_TRACE(t.label);
        ASSERT_FALSE(t.text.empty());
        for (const char* wrong : {" :", " ;", " !", " ?", "\u00ab ", " \u00bb"})
            EXPECT_EQ(t.text.find(wrong), std::string::npos) << "\"" << wrong << "\" in: " << t.text;
        for (std::size_t colon = t.text.find(':'); colon != std::string::npos; colon = t.text.find(':', colon + 1))
            EXPECT_EQ(t.text.compare(colon < 2 ? 0 : colon - 2, 2, noBreak), 0) << "a colon without a no-break space before it in: " << t.text;
    }
}

// A picture that cannot be written: a folder that does not exist, or one that
// the user may not write in (tested as an ordinary user, since root may).
TEST_F(ExportTest, UnwritablePictureGivesAMessageAndLeavesNothing)
{
    const fs::path missing = folder / "absent" / "image.png";
    Outcome outcome = Export({drawing, missing});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Le fichier " + missing.string() +
                               " n'est pas enregistrable. Le dossier qui doit le contenir n'existe pas.\n");

    const fs::path locked = folder / "image.svg";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    outcome = Export({drawing, locked}, AsOrdinaryUser());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Le fichier " + locked.string() +
                               " n'est pas enregistrable. Vous n'avez pas le droit d'écrire dans ce dossier. "
                               "Choisissez un autre dossier.\n");
    EXPECT_TRUE(OtherFiles().empty());

    // The same user may write where the folder lets them.
    fs::permissions(folder, fs::perms::all);
    outcome = Export({drawing, locked}, AsOrdinaryUser());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"image.svg"});
}

// A picture's name that ends at a folder ("/", "." or "..") is refused with
// its reason, whether the folder exists or not, and nothing is written: not
// a file named after the folder.
TEST_F(ExportTest, APictureNameThatEndsAtAFolderIsRefused)
{
    fs::create_directory(folder / "existant");
    const std::string reason = " n'est pas enregistrable. Son nom désigne un dossier, pas un fichier\u00a0: il se "
                               "termine par «\u00a0/\u00a0», «\u00a0.\u00a0» ou «\u00a0..\u00a0». Donnez un nom "
                               "de fichier.\n";
    for (const char* name : {"nouveau/.", "nouveau/", "nouveau/..", "existant/.", "existant/", "existant/.."})
    {
        SCOPED_TRACE(name);
        const std::string picture = (folder / name).string();
        const Outcome outcome = Export({"-f", "png", drawing, picture});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "Le fichier " + picture + reason);
        EXPECT_EQ(OtherFiles(), std::vector<std::string>{"existant"});
        EXPECT_TRUE(fs::is_empty(folder / "existant"));
    }
}

// An existing picture is replaced only by a complete one: a write that fails
// half way (the file-size limit reached) leaves it as it was, and no
// temporary file behind.
TEST_F(ExportTest, ExistingPictureIsReplacedOnlyOnceTheNewOneIsComplete)
{
    for (const char* extension : {"png", "svg", "pdf"})
    {
        SCOPED_TRACE(extension);
        const fs::path image = folder / (std::string("image.") + extension);
        WriteFile(image, "ancienne image");
        const Outcome outcome = Export({drawing, image}, UnderFileSizeLimit(300));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "Le fichier " + image.string() +
                                   " n'est pas enregistrable. Il dépasserait la taille de fichier permise.\n");
        EXPECT_EQ(ReadFile(image), "ancienne image");
        EXPECT_EQ(OtherFiles().size(), 1u) << "a temporary file was left";

        ASSERT_EQ(Export({drawing, image}).status, 0);
        EXPECT_GT(fs::file_size(image), 300u);
        EXPECT_EQ(OtherFiles().size(), 1u);
        fs::remove(image);
    }
}

// A picture named as the drawing itself, by whatever name, would destroy the
// drawing: it is refused and the drawing stays byte for byte as it was.
TEST_F(ExportTest, ThePictureCannotBeTheDrawingItself)
{
    fs::create_hard_link(drawing, folder / "lien-dur.png");
    fs::create_symlink(drawing, folder / "lien.png");
    fs::create_directory(folder / "sous");
    for (const fs::path& image : {drawing, folder / "lien-dur.png", folder / "lien.png", folder / "sous/../dessin.tri"})
    {
        SCOPED_TRACE(image.string());
        const Outcome outcome = Export({"--format", "png", drawing, image});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err,
                  "Le fichier " + image.string() +
                      " n'est pas enregistrable. C'est le dessin lui-même\u00a0: son image le remplacerait.\n");
        EXPECT_EQ(ReadFile(drawing), kDrawing);
        EXPECT_TRUE(fs::is_symlink(folder / "lien.png"));
    }
}

// "-" writes the picture to standard output; every other special file is
// refused at once, without blocking, and a FIFO as the drawing too.
// A standard output that would block (a non-blocking pipe, full while its
// reader is slow) is waited for: the whole picture comes through, not the
// part written before the first EAGAIN.
TEST_F(ExportTest, StandardOutputThatWouldBlockGetsTheWholePicture)
{
    const fs::path file = folder / "grand.png";
    ASSERT_EQ(Export({"--taille=3000", drawing, file}).status, 0);
    const std::string expected = ReadFile(file);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    // A small pipe that the picture fills many times over.
    ASSERT_GT(::fcntl(pipe[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(::fcntl(pipe[1], F_SETFL, ::fcntl(pipe[1], F_GETFL) | O_NONBLOCK), 0);
    ASSERT_GT(expected.size(), 4u * 4096) << "the picture must not fit in the pipe";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2(pipe[1], 1);
        ::alarm(60);
        const std::string size = "--taille=3000", input = drawing.string(), output = "-";
        char* argv[] = {exporter.data(), const_cast<char*>(size.c_str()), const_cast<char*>(input.c_str()),
                        const_cast<char*>(output.c_str()), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(pipe[1]);
    // The reader takes a little at a time, and lets the pipe fill between
    // reads: that pace is what makes the writer meet a full pipe.
    std::string received;
    char buffer[1024];
    for (ssize_t length; (length = ::read(pipe[0], buffer, sizeof buffer)) != 0;)
    {
        if (length < 0 && errno == EINTR)
            continue;
        ASSERT_GT(length, 0) << std::strerror(errno);
        received.append(buffer, static_cast<std::size_t>(length));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "standard output does not hold the picture";
}

TEST_F(ExportTest, StandardOutputAndSpecialFiles)
{
    const fs::path png = folder / "image.png";
    ASSERT_EQ(Export({drawing, png}).status, 0);
    Limits toFile;
    toFile.outFile = (folder / "sortie").string();
    Outcome outcome = Export({drawing, "-"}, toFile);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFile(toFile.outFile), ReadFile(png)) << "PNG unless told otherwise";
    outcome = Export({"--format", "svg", drawing, "-"}, toFile);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(ReadFile(toFile.outFile).find("<svg"), std::string::npos);

    ASSERT_EQ(mkfifo((folder / "tube.png").c_str(), 0644), 0);
    for (const std::string& image : {std::string("/dev/null"), (folder / "tube.png").string()})
    {
        SCOPED_TRACE(image);
        outcome = Export({"--format", "png", drawing, image});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err,
                  "Le fichier " + image +
                      " n'est pas enregistrable. Ce n'est pas un fichier ordinaire. Enregistrez sous un autre nom.\n");
    }
    EXPECT_TRUE(fs::is_fifo(folder / "tube.png"));
    ASSERT_EQ(mkfifo((folder / "tube.tri").c_str(), 0644), 0);
    outcome = Export({folder / "tube.tri", folder / "autre.png"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Le fichier " + (folder / "tube.tri").string() +
                               " ne peut pas être ouvert. Ce n'est pas un fichier ordinaire.\n");
}

// A picture exported again stays the file it was: its mode and owner, its
// other names, and through a symbolic link the file it leads to. A new
// picture gets the mode that the umask gives to 0666.
TEST_F(ExportTest, ExportingAgainKeepsWhatThePictureIs)
{
    const auto mode = [](const fs::path& path) {
        struct stat status{};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    Limits withUmask;
    withUmask.umask = 027;
    ASSERT_EQ(Export({drawing, folder / "neuve.png"}, withUmask).status, 0);
    EXPECT_EQ(mode(folder / "neuve.png"), 0640u);
    const std::string picture = ReadFile(folder / "neuve.png");

    WriteFile(folder / "cible.png", "ancienne image");
    fs::create_symlink("cible.png", folder / "lien.png");
    ASSERT_EQ(Export({drawing, folder / "lien.png"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(folder / "lien.png"));
    EXPECT_EQ(ReadFile(folder / "cible.png"), picture);

    WriteFile(folder / "double.png", "ancienne image");
    fs::create_hard_link(folder / "double.png", folder / "double-lien.png");
    ASSERT_EQ(Export({drawing, folder / "double.png"}).status, 0);
    EXPECT_EQ(ReadFile(folder / "double-lien.png"), picture);
    EXPECT_EQ(fs::hard_link_count(folder / "double.png"), 2u);

    WriteFile(folder / "privee.png", "ancienne image");
    ASSERT_EQ(chmod((folder / "privee.png").c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(chown((folder / "privee.png").c_str(), 1000, 1000), 0);
    }
    ASSERT_EQ(Export({drawing, folder / "privee.png"}).status, 0);
    EXPECT_EQ(ReadFile(folder / "privee.png"), picture);
    EXPECT_EQ(mode(folder / "privee.png"), 0600u);
    struct stat status{};
    ASSERT_EQ(stat((folder / "privee.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, root ? 1000u : geteuid());
}

// Names of the longest length that the file system accepts are written to.
TEST_F(ExportTest, PicturesOfTheLongestNameAreWritten)
{
    const fs::path image = folder / (std::string(255 - 4, 'i') + ".png");
    for (const char* before : {"", "ancienne image"})
    {
        SCOPED_TRACE(*before ? "replaced" : "new");
        if (*before)
            WriteFile(image, before);
        const Outcome outcome = Export({drawing, image});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadFile(image).substr(1, 3), "PNG");
    }
}

// A link that another user planted in a shared folder (/tmp) is not followed.
TEST_F(ExportTest, ALinkPlantedInASharedFolderIsNotFollowed)
{
    SKIP_UNLESS_ROOT("the link must belong to another user");
    // The victim is the user 65534, of the team's group; the link's owner,
    // user 1000, is another member. The picture the link leads to is the
    // victim's.
    const fs::path important = folder / "important.png";
    WriteFile(important, "image de la victime");
    ASSERT_EQ(chown(important.c_str(), runner::kNobody, runner::kNogroup), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    for (const mode_t mode : {01777, 01770, 03770})
    {
        SCOPED_TRACE(std::to_string(mode));
        const fs::path shared = folder / ("partage" + std::to_string(mode));
        fs::create_directory(shared);
        ASSERT_EQ(chown(shared.c_str(), 0, runner::kNogroup), 0);
        ASSERT_EQ(chmod(shared.c_str(), mode), 0);
        const fs::path link = shared / "image.png";
        fs::create_symlink(important, link);
        ASSERT_EQ(lchown(link.c_str(), 1000, runner::kNogroup), 0);
        const Outcome outcome = Export({drawing, link}, AsOrdinaryUser());
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "Le fichier " + link.string() +
                                   " n'est pas enregistrable. Son chemin passe par un lien symbolique qu'un autre "
                                   "utilisateur a placé dans un dossier partagé\u00a0; ce lien n'est pas suivi. "
                                   "Enregistrez sous un autre nom, ou dans un dossier qui est à vous.\n");
        EXPECT_EQ(ReadFile(important), "image de la victime");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A reader of standard output that goes before the end (`| head`, `| true`)
// is a failure told in words, with status 1, not a silent death by SIGPIPE.
TEST_F(ExportTest, AReaderOfStandardOutputThatHasGoneIsAFailureInWords)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        alarm(60);
        signal(SIGPIPE, SIG_DFL);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (err < 0 || dup2(err, 2) < 0 || dup2(ends[1], 1) < 0 || close(ends[0]) != 0)
            _exit(126);
        execl(exporter.c_str(), exporter.c_str(), "--taille=3000", drawing.c_str(), "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
        << (WIFSIGNALED(status) ? std::string("ended by SIG") + sigabbrev_np(WTERMSIG(status)) : "exited");
    EXPECT_EQ(ReadFile(errFile), "L'image n'a pas pu être écrite sur la sortie standard. Le programme qui recevait "
                                 "les données s'est arrêté avant la fin.\n");
}

// A name holding a newline, another control character or bytes that are not
// UTF-8 is shown escaped, as coreutils quote names, so that every message
// stays one line; other names are shown as they are.
TEST_F(ExportTest, NamesThatWouldSplitAMessageAreShownEscaped)
{
    const std::string base = folder.string() + "/";
    const struct
    {
        std::string name;
        std::string shown;
    } cases[] = {
        {"a\nb.tri", "'" + base + "a'$'\\n''b.tri'"},
        {"\xff\xfe.tri", "'" + base + "'$'\\377\\376''.tri'"},
        {"tab\t.tri", "'" + base + "tab'$'\\t''.tri'"},
        {"l'été.tri", base + "l'été.tri"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        Outcome outcome = Export({base + c.name, folder / "image.png"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "Le fichier " + c.shown + " est introuvable.\n");
        outcome = Export({drawing, base + c.name + "/image.png"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
}

// Marks `backup` as the backup of `file` that a rewrite cut short left, as
// a save does; false where the file system keeps no user attributes.
bool MarkAsBackupOf(const fs::path& backup, const fs::path& file)
{
    struct stat status{};
    if (stat(file.c_str(), &status) != 0)
        return false;
    const std::string mark = std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
    return setxattr(backup.c_str(), "user.kavoru.sauvegarde", mark.data(), mark.size(), 0) == 0;
}

// A backup that an interrupted save of the drawing left beside it is named
// each time the drawing is exported; one that another member of a team's
// folder wrote there, with the mark copied (its value is no secret), is not
// the user's and is never named.
TEST_F(ExportTest, OnlyTheUsersOwnLeftBackupsOfTheDrawingAreNamed)
{
    const fs::path team = folder / "equipe";
    fs::create_directory(team);
    ASSERT_EQ(chmod(team.c_str(), 01777), 0);
    const fs::path ours = team / "dessin.tri";
    const fs::path backup = team / "dessin.tri~";
    ASSERT_TRUE(WriteFile(ours, kDrawing));
    ASSERT_TRUE(WriteFile(backup, kDrawing));
    if (!MarkAsBackupOf(backup, ours))
        GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
    const uid_t user = runner::OrdinaryUser();
    for (const fs::path& path : {ours, backup})
        ASSERT_EQ(chown(path.c_str(), user, runner::OrdinaryGroup()), 0);
    Outcome outcome = Export({ours, team / "image.png"}, AsOrdinaryUser());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "Le fichier " + ours.string() +
                               " a une sauvegarde qu'un enregistrement interrompu a laissée\u00a0: " +
                               backup.string() +
                               ". Si le fichier est complet, effacez-la\u00a0; sinon, copiez-la sur le fichier pour "
                               "retrouver son ancien contenu, puis effacez-la.\n");
    if (!runner::IsRoot())
        GTEST_SKIP() << "needs root: a backup forged by another user";
    ASSERT_EQ(lchown(backup.c_str(), 1000, 1000), 0);
    ASSERT_TRUE(MarkAsBackupOf(backup, ours)); // chown drops no user attribute, but made sure
    outcome = Export({ours, team / "image.png"}, AsOrdinaryUser());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "") << "another user's file was named as the user's backup";
}

// The pictures that the README and the help book show are the program's own
// pictures of the drawing beside them, made with the commands they give.
TEST_F(ExportTest, PicturesInTheDocumentationAreThePrograms)
{
    const fs::path source = KAVORU_SOURCE_DIR;
    const fs::path house = source / "docs" / "maison.tri";
    const struct
    {
        std::vector<std::string> options;
        fs::path picture;
    } cases[] = {
        {{}, source / "docs" / "maison.png"},
        {{}, source / "data" / "aide" / "maison.png"},
        {{"--cadrer", "--taille=128"}, source / "data" / "aide" / "maison-vignette.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.picture);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {house.string(), (folder / "maison.png").string()});
        ASSERT_EQ(Export(arguments).status, 0);
        const Picture made = LoadPicture(folder / "maison.png");
        const Picture shown = LoadPicture(c.picture);
        EXPECT_EQ(made.width, shown.width);
        EXPECT_EQ(made.height, shown.height);
        EXPECT_TRUE(made.pixels == shown.pixels);
    }
}
