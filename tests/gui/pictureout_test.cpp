// The drawing taken out of the window as a picture: "Exporter une image…"
// and "Imprimer…" chosen in the menu bar with the real pointer or by their
// real shortcuts, and Ctrl-Shift-C, whose copy another X client reads back.
// The pictures are compared with kavoru-export's for the same drawing.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/testing.h>

#include "dialoghooks.h"
#include "filemessages/filemessages.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "realclick.h"
#include "realinput.h"
#include "ordinaryuser.h"
#include "runner.h"
#include "scenesetup.h"
#include "scratchfolder.h"
#include "xkeys.h"

namespace
{
namespace fs = std::filesystem;

// Green background; a red triangle, a blue one over part of it, and a thick
// outline; one corner past the canvas's 500 x 433, which grows the picture.
const char kDrawing[] = "2\n20 120 60 \n\n"
                        "rouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n"
                        "bleu\n-20 -80 130 -80 300 60 \n30 30 220 \n8 \n\n";

// How a command is given: its menu item clicked, or its shortcut pressed.
enum class Through
{
    Menu,
    Shortcut,
};

// A program run to its end, its standard output into `out`; its exit
// status, or -1. The event loop runs meanwhile: the program may be a client
// of this one (reading the clipboard).
int RunWhileLooping(const std::vector<std::string>& argv, const fs::path& out)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        alarm(30);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    WaitFor([&] { return ended = waitpid(child, &status, WNOHANG) == child; });
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A picture file's pixels.
struct Pixels
{
    wxImage image;
    Rgb At(int x, int y) const { return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}; }
};

Pixels LoadPng(const fs::path& path)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    Pixels pixels;
    EXPECT_TRUE(pixels.image.LoadFile(path.string(), wxBITMAP_TYPE_PNG)) << path;
    return pixels;
}

// Chooses a type in the chooser, then a path, as the user would, and
// accepts; the chooser's folder and name as it opened are kept.
class ExpectPicture : public wxExpectModalBase<wxFileDialog, ExpectPicture>
{
public:
    ExpectPicture(const std::string& path, int type, wxString* folder = nullptr, wxString* name = nullptr,
                  std::function<void()> meanwhile = {})
        : path(path), type(type), folder(folder), name(name), meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Exporter une image");
        EXPECT_EQ(dialog->GetWildcard(), "Image PNG (*.png)|*.png|Image SVG (*.svg)|*.svg|Document PDF (*.pdf)|*.pdf");
        EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE) && dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
        if (folder)
        {
            // The chooser takes its folder in asynchronously.
            WaitFor([&] { return !dialog->GetDirectory().empty(); });
            *folder = dialog->GetDirectory();
        }
        if (name)
            *name = dialog->GetFilename();
        if (type >= 0)
            dialog->SetFilterIndex(type);
        dialog->SetPath(path);
        EXPECT_TRUE(WaitFor([&] { return dialog->GetPath() == path; })) << dialog->GetPath() << " for " << path;
        if (meanwhile)
            meanwhile();
        return wxID_OK;
    }

    wxString path;
    int type;
    wxString* folder;
    wxString* name;
    std::function<void()> meanwhile;
};

class PictureOutTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        wxTheApp->SetTopWindow(frame);
        // The user 65534 must reach the scratch folder under root.
        fs::permissions(scratch.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        folder = scratch / "dessins";
        fs::create_directory(folder);
        drawing = folder / "dessin.tri";
        ASSERT_TRUE(WriteFile(drawing, kDrawing));
        frame->OpenDrawing(drawing.string());
        ASSERT_EQ(frame->GetNumTri(), 2);
    }

    // kavoru-export's picture of the drawing, in the format of `name`'s
    // extension.
    std::string Reference(const std::string& name)
    {
        const char* exporter = std::getenv("KAVORU_EXPORT");
        EXPECT_TRUE(exporter && *exporter) << "KAVORU_EXPORT names the export program";
        const fs::path picture = scratch / name;
        EXPECT_EQ(std::system(("'" + std::string(exporter) + "' '" + drawing.string() + "' '" + picture.string() +
                               "' 2>/dev/null").c_str()),
                  0);
        return ReadFile(picture);
    }

    // A field of pdfinfo's account of a PDF file, without its padding.
