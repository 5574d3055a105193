// kavoru-export: writes the picture of a drawing to a PNG, SVG or PDF file.
// It uses no toolkit and needs no display, so file managers can run it in
// their sandbox to make previews.

#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <cairo.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawingfile/drawingfile.h"
#include "export/imagefile.h"
#include "filemessages/filemessages.h"
#include "safefile/leftovers.h"
#include "export/render.h"
#include "safefile/safefile.h"

// The project's version, given by the build.
#ifndef KAVORU_VERSION
#error "KAVORU_VERSION is not defined"
#endif

namespace
{

constexpr int kExitFailure = 1; // the drawing or the picture
constexpr int kExitUsage = 2;   // the command line
const std::string kStandardOutput = "-"; // as IMAGE

const char kHelp[] =
    "Utilisation\u00a0: kavoru-export [OPTION]… DESSIN.tri IMAGE\n"
    "Enregistre l'image d'un dessin de Kavoru telle que Kavoru l'affiche\u00a0: le fond,\n"
    "puis chaque triangle, rempli de sa couleur et entouré de noir.\n"
    "Le format vient de l'extension d'IMAGE\u00a0: .png, .svg ou .pdf. Avec «\u00a0-\u00a0» pour\n"
    "IMAGE, l'image est écrite sur la sortie standard (en PNG sauf --format).\n"
    "\n"
    "  -t, --taille=LxH     taille de l'image en pixels, largeur × hauteur\u00a0; un seul\n"
    "                       nombre N donne N × N (par défaut 500 × 433\u00a0: la surface\n"
    "                       de dessin quand Kavoru s'ouvre sans gestionnaire de\n"
    "                       fenêtres, dont les bordures la réduisent)\n"
    "  -c, --cadrer         cadre les triangles avec une marge au lieu de montrer\n"
    "                       la vue de la fenêtre\u00a0; avec une taille N, l'image prend\n"
    "                       les proportions des triangles et tient dans N × N\n"
    "  -f, --format=FORMAT  png, svg ou pdf, quelle que soit l'extension d'IMAGE\n"
    "  -h, --help           affiche cette aide et quitte\n"
    "  -V, --version        affiche la version et quitte\n"
    "\n"
    "Sans --taille ni --cadrer, un dessin qui dépasse les 500 × 433 agrandit l'image,\n"
    "toujours à un pixel par unité, jusqu'à le contenir tout entier (dans la limite\n"
    "de 10000 pixels de côté). Des triangles qui sortent de l'image sont signalés\n"
    "sur la sortie d'erreur, avec l'option qui les montre\u00a0: --cadrer.\n"
    "\n"
    "Exemples\u00a0:\n"
    "  kavoru-export maison.tri maison.png\n"
    "  kavoru-export --cadrer --taille=256 maison.tri vignette.png\n"
    "\n"
    "Une image existante n'est remplacée qu'une fois la nouvelle complète, et garde\n"
    "son propriétaire, son groupe, ses droits et ses attributs\u00a0; le dessin lui-même\n"
    "et les fichiers spéciaux sont refusés comme image.\n"
    "Un refus en dit la raison sur la sortie d'erreur.\n"
    "\n"
    "Code de sortie\u00a0:\n"
    "  0  l'image est enregistrée, même si des triangles en sortent\n"
    "  1  le dessin est introuvable, illisible ou invalide, ou l'image n'est pas\n"
    "     enregistrable (le dessin lui-même, un fichier spécial, un dossier…)\n"
    "  2  la commande est mal formée\u00a0: option inconnue, taille ou format\n"
    "     invalide, nombre d'arguments, ou IMAGE sans extension .png, .svg ou .pdf\n"
    "     et sans --format (vérifié en premier, avant de lire le dessin)\n";

struct Options
{
    int width = exportimage::kCanvasWidth;
    int height = exportimage::kCanvasHeight;
    bool square = false; // one number given for the size
    bool sizeGiven = false;
    bool frame = false;
    bool formatGiven = false;
    exportimage::Format format = exportimage::Format::Png;
    std::string drawing;
    std::string image;
};

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "kavoru-export\u00a0: %s\nPour l'aide\u00a0: kavoru-export --help\n", message.c_str());
    return kExitUsage;
}

// One side: decimal digits only, 1 to kLargestSide.
bool ParseSide(const std::string& text, int& side)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    side = std::atoi(text.c_str());
    return side >= 1 && side <= exportimage::kLargestSide;
}

bool ParseSize(const std::string& text, Options& options)
{
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos)
    {
        options.square = true;
        return ParseSide(text, options.width) && ParseSide(text, options.height);
    }
    options.square = false;
    return ParseSide(text.substr(0, cross), options.width) &&
           ParseSide(text.substr(cross + 1), options.height);
}

