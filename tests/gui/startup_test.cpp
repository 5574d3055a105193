// Start-up: the main window, its menus and toolbar as the program shows
// them, and the shell's own commands.

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
#include <cstdlib>
#include <string>

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "scratchfolder.h"
#include "toolkitlog.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

using StartupTest = MainFrameTest;

TEST_F(StartupTest, WindowTitlePositionAndSize)
{
    EXPECT_EQ(frame->GetTitle(), "Kavoru");
    EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
    EXPECT_EQ(frame->GetSize(), wxSize(500, 500));
    EXPECT_EQ(frame->GetCanvas()->GetId(), ID_CANVAS);
    EXPECT_EQ(frame->GetCanvas()->GetName(), "GLCanva");
    EXPECT_EQ(frame->GetCanvas()->GetClientSize(), frame->GetClientSize())
        << "the canvas fills the client area";
}

namespace
{
struct MenuEntry
{
    int menu;
    const char* label; // nullptr for a separator
    int id;
    wxItemKind kind;
    bool enabled;
    bool checked;
};

const MenuEntry kMenuEntries[] = {
    {0, "Nouveau\tCtrl-N", ID_NEW, wxITEM_NORMAL, true, false},
    {0, nullptr, 0, wxITEM_SEPARATOR, true, false},
    {0, "Ouvrir\tCtrl-O", ID_OPEN, wxITEM_NORMAL, true, false},
    {0, "Enregistrer\tCtrl-S", ID_SAVE, wxITEM_NORMAL, true, false},
    {0, "Exporter une image\u2026\tCtrl-Shift-E", ID_EXPORT_IMAGE, wxITEM_NORMAL, true, false},
    {0, "Imprimer\u2026\tCtrl-P", ID_PRINT, wxITEM_NORMAL, true, false},
    {0, nullptr, 0, wxITEM_SEPARATOR, true, false},
    {0, "Quitter\tCtrl-W", ID_EXIT, wxITEM_NORMAL, true, false},
    {1, "Barre d'outils\tCtrl-B", ID_TOOLBAR, wxITEM_CHECK, true, true},
    {1, "Ajuster au dessin\tCtrl-0", ID_ZOOM_FIT, wxITEM_NORMAL, true, false},
    {1, "Taille r\u00e9elle\tCtrl-1", ID_ZOOM_ACTUAL, wxITEM_NORMAL, true, false},
    {1, "Zoom avant\tCtrl-+", ID_ZOOM_IN, wxITEM_NORMAL, true, false},
    {1, "Zoom arri\u00e8re\tCtrl--", ID_ZOOM_OUT, wxITEM_NORMAL, true, false},
    {2, "Couleur du fond\tCtrl-F", ID_BGCOLOR, wxITEM_NORMAL, true, false},
    {2, "Epaisseur du trait\tCtrl-E", ID_TRAIT, wxITEM_NORMAL, true, false},
    {2, "Couleur\tCtrl-C", ID_COLOR, wxITEM_NORMAL, true, false},
    {2, "Gestion des triangles\tCtrl-G", ID_MANAGE, wxITEM_NORMAL, false, false},
    {3, "Version\tCtrl-V", ID_VERSION, wxITEM_NORMAL, true, false},
    {3, "Ouvrir l'aide\tCtrl-H", ID_HELP, wxITEM_NORMAL, true, false},
};
} // namespace

TEST_F(StartupTest, MenuBarHoldsTheFourMenus)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"Fichier", "Affichage", "Options", "Aide"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    size_t position[4] = {};
    for (const MenuEntry& e : kMenuEntries)
    {
        const wxMenu* menu = bar->GetMenu(e.menu);
        ASSERT_LT(position[e.menu], menu->GetMenuItemCount());
        const wxMenuItem* item = menu->FindItemByPosition(position[e.menu]++);
        const wxString where = wxString::Format("menu %d item %zu", e.menu, position[e.menu] - 1);
        EXPECT_EQ(item->GetKind(), e.kind) << where;
        if (!e.label)
            continue;
        EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(e.label)) << where;
        EXPECT_EQ(item->GetId(), e.id) << where;
        EXPECT_EQ(item->GetHelp(), "") << where;
        EXPECT_EQ(item->IsEnabled(), e.enabled) << where;
        if (item->IsCheckable())
        {
            EXPECT_EQ(item->IsChecked(), e.checked) << where;
        }
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(position[i], bar->GetMenu(i)->GetMenuItemCount()) << "menu " << i;
}