std::string PdfInfo(const fs::path& pdf, const fs::path& scratch, const std::string& field)
{
    const fs::path out = scratch / "pdfinfo.txt";
    EXPECT_EQ(RunWhileLooping({"pdfinfo", pdf.string()}, out), 0);
    const std::string info = ReadFile(out);
    const std::size_t at = info.find("\n" + field + ":");
    if (at == std::string::npos && info.rfind(field + ":", 0) != 0)
        return {};
    const std::size_t start = info.find_first_not_of(' ', info.find(':', at == std::string::npos ? 0 : at) + 1);
    return info.substr(start, info.find('\n', start) - start);
}

// Gives the command the way asked, with real input.
    void Give(Through way, int id, const Keystroke& shortcut)
    {
        frame->Raise();
        frame->GetCanvas()->SetFocus();
        ASSERT_TRUE(Settle());
        if (way == Through::Menu)
            ASSERT_TRUE(ChooseMenuItem(*frame, id)) << "the menu item was not chosen";
        else
            ASSERT_TRUE(PressKeys(*frame->GetCanvas(), {shortcut})) << "the shortcut was not pressed";
    }

    void Export(Through way) { Give(way, ID_EXPORT_IMAGE, {'E', wxMOD_CONTROL | wxMOD_SHIFT}); }

    // The folder's names but the drawing's.
    std::vector<std::string> OtherFiles(const fs::path& where) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
        {
            if (entry.path() != drawing)
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const ScratchFolder scratch{"kavoru-images"};
    fs::path folder;
    fs::path drawing;
};
} // namespace