// Fills `options`; gives -1 to go on, or the exit status to end with.
int ParseCommandLine(int argc, char** argv, Options& options)
{
    static const option kLong[] = {{"taille", required_argument, nullptr, 't'},
                                   {"cadrer", no_argument, nullptr, 'c'},
                                   {"format", required_argument, nullptr, 'f'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":t:cf:hV", kLong, nullptr)) != -1;)
    {
        switch (c)
        {
        case 't':
            options.sizeGiven = true;
            if (!ParseSize(optarg, options))
                return UsageError(std::string("taille invalide\u00a0: ") + filemessages::ShownName(optarg) +
                                  " (LxH ou N, de 1 à " + std::to_string(exportimage::kLargestSide) + " pixels)");
            break;
        case 'c':
            options.frame = true;
            break;
        case 'f':
            if (!exportimage::FormatFromName(optarg, options.format))
                return UsageError(std::string("format inconnu\u00a0: ") + filemessages::ShownName(optarg) +
                                  " (png, svg ou pdf)");
            options.formatGiven = true;
            break;
        case 'h':
            std::fputs(kHelp, stdout);
            return EXIT_SUCCESS;
        case 'V':
            std::puts("kavoru-export (Kavoru) version " KAVORU_VERSION);
            return EXIT_SUCCESS;
        case ':':
            return UsageError(std::string("l'option ") + filemessages::ShownName(argv[optind - 1]) +
                              " demande une valeur");
        default:
            return UsageError(std::string("option inconnue\u00a0: ") + filemessages::ShownName(argv[optind - 1]));
        }
    }
    if (argc - optind != 2)
        return UsageError("il faut un dessin et une image");
    options.drawing = argv[optind];
    options.image = argv[optind + 1];
    if (!options.formatGiven && options.image != kStandardOutput &&
        !exportimage::FormatFromPath(options.image, options.format))
        return UsageError("l'image " + filemessages::ShownName(options.image) +
                          " n'a pas l'extension .png, .svg ou .pdf");
    return -1;
}

void Refuse(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// The canvas's view, grown to hold the whole drawing unless a size is given
// or it would grow past the largest picture; a picture that leaves corners
// out says so, and which option shows them, but is no failure.
exportimage::View UnframedView(const drawing::Drawing& drawing, const Options& options)
{
    const exportimage::View view = options.sizeGiven
                                       ? exportimage::CanvasView(options.width, options.height)
                                       : exportimage::GrownView(drawing, options.width, options.height);
    if (!exportimage::ShowsEveryCorner(drawing, view))
        std::fprintf(stderr,
                     "kavoru-export\u00a0: des triangles sortent de l'image de %d × %d pixels\u00a0; "
                     "l'option --cadrer les montre tous.\n",
                     view.width, view.height);
    return view;
}

// The picture replaces the file safely (see safefile::Replace): never the
// drawing itself, by any name, and never a device, a FIFO or a folder, all
// refused before anything is written; the signals that would end the program
// wait until it is done. `-` is standard output.
safefile::Result WriteImage(const std::string& image, const std::string& bytes, const safefile::FileId& drawing)
{
    if (image == kStandardOutput)
    {
        // A reader that has gone before the end is a failure told in words
        // (EPIPE), not a silent end by SIGPIPE.
        struct sigaction ignore{}, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
        const safefile::Result written = safefile::WriteAll(STDOUT_FILENO, bytes);
        ::sigaction(SIGPIPE, &old, nullptr);
        return written;
    }
    return safefile::Replace(image, bytes, &drawing);
}

// A backup that a save of this file cut short left behind is named, each time
// the file is read or written, until the user has dealt with it.
void TellLeftBackups(const std::string& path)
{
    std::vector<std::string> backups = safefile::LeftBackups(path);
    for (std::string& backup : backups)
        backup = filemessages::ShownName(backup);
    const std::string notice = filemessages::LeftBackupsNotice(filemessages::ShownName(path), backups);
    if (!notice.empty())
        Refuse(notice);
}

// Why the picture was not written, to its file or to standard output.
std::string ImageRefusal(const std::string& image, const safefile::Result& result)
{
    return image == kStandardOutput ? filemessages::StandardOutputRefusal(result)
                                    : filemessages::SaveRefusal(filemessages::ShownName(image), result);
}

// Cairo could not make the picture: lack of memory in the words of any lack
// of memory, anything else in Cairo's.
std::string PictureNotMade(const std::string& image, int status)
{
    if (status == CAIRO_STATUS_NO_MEMORY)
        return ImageRefusal(image, {safefile::Problem::Other, ENOMEM});
    return ImageRefusal(image, safefile::Problem::NoProblem) + ' ' +
           filemessages::PictureLibraryFailed(status, exportimage::CairoSaid(status));
}

int Export(const Options& options)
{
    drawing::Drawing drawing;
    safefile::FileId source;
    const safefile::Result loaded = drawingfile::Load(options.drawing, drawing, &source);
    if (!loaded)
    {
        Refuse(filemessages::OpenRefusal(filemessages::ShownName(options.drawing), loaded));
        return kExitFailure;
    }
    TellLeftBackups(options.drawing);
    const exportimage::View view =
        options.frame ? exportimage::FramedView(drawing, options.width, options.height, options.square)
                      : UnframedView(drawing, options);
    std::string bytes;
    if (const int status = exportimage::EncodePicture(options.format, drawing, view, bytes); status != 0)
    {
        Refuse(PictureNotMade(options.image, status));
        return kExitFailure;
    }
    const safefile::Result written = WriteImage(options.image, bytes, source);
    if (!written)
        Refuse(ImageRefusal(options.image, written));
    if (options.image != kStandardOutput)
        TellLeftBackups(options.image);
    return written ? EXIT_SUCCESS : kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit, a write then fails instead of ending the
    // program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    const int status = ParseCommandLine(argc, argv, options);
    return status >= 0 ? status : Export(options);
}