TEST_F(StartupTest, ToolbarHoldsTheFourToolsAndASeparator)
{
    wxToolBar* toolbar = frame->GetMyToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(frame->GetToolBar(), toolbar);
    EXPECT_EQ(toolbar->GetId(), ID_TOOLBAR_WINDOW);
    EXPECT_EQ(toolbar->GetName(), "toolbar");
    EXPECT_TRUE(toolbar->IsShown());
    EXPECT_TRUE(toolbar->HasFlag(wxTB_HORIZONTAL));
    EXPECT_FALSE(toolbar->HasFlag(wxTB_FLAT));
    EXPECT_FALSE(toolbar->HasFlag(wxTB_TEXT));
    EXPECT_EQ(toolbar->GetToolBitmapSize(), wxSize(24, 24));

    const struct
    {
        int id;
        const char* label;
        const char* shortHelp;
        wxItemKind kind;
    } tools[] = {
        {ID_NEW, "Nouveau", "Nouveau dessin", wxITEM_NORMAL},
        {ID_OPEN, "Ouvrir", "Ouvrir un dessin", wxITEM_NORMAL},
        {ID_SAVE, "Enregistrer", "Sauver le dessin", wxITEM_NORMAL},
        {wxID_SEPARATOR, "", "", wxITEM_SEPARATOR},
        {ID_DRAW, "Dessiner", "", wxITEM_CHECK},
    };
    ASSERT_EQ(toolbar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i)
    {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (tools[i].kind == wxITEM_SEPARATOR)
        {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id) << i;
        EXPECT_EQ(tool->GetLabel(), tools[i].label) << i;
        EXPECT_EQ(tool->GetShortHelp(), tools[i].shortHelp) << i;
        EXPECT_EQ(tool->GetLongHelp(), "") << i;
        EXPECT_EQ(tool->GetKind(), tools[i].kind) << i;
        EXPECT_TRUE(tool->IsEnabled()) << i;
        EXPECT_FALSE(tool->IsToggled()) << i;
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << i;
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(24, 24)) << i;
    }
}

namespace
{
// Keeps every message logged while it is the active target.
class RecordingLog : public wxLog
{
public:
    RecordingLog() : previous(wxLog::SetActiveTarget(this)) {}
    ~RecordingLog() override { wxLog::SetActiveTarget(previous); }
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        messages.push_back(message.utf8_string());
    }

private:
    wxLog* previous;
};

// A working directory holding the help book and the toolbar images but
// `missing`, made current for as long as it lives.
class ScratchRunDir
{
public:
    explicit ScratchRunDir(const std::vector<std::string>& missing)
        : from(std::filesystem::current_path())
    {
        const std::filesystem::path& path = scratch.Path();
        for (const auto& entry : std::filesystem::directory_iterator(from))
        {
            const std::string name = entry.path().filename().string();
            const bool wanted = name.rfind("HELP.", 0) == 0 || name == "aide" ||
                                entry.path().extension() == ".bmp";
            if (wanted && std::find(missing.begin(), missing.end(), name) == missing.end())
                std::filesystem::copy(entry.path(), path / name, std::filesystem::copy_options::recursive);
        }
        std::filesystem::current_path(path);
    }
    ~ScratchRunDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(from, ignored);
    }

private:
    const ScratchFolder scratch{"kavoru-images"}; // gone after the way back
    std::filesystem::path from;
};

const struct
{
    int id;
    const char* file;
    const char* themeIcon;
} kTools[] = {
    {ID_NEW, "new.bmp", wxART_NEW},
    {ID_OPEN, "open.bmp", wxART_FILE_OPEN},
    {ID_SAVE, "save.bmp", wxART_FILE_SAVE},
    {ID_DRAW, "draw.bmp", wxART_EDIT},
};