// The menu item and the shortcut, each with a type chosen or an extension
// typed: the file is kavoru-export's, byte for byte.
TEST_F(PictureOutTest, ExportWritesKavoruExportsPicture)
{
    const struct
    {
        const char* what;
        Through way;
        int type;          // chosen in the chooser; -1 leaves it as it is
        const char* typed; // the name typed
        const char* written;
    } cases[] = {
        {"menu, PNG chosen", Through::Menu, 0, "image", "image.png"},
        {"shortcut, SVG chosen", Through::Shortcut, 1, "vecteur", "vecteur.svg"},
        {"menu, .svg typed with PNG chosen", Through::Menu, 0, "typee.svg", "typee.svg"},
        {"shortcut, .PNG typed with SVG chosen", Through::Shortcut, 1, "MAJ.PNG", "MAJ.PNG"},
        {"menu, another extension gets the type's", Through::Menu, 0, "dessin.tri", "dessin.tri.png"},
    };
    const std::string png = Reference("reference.png");
    const std::string svg = Reference("reference.svg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(svg.empty());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path typed = folder / c.typed;
        wxTEST_DIALOG(Export(c.way), ExpectPicture(typed.string(), c.type));
        const fs::path written = folder / c.written;
        const std::string expected = fs::path(c.written).extension() == ".svg" ? svg : png;
        EXPECT_TRUE(ReadFile(written) == expected) << written << " differs from kavoru-export's picture";
    }
    EXPECT_EQ(ReadFile(drawing), kDrawing);

    // A PDF too: one page of the picture's size, in points.
    const fs::path pdf = folder / "page.pdf";
    wxTEST_DIALOG(Export(Through::Shortcut), ExpectPicture(pdf.string(), 2));
    ASSERT_EQ(ReadFile(pdf).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(PdfInfo(pdf, scratch.Path(), "Pages"), "1");
    const Pixels reference = LoadPng(scratch / "reference.png");
    EXPECT_EQ(PdfInfo(pdf, scratch.Path(), "Page size"), std::to_string(reference.image.GetWidth()) + " x " +
                                                      std::to_string(reference.image.GetHeight()) + " pts");
}

// The chooser opens beside the drawing's file, named after it, the first
// time; then where the last picture went, with the type last chosen.
TEST_F(PictureOutTest, ChooserStartsBesideTheDrawingThenWhereTheLastPictureWent)
{
    // A half-entered triangle is abandoned first, as by every command
    // that opens a dialog.
    StartDrawing(*frame);
    frame->AddPoint(1, 1);
    frame->ValidatePoint();
    wxString shownFolder;
    wxString shownName;
    const fs::path elsewhere = scratch / "ailleurs";
    fs::create_directory(elsewhere);
    wxTEST_DIALOG(Export(Through::Menu),
                  ExpectPicture((elsewhere / "a.svg").string(), -1, &shownFolder, &shownName));
    EXPECT_EQ(shownFolder, folder.string());
    EXPECT_EQ(shownName, "dessin.png");
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    wxTEST_DIALOG(Export(Through::Shortcut),
                  InspectFile([&](wxFileDialog& dialog) {
                      WaitFor([&] { return dialog.GetDirectory() == elsewhere.string(); });
                      shownFolder = dialog.GetDirectory();
                      shownName = dialog.GetFilename();
                      EXPECT_EQ(dialog.GetFilterIndex(), 1);
                  }));
    EXPECT_EQ(shownFolder, elsewhere.string());
    EXPECT_EQ(shownName, "dessin.svg");
}

// A name typed without extension whose picture exists: the user is asked,
// and "Annuler" leaves the file alone.
TEST_F(PictureOutTest, ReplacingAPictureTheChooserDidNotAskAboutIsAsked)
{
    const fs::path existing = folder / "vieux.png";
    ASSERT_TRUE(WriteFile(existing, "ancien"));
    wxTEST_DIALOG(Export(Through::Menu), ExpectPicture((folder / "vieux").string(), 0),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("the question about vieux.png"));
    EXPECT_EQ(ReadFile(existing), "ancien");
    wxTEST_DIALOG(Export(Through::Menu), ExpectPicture((folder / "vieux").string(), 0),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("the question about vieux.png"));
    EXPECT_EQ(ReadFile(existing), Reference("reference.png"));
}

// Refused exports say why in French, in an "Erreur" box, and leave nothing
// behind: over the drawing itself (a link to it, another name of it), into
// a folder the user may not write, onto a full file system.
TEST_F(PictureOutTest, RefusedExportsSayWhyAndLeaveNothing)
{
    using safefile::Problem;
    const fs::path link = folder / "lien.png";
    fs::create_symlink(drawing, link);
    const fs::path otherName = folder / "autre-nom.png";
    fs::create_hard_link(drawing, otherName);
    const fs::path closed = scratch / "ferme";
    fs::create_directory(closed);
    // Nobody may write it: not the user 65534, nor an ordinary runner.
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    std::optional<AsOrdinaryUser> user;
    const struct
    {
        const char* what;
        fs::path path;
        Problem problem;
        std::function<void()> meanwhile;
    } cases[] = {
        {"a link to the drawing", link, Problem::SameAsSource, {}},
        {"another name of the drawing", otherName, Problem::SameAsSource, {}},
        {"a folder the user may not write", closed / "image.png", Problem::NoRightInFolder,
         [&] { user.emplace(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString text = wxString::FromUTF8(filemessages::SaveRefusal(c.path.string(), c.problem));
        wxTEST_DIALOG(Export(Through::Shortcut), ExpectPicture(c.path.string(), 0, nullptr, nullptr, c.meanwhile),
                      ExpectFileError(text));
        user.reset();
        EXPECT_EQ(ReadFile(drawing), kDrawing);
    }
    EXPECT_EQ(OtherFiles(folder), (std::vector<std::string>{"autre-nom.png", "lien.png"}));
    EXPECT_TRUE(fs::is_empty(closed));
}

// Once saved under another name, that file is the drawing: the chooser
// names the picture after it, and a link to it is refused.
TEST_F(PictureOutTest, AfterASaveTheSavedFileIsTheDrawing)
{
    const fs::path saved = scratch / "copie.tri";
    wxTEST_DIALOG(SendCommand(*frame, ID_SAVE), ExpectFile(saved.string()));
    ASSERT_EQ(ReadFile(saved), kDrawing);
    wxString shownFolder;
    wxString shownName;
    wxTEST_DIALOG(Export(Through::Shortcut), InspectFile([&](wxFileDialog& dialog) {
                      WaitFor([&] { return dialog.GetDirectory() == scratch.Path().string(); });
                      shownFolder = dialog.GetDirectory();
                      shownName = dialog.GetFilename();
                  }));
    EXPECT_EQ(shownFolder, scratch.Path().string());
    EXPECT_EQ(shownName, "copie.png");
    const fs::path link = folder / "copie.png";
    fs::create_symlink(saved, link);
    wxTEST_DIALOG(Export(Through::Menu), ExpectPicture(link.string(), 0),
                  ExpectFileError(wxString::FromUTF8(
                      filemessages::SaveRefusal(link.string(), safefile::Problem::SameAsSource))));
    EXPECT_EQ(ReadFile(saved), kDrawing);
}

TEST_F(PictureOutTest, AnExportOntoAFullFileSystemIsRefused)
{
    SKIP_UNLESS_ROOT("a full file system is a small tmpfs, which only root may mount");
    const fs::path small = scratch / "petit";
    fs::create_directory(small);
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k,mode=0777"), 0) << std::strerror(errno);
    struct Unmount
    {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    // Filled to its last byte.
    {
        const int fd = open((small / "plein").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(512, 'x');
        while (write(fd, block.data(), block.size()) > 0)
        {
        }
        while (write(fd, "x", 1) > 0)
        {
        }
        close(fd);
    }
    const fs::path target = small / "image.png";
    const wxString text = wxString::FromUTF8(filemessages::SaveRefusal(target.string(), safefile::Problem::DiskFull));
    wxTEST_DIALOG(Export(Through::Menu), ExpectPicture(target.string(), 0), ExpectFileError(text));
    EXPECT_EQ(OtherFiles(small), std::vector<std::string>{"plein"});
}

// Ctrl-Shift-C offers the export's PNG and SVG bytes, which another X client
// reads; Ctrl-C is still "Couleur".
TEST_F(PictureOutTest, CopyOffersTheExportsPngAndSvg)
{
    {
        // No dialog: Ctrl-C's "Couleur" would be one.
        ModalDriver noDialog;
        ASSERT_TRUE(PressKeys(*frame->GetCanvas(), {{'C', wxMOD_CONTROL | wxMOD_SHIFT}}));
        EXPECT_TRUE(noDialog.AllDone());
    }
    const fs::path out = scratch / "presse-papiers";
    ASSERT_EQ(RunWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}, out), 0);
    const std::string targets = ReadFile(out);
    EXPECT_NE(targets.find("image/png\n"), std::string::npos) << targets;
    EXPECT_NE(targets.find("image/svg+xml\n"), std::string::npos) << targets;
    ASSERT_EQ(RunWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "image/png"}, out), 0);
    EXPECT_TRUE(ReadFile(out) == Reference("reference.png")) << "the copied PNG differs from the export's";
    ASSERT_EQ(RunWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "image/svg+xml"}, out), 0);
    EXPECT_TRUE(ReadFile(out) == Reference("reference.svg")) << "the copied SVG differs from the export's";

    wxTEST_DIALOG(ASSERT_TRUE(PressKeys(*frame->GetCanvas(), {{'C', wxMOD_CONTROL}})),
                  wxExpectModal<CouleurDialog>());
}

// --- Printing through GTK's own print dialog --------------------------------

namespace
{
// The path of the row of `view` that shows `text`, or null.
GtkTreePath* RowShowing(GtkTreeView* view, const std::string& text)
{
    GtkTreeModel* const model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter))
    {
        for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column)
        {
            if (gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING)
                continue;
            gchar* shown = nullptr;
            gtk_tree_model_get(model, &iter, column, &shown, -1);
            const bool found = shown && text == shown;
            g_free(shown);
            if (found)
                return gtk_tree_model_get_path(model, &iter);
        }
    }
    return nullptr;
}

GtkWidget* PrintDialogOnScreen()
{
    GtkWidget* found = nullptr;
    GList* const windows = gtk_window_list_toplevels();
    for (GList* window = windows; window && !found; window = window->next)
    {
        auto* const widget = static_cast<GtkWidget*>(window->data);
        if (G_TYPE_CHECK_INSTANCE_TYPE(widget, g_type_from_name("GtkPrintUnixDialog")) &&
            gtk_widget_get_mapped(widget))
            found = widget;
    }
    g_list_free(windows);
    return found;
}

// Clicks, with the real pointer, the printer list's row that shows `text`.
bool ClickRow(GtkTreeView* view, GtkTreePath* row)
{
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(view, row, gtk_tree_view_get_column(view, 1), &cell);
    int x = 0;
    int y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
    return ClickWidgetAt(GTK_WIDGET(view), x, y);
}
} // namespace