bool SameImage(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + 3 * x.GetWidth() * x.GetHeight(), y.GetData());
}
} // namespace

// A missing toolbar image brings up no error box; its tool shows the desktop
// theme's icon for the same command instead, at the toolbar's size, and
// takes as much room as with its own image.
TEST(StartupMissingImages, ToolsFallBackToTheThemeIconsWithoutAnErrorBox)
{
    CMainFrame* complete = StartMainFrame();
    const wxSize completeSize = complete->GetMyToolbar()->GetBestSize();
    DestroyAndWait(complete);

    const std::vector<std::string> cases[] = {
        {"draw.bmp"},
        {"new.bmp", "open.bmp", "save.bmp", "draw.bmp"},
    };
    for (const std::vector<std::string>& missing : cases)
    {
        SCOPED_TRACE(missing.front() + (missing.size() > 1 ? " and the others" : ""));
        RecordingLog log;
        CMainFrame* frame = nullptr;
        {
            ScratchRunDir scratch(missing);
            frame = StartMainFrame();
        }
        EXPECT_EQ(log.messages, std::vector<std::string>{}) << "nothing logged, so no box";

        wxToolBar& toolbar = *frame->GetMyToolbar();
        EXPECT_EQ(toolbar.GetToolBitmapSize(), wxSize(24, 24));
        for (const auto& tool : kTools)
        {
            const wxBitmap bitmap = toolbar.FindById(tool.id)->GetNormalBitmap();
            EXPECT_TRUE(bitmap.IsOk()) << tool.file;
            EXPECT_EQ(bitmap.GetSize(), wxSize(24, 24)) << tool.file;
            const bool gone = std::find(missing.begin(), missing.end(), tool.file) != missing.end();
            const wxBitmap themed = wxArtProvider::GetBitmap(tool.themeIcon, wxART_TOOLBAR, wxSize(24, 24));
            EXPECT_EQ(SameImage(bitmap, themed), gone)
                << tool.file << (gone ? " shows the theme's icon" : " shows its own image");
        }
        EXPECT_EQ(toolbar.GetBestSize(), completeSize) << "every tool takes its usual room";
        DestroyAndWait(frame);
    }
}

TEST_F(StartupTest, ToolbarCommandHidesAndShowsTheToolbarAndStopsDrawing)
{
    wxToolBar* toolbar = frame->GetMyToolbar();
    const int withToolbar = frame->GetCanvas()->GetClientSize().y;
    StartDrawing(*frame);
    frame->AddPoint(0, 0);
    frame->ValidatePoint();

    SendCommand(*frame, ID_TOOLBAR);
    EXPECT_FALSE(toolbar->IsShown());
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    EXPECT_FALSE(toolbar->GetToolState(ID_DRAW));
    EXPECT_TRUE(WaitFor([&] { return frame->GetCanvas()->GetClientSize().y > withToolbar; }))
        << "the canvas takes the toolbar's space at once";
    EXPECT_EQ(frame->GetCanvas()->GetClientSize(), frame->GetClientSize());

    SendCommand(*frame, ID_TOOLBAR);
    EXPECT_TRUE(toolbar->IsShown());
    EXPECT_TRUE(WaitFor([&] { return frame->GetCanvas()->GetClientSize().y == withToolbar; }));
}

// Ctrl-B typed for real: the toolkit flips the check mark with the toolbar.
TEST_F(StartupTest, ToolbarAcceleratorKeepsTheCheckMarkInStep)
{
    wxUIActionSimulator simulator;
    const wxPoint centre = frame->GetCanvas()->GetScreenRect().GetPosition() + wxPoint(100, 100);
    simulator.MouseMove(centre);
    frame->Raise();
    frame->SetFocus();
    ASSERT_TRUE(Settle()) << "the toolkit never settled after the window took the focus";

    simulator.Char('b', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return !frame->GetMyToolbar()->IsShown(); })) << "Ctrl-B never hid the toolbar";
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_TOOLBAR));
    simulator.Char('b', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return frame->GetMyToolbar()->IsShown(); })) << "Ctrl-B never showed the toolbar";
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_TOOLBAR));
}