namespace
{
const char kPrintToFile[] = "Imprimer dans un fichier";

// Answers GTK's print dialog from inside its own loop, as a person would:
// a click on "Imprimer dans un fichier" in the printer list, then on
// "Imprimer" once it may be pressed. A dialog that never gets there is
// cancelled, and the run fails.
class PrintToFile
{
public:
    PrintToFile() { Next(); }

    bool Done() const { return done; }
    const std::string& Failure() const { return failure; }

private:
    void Next() { later.Run(100, [this] { Step(); }); }

    void Fail(GtkWidget* dialog, const std::string& why)
    {
        failure = why;
        if (dialog)
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }

    void Step()
    {
        GtkWidget* const dialog = PrintDialogOnScreen();
        if (++ticks > 300)
            return Fail(dialog, "the print dialog never let the drawing print to a file");
        if (!dialog)
            return Next();
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Imprimer");
        auto* const list = reinterpret_cast<GtkTreeView*>(FindWidget(dialog, "GtkTreeView"));
        GtkTreePath* const row = list ? RowShowing(list, kPrintToFile) : nullptr;
        if (!row)
            return Next();
        GtkTreePath* selected = nullptr;
        gtk_tree_view_get_cursor(list, &selected, nullptr);
        const bool chosen = selected && gtk_tree_path_compare(selected, row) == 0;
        if (selected)
            gtk_tree_path_free(selected);
        if (!chosen)
        {
            const bool clicked = ClickRow(list, row);
            gtk_tree_path_free(row);
            if (!clicked)
                return Fail(dialog, "the printer's row could not be clicked");
            return Next();
        }
        gtk_tree_path_free(row);
        GtkWidget* const print = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        if (!print || !gtk_widget_is_sensitive(print))
            return Next();
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(print)), "_Imprimer");
        done = ClickWidgetAt(print, gtk_widget_get_allocated_width(print) / 2,
                             gtk_widget_get_allocated_height(print) / 2, false);
        if (!done)
            Fail(dialog, "the Imprimer button could not be clicked");
    }

    Later later;
    int ticks = 0;
    bool done = false;
    std::string failure;
};
} // namespace

// "Imprimer…" by menu and by Ctrl-P: GTK's print dialog, in French, prints
// to a PDF file whose one page shows the picture, fitted to the printable
// area with its proportions kept, centred.
TEST_F(PictureOutTest, PrintToAFileShowsThePictureFittedAndCentred)
{
    const std::string referencePng = Reference("reference.png");
    const Pixels reference = LoadPng(scratch / "reference.png");
    const int width = reference.image.GetWidth();
    const int height = reference.image.GetHeight();
    // The paper and its printable area, as GTK gives them by default, in
    // points: one pixel a point at 72 dots per inch.
    GtkPaperSize* const paper = gtk_paper_size_new(nullptr);
    const double paperW = gtk_paper_size_get_width(paper, GTK_UNIT_POINTS);
    const double paperH = gtk_paper_size_get_height(paper, GTK_UNIT_POINTS);
    const double left = gtk_paper_size_get_default_left_margin(paper, GTK_UNIT_POINTS);
    const double right = gtk_paper_size_get_default_right_margin(paper, GTK_UNIT_POINTS);
    const double top = gtk_paper_size_get_default_top_margin(paper, GTK_UNIT_POINTS);
    const double bottom = gtk_paper_size_get_default_bottom_margin(paper, GTK_UNIT_POINTS);
    gtk_paper_size_free(paper);
    const double areaW = paperW - left - right;
    const double areaH = paperH - top - bottom;
    const double scale = std::min(areaW / width, areaH / height);
    const double x0 = left + (areaW - width * scale) / 2;
    const double y0 = top + (areaH - height * scale) / 2;

    for (Through way : {Through::Menu, Through::Shortcut})
    {
        SCOPED_TRACE(way == Through::Menu ? "menu" : "shortcut");
        // The file printer proposes the drawing's name beside it.
        const fs::path pdf = folder / "dessin.pdf";
        fs::remove(pdf);
        PrintToFile answer;
        Give(way, ID_PRINT, {'P', wxMOD_CONTROL});
        ASSERT_TRUE(WaitFor([&] { return answer.Done() || !answer.Failure().empty(); }));
        ASSERT_TRUE(answer.Done()) << answer.Failure();
        ASSERT_TRUE(WaitFor([&] { return fs::exists(pdf) && ReadFile(pdf).find("%%EOF") != std::string::npos; }))
            << "no PDF at " << pdf;

        EXPECT_EQ(PdfInfo(pdf, scratch.Path(), "Pages"), "1");
        // The page at 2 pixels a point.
        const fs::path page = scratch / "page";
        ASSERT_EQ(RunWhileLooping({"pdftoppm", "-r", "144", "-png", "-singlefile", pdf.string(), page.string()},
                                  scratch / "pdftoppm.txt"),
                  0);
        const Pixels shown = LoadPng(scratch / "page.png");
        ASSERT_NEAR(shown.image.GetWidth(), 2 * paperW, 2);
        ASSERT_NEAR(shown.image.GetHeight(), 2 * paperH, 2);
        // Where the picture lies: every pixel that is not the paper's white.
        int minX = shown.image.GetWidth(), minY = shown.image.GetHeight(), maxX = -1, maxY = -1;
        for (int y = 0; y < shown.image.GetHeight(); ++y)
        {
            for (int x = 0; x < shown.image.GetWidth(); ++x)
            {
                if (shown.At(x, y) != Rgb{255, 255, 255})
                {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        EXPECT_NEAR(minX, 2 * x0, 2);
        EXPECT_NEAR(maxX + 1, 2 * (x0 + width * scale), 2);
        EXPECT_NEAR(minY, 2 * y0, 2);
        EXPECT_NEAR(maxY + 1, 2 * (y0 + height * scale), 2);
        // What it shows: the export's colours wherever the export is of one
        // colour around a pixel.
        int compared = 0;
        for (int y = 4; y < height - 4; y += 9)
        {
            for (int x = 4; x < width - 4; x += 9)
            {
                const Rgb colour = reference.At(x, y);
                bool uniform = true;
                for (int dy = -4; dy <= 4 && uniform; ++dy)
                    for (int dx = -4; dx <= 4 && uniform; ++dx)
                        uniform = reference.At(x + dx, y + dy) == colour;
                if (!uniform)
                    continue;
                const int px = static_cast<int>(2 * (x0 + (x + 0.5) * scale));
                const int py = static_cast<int>(2 * (y0 + (y + 0.5) * scale));
                EXPECT_TRUE(ColourNear(shown.At(px, py), colour, 6)) << "at (" << x << ", " << y << ")";
                ++compared;
            }
        }
        EXPECT_GT(compared, 500);
    }
    EXPECT_FALSE(referencePng.empty());
}