TEST_F(StartupTest, HelpCommandOpensTheContentsAndStopsDrawing)
{
    StartDrawing(*frame);
    frame->AddPoint(0, 0);
    frame->ValidatePoint();

    SendCommand(*frame, ID_HELP);
    EXPECT_EQ(frame->GetCurPoint(), 0);
    EXPECT_FALSE(frame->IsDrawing());
    wxHtmlHelpController* help = frame->GetHelp();
    ASSERT_NE(help->GetFrame(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return help->GetFrame()->IsShown(); }));
    CloseHelp(*frame);
}

// The help window opens wide enough for the three tabs of its navigation
// panel to show side by side (none behind GTK's scroll arrows), and opening
// it makes the toolkit complain of nothing.
TEST_F(StartupTest, HelpWindowShowsItsThreeTabsWithNoToolkitComplaint)
{
    std::vector<std::string> complaints;
    {
        const ToolkitLogWatch watch;
        SendCommand(*frame, ID_HELP);
        ASSERT_NE(frame->GetHelp()->GetFrame(), nullptr);
        wxHtmlHelpFrame* help = frame->GetHelp()->GetFrame();
        ASSERT_TRUE(WaitFor([&] { return help->IsShownOnScreen(); })) << "the help window never came";
        // The toolkit complains as it lays out and draws: a repaint asked for
        // now comes after the window's whole first frame.
        wxWindow& page = *help->GetHelpWindow()->GetHtmlWindow();
        const PaintWatch paints(page);
        page.Refresh();
        ASSERT_TRUE(WaitFor([&] { return paints.Count() > 0; })) << "the help page was never painted";
        ASSERT_TRUE(Settle()) << "the toolkit never settled after the help window came";
        complaints = watch.Messages();
    }
    wxHtmlHelpFrame* help = frame->GetHelp()->GetFrame();
    EXPECT_EQ(complaints, std::vector<std::string>{});

    auto* notebook = wxDynamicCast(help->FindWindow(wxID_HTML_NOTEBOOK), wxNotebook);
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    GtkNotebook* tabs = GTK_NOTEBOOK(notebook->GetHandle());
    for (int i = 0; i < gtk_notebook_get_n_pages(tabs); ++i)
    {
        GtkWidget* label = gtk_notebook_get_tab_label(tabs, gtk_notebook_get_nth_page(tabs, i));
        EXPECT_TRUE(gtk_widget_get_child_visible(label) && gtk_widget_get_mapped(label))
            << "the tab \"" << notebook->GetPageText(i) << "\" is hidden";
    }
    EXPECT_LE(help->GetSize().x, wxGetDisplaySize().x);
    CloseHelp(*frame);
}

TEST(StartupQuit, QuitClosesTheWindowAtOnce)
{
    CMainFrame* frame = StartMainFrame();
    frame->AddPoint(0, 0);
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame)
            destroyed = true;
        e.Skip();
    });
    SendCommand(*frame, ID_EXIT);
    EXPECT_TRUE(WaitFor([&] { return destroyed; }));
}

// --- The dialogs and context menus, built once the first frame is shown ---

TEST(StartupDeferredBuild, DialogsAndMenusComeRightAfterTheFirstFrame)
{
    CMainFrame* frame = BuildMainFrame(DialogBuild::AfterFirstFrame);
    EXPECT_EQ(CountBuilt(*frame), 0) << "built before the window was shown";
    int builtAtFirstPaint = -1;
    frame->GetCanvas()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        event.Skip();
        if (builtAtFirstPaint < 0)
            builtAtFirstPaint = CountBuilt(*frame);
    });
    ShowMainFrame(frame);
    EXPECT_TRUE(WaitFor([&] { return CountBuilt(*frame) == 7; }))
        << CountBuilt(*frame) << " of the seven objects were built";
    EXPECT_EQ(builtAtFirstPaint, 0) << "the first frame waited for the build";
    DestroyAndWait(frame);
}

// A command that comes before the build makes what it needs at once; the
// build after the first frame then keeps those objects instead of making
// new ones (which would lose the first ones' state and leak them).
TEST(StartupDeferredBuild, ACommandBeforeTheBuildMakesWhatItNeedsOnce)
{
    CMainFrame* frame = BuildMainFrame(DialogBuild::AfterFirstFrame);
    wxTEST_DIALOG(SendCommand(*frame, ID_TRAIT), wxExpectModal<EpaisseurDialog>(7));
    EXPECT_EQ(frame->GetCurTrait(), 7);
    const std::vector<const void*> before = DeferredObjects(*frame);
    EXPECT_EQ(CountBuilt(*frame), 7);

    // Returns once the canvas's first paint is done and the build after it
    // has run.
    ShowMainFrame(frame);
    EXPECT_EQ(DeferredObjects(*frame), before);
    DestroyAndWait(frame);
}

// --- What building the window loads and makes -------------------------------

namespace
{
// Every GLX context that this process destroys, counted on its way to the
// real glXDestroyContext: the toolkit's calls reach this one first.
int destroyed_contexts = 0;
} // namespace

// Its arguments pass through untouched: Xlib's headers would bring macros
// that clash with the test framework's names.
extern "C" void glXDestroyContext(void* display, void* context)
{
    using Destroy = void (*)(void*, void*);
    static const auto next = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "glXDestroyContext"));
    ++destroyed_contexts;
    next(display, context);
}

namespace
{
bool Mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        if (line.find(library) != std::string::npos)
            return true;
    }
    return false;
}
} // namespace

// The canvas makes its one OpenGL context and none on the way: a software
// renderer takes about as long to make a context as the window takes to show.
// The context goes with the window.
TEST(StartupBuild, TheCanvasMakesOneOpenGLContextAndNoThrowAwayOne)
{
    const int before = destroyed_contexts;
    CMainFrame* frame = StartMainFrame(DialogBuild::OnFirstUse);
    EXPECT_EQ(destroyed_contexts, before) << "a context was made and dropped with the window";
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), wxColour(50, 50, 200)))
        << "the context draws on the canvas";
    DestroyAndWait(frame);
    EXPECT_EQ(destroyed_contexts, before + 1) << "the canvas's context outlived its window";
}

// The toolbar images are decoded by the toolkit's own reader: GdkPixbuf
// would load the desktop's MIME database and a loader module first.
TEST(StartupBuild, TheToolbarImagesNeedNoGdkPixbufLoader)
{
    CMainFrame* frame = StartMainFrame(DialogBuild::OnFirstUse);
    EXPECT_TRUE(frame->GetMyToolbar()->FindById(ID_NEW)->GetNormalBitmap().IsOk());
    EXPECT_FALSE(Mapped("libpixbufloader-bmp.so"));
    DestroyAndWait(frame);
}

// --- What the first frame waits for, and what it does not -------------------

namespace
{
// Calls `look` at the canvas's first paint, before the frame is drawn.
void AtFirstPaint(CMainFrame& frame, std::function<void()> look)
{
    auto done = std::make_shared<bool>(false);
    frame.GetCanvas()->Bind(wxEVT_PAINT, [done, look](wxPaintEvent& event) {
        event.Skip();
        if (!*done)
            look();
        *done = true;
    });
}
} // namespace

// The help book and wxWidgets' French catalog are read just after the first
// frame; GTK's texts are French from the start, but not the names and
// descriptions of its widget properties, which no user sees.
TEST(StartupDeferredBuild, TheHelpBookAndTheToolkitsCatalogComeRightAfterTheFirstFrame)
{
    // As when the program starts: the catalog is not read yet.
    wxTranslations::Set(nullptr);
    CMainFrame* frame = BuildMainFrame(DialogBuild::AfterFirstFrame);
    bool bookAtFirstPaint = true;
    bool catalogAtFirstPaint = true;
    AtFirstPaint(*frame, [&] {
        bookAtFirstPaint = frame->IsHelpBookLoaded();
        catalogAtFirstPaint = wxTranslations::Get() != nullptr;
    });
    ShowMainFrame(frame);
    EXPECT_TRUE(WaitFor([&] { return frame->IsHelpBookLoaded() && wxTranslations::Get(); }));
    EXPECT_FALSE(bookAtFirstPaint) << "the first frame waited for the help book";
    EXPECT_FALSE(catalogAtFirstPaint) << "the first frame waited for the toolkit's catalog";
    EXPECT_EQ(wxGetTranslation("Cancel"), "Annuler");
    EXPECT_STREQ(g_dgettext("gtk30", "_Cancel"), "A_nnuler");
    EXPECT_STREQ(g_dgettext("gtk30-properties", "Widget name"), "Widget name");
    DestroyAndWait(frame);
}

// Ctrl-H before the work left for after the first frame has run: the help
// opens at once on the book's contents.
TEST(StartupDeferredBuild, HelpRightAfterStartUpOpensTheBookAtOnce)
{
    CMainFrame* frame = BuildMainFrame(DialogBuild::AfterFirstFrame);
    frame->Show(true);
    SendCommand(*frame, ID_HELP);
    wxHtmlHelpFrame* help = frame->GetHelp()->GetFrame();
    ASSERT_NE(help, nullptr) << "the help window did not open";
    EXPECT_TRUE(WaitFor([&] { return help->IsShownOnScreen() && CountBuilt(*frame) == 7; }));
    EXPECT_TRUE(help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().EndsWith("aide/index.html"))
        << help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    CloseHelp(*frame);
    DestroyAndWait(frame);
}

// A drawing named on the command line is read before the window shows, so
// that the first frame shows it.
TEST(StartupDrawing, ADrawingNamedAtStartIsInTheFirstFrame)
{
    const ScratchFolder folder;
    const std::filesystem::path path = folder / "dessin.tri";
    // A green background and a red triangle over the centre.
    WriteFile(path, "1\n20 120 60 \n\nrouge\n-100 -80 100 -80 0 120 \n220 30 30 \n3 \n\n");
    StartOptions options;
    options.drawing = path.string();
    options.show = false;
    wxString error;
    CMainFrame* frame = StartKavoru(options, error);
    ASSERT_NE(frame, nullptr) << error;
    EXPECT_EQ(frame->GetNumTri(), 1) << "not read before the window shows";
    int trianglesAtFirstPaint = -1;
    AtFirstPaint(*frame, [&] { trianglesAtFirstPaint = frame->GetNumTri(); });
    ShowMainFrame(frame);
    EXPECT_EQ(trianglesAtFirstPaint, 1);
    const wxSize size = frame->GetCanvas()->GetClientSize();
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, size.x / 2, size.y / 2), wxColour(220, 30, 30)));
    EXPECT_TRUE(ColourNear(CanvasPixel(*frame, 5, 5), wxColour(20, 120, 60)));
    DestroyAndWait(frame);
}

// A backup that a save of the drawing cut short left behind is named once
// the window shows, as when the drawing is opened later.
TEST(StartupDrawing, ABackupLeftBehindIsNamedOnceTheWindowShows)
{
    const ScratchFolder folder;
    const std::string path = (folder / "dessin.tri").string();
    const std::string backup = path + "~";
    WriteFile(path, "0\n20 120 60 \n\n");
    WriteFile(backup, "0\n20 120 60 \n\n");
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const std::string mark = std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino);
    if (setxattr(backup.c_str(), "user.kavoru.sauvegarde", mark.data(), mark.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    StartOptions options;
    options.drawing = path;
    options.show = false;
    wxString error;
    CMainFrame* frame = StartKavoru(options, error);
    ASSERT_NE(frame, nullptr) << error;
    const wxString notice = wxString::FromUTF8(
        "Le fichier " + path + " a une sauvegarde qu'un enregistrement interrompu a laissée\u00a0: " + backup +
        ". Si le fichier est complet, effacez-la\u00a0; sinon, copiez-la sur le fichier pour retrouver son ancien "
        "contenu, puis effacez-la.");
    wxTEST_DIALOG(ShowMainFrame(frame),
                  ExpectFileError(notice, wxString::FromUTF8("Sauvegarde laissée"), wxICON_INFORMATION));
    DestroyAndWait(frame);
}
