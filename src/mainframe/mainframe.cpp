#include "mainframe/mainframe.h"

#include <iterator>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sysopt.h>
#include <wx/toolbar.h>

#include "platform/accessible.h"
#include "platform/datafolder.h"
#include "platform/french.h"
#include "mainframe/filedrop.h"
#include "mainframe/helpcontroller.h"
#include "mainframe/ids.h"
#include "mainframe/keptdrawing.h"
#include "openglcanvas/openglcanvas.h"
#include "pictureout/pictureout.h"

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_MENU(ID_NEW, CMainFrame::OnNew)
    EVT_MENU(ID_OPEN, CMainFrame::OnOpen)
    EVT_MENU(ID_SAVE, CMainFrame::OnSave)
    EVT_MENU(ID_EXIT, CMainFrame::OnExit)
    EVT_MENU(ID_TOOLBAR, CMainFrame::OnToolbar)
    EVT_MENU(ID_TRAIT, CMainFrame::OnTrait)
    EVT_MENU(ID_COLOR, CMainFrame::OnColor)
    EVT_MENU(ID_BGCOLOR, CMainFrame::OnBgColor)
    EVT_MENU(ID_MANAGE, CMainFrame::OnManage)
    EVT_MENU(ID_VERSION, CMainFrame::OnVersion)
    EVT_MENU(ID_HELP, CMainFrame::OnHelp)
    EVT_MENU(ID_DRAW, CMainFrame::OnDraw)
    EVT_MENU(ID_TRI_PROP, CMainFrame::OnTriProp)
    EVT_MENU(ID_TRI_UP, CMainFrame::OnTriUp)
    EVT_MENU(ID_TRI_DOWN, CMainFrame::OnTriDown)
    EVT_MENU(ID_TRI_SUPPR, CMainFrame::OnTriSuppr)
    EVT_MENU(ID_UNDO, CMainFrame::OnUndo)
    EVT_MENU(ID_REDO, CMainFrame::OnRedo)
    EVT_MENU(ID_DRAW_KEY, CMainFrame::OnDrawKey)
    EVT_MENU(ID_ZOOM_FIT, CMainFrame::OnZoomFit)
    EVT_MENU(ID_ZOOM_ACTUAL, CMainFrame::OnZoomActual)
    EVT_MENU(ID_ZOOM_IN, CMainFrame::OnZoomIn)
    EVT_MENU(ID_ZOOM_OUT, CMainFrame::OnZoomOut)
    EVT_CLOSE(CMainFrame::OnClose)
    EVT_MENU(ID_EXPORT_IMAGE, CMainFrame::OnExportImage)
    EVT_MENU(ID_PRINT, CMainFrame::OnPrint)
    EVT_MENU(ID_COPY_PICTURE, CMainFrame::OnCopyPicture)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE),
      menubar(new wxMenuBar), kept(std::make_unique<KeptDrawing>(*this))
{
    picture_out = std::make_unique<PictureOut>(*this);
    // The help book's files are read through wxFileSystem, which would type
    // HELP.hhc and HELP.hhk by loading the desktop's whole MIME database,
    // with an icon for every type: most of the book's loading time. Their
    // type is never used, and the pages and images of the book have types
    // that wxFileSystem knows without that database.
    wxSystemOptions::SetOption("filesys.no-mimetypesmanager", 1);
    // The help book shows pictures made by kavoru-export, which are PNG files.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    help = std::make_unique<HelpController>();
    help->SetTitleFormat(wxString::FromUTF8("Aide\u00a0: %s"));
    canvas = new OpenGLCanvas(this, ID_CANVAS, wxDefaultPosition, wxDefaultSize, 0, "GLCanva");
    SetAccessibleName(*canvas, "Dessin");
    CreateMenus();
    menubar->Check(ID_TOOLBAR, true);
    menubar->Enable(ID_MANAGE, false);
    SetMenuBar(menubar);
    CreateShortcuts();
    SetDropTarget(new DrawingDropTarget(*this));
    const drawing::Drawing empty = GetDrawing();
    history.Reset(empty);
    kept->Saved(empty);
    // A screen reader hears the empty drawing until the first change.
    SetAccessibleDescription(*canvas, DescribeDrawing(empty));
}

// The help controller, the triangles, the context menus and the kept
// drawing (which writes a change not yet kept: closing asks nothing) go with
// their smart pointers; the child windows go with the window hierarchy.
CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateMenus()
{
    auto* file = new wxMenu;
    file->Append(ID_NEW, "Nouveau\tCtrl-N");
    file->AppendSeparator();
    file->Append(ID_OPEN, "Ouvrir\tCtrl-O");
    file->Append(ID_SAVE, "Enregistrer\tCtrl-S");
    file->Append(ID_EXPORT_IMAGE, wxString::FromUTF8("Exporter une image…\tCtrl-Shift-E"));
    file->Append(ID_PRINT, wxString::FromUTF8("Imprimer…\tCtrl-P"));
    file->AppendSeparator();
    file->Append(ID_EXIT, "Quitter\tCtrl-W");

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_TOOLBAR, "Barre d'outils\tCtrl-B");
    view->Append(ID_ZOOM_FIT, "Ajuster au dessin\tCtrl-0");
    view->Append(ID_ZOOM_ACTUAL, wxString::FromUTF8("Taille réelle\tCtrl-1"));
    view->Append(ID_ZOOM_IN, "Zoom avant\tCtrl-+");
    view->Append(ID_ZOOM_OUT, wxString::FromUTF8("Zoom arrière\tCtrl--"));

    auto* options = new wxMenu;
    options->Append(ID_BGCOLOR, "Couleur du fond\tCtrl-F");
    options->Append(ID_TRAIT, "Epaisseur du trait\tCtrl-E");
    options->Append(ID_COLOR, "Couleur\tCtrl-C");
    options->Append(ID_MANAGE, "Gestion des triangles\tCtrl-G");

    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_VERSION, "Version\tCtrl-V");
    helpMenu->Append(ID_HELP, "Ouvrir l'aide\tCtrl-H");

    menubar->Append(file, "Fichier");
    menubar->Append(view, "Affichage");
    menubar->Append(options, "Options");
    menubar->Append(helpMenu, "Aide");
}

// Shortcuts that no menu shows: they belong to the main window alone, so a
// dialog that has the keyboard never sees them.
void CMainFrame::CreateShortcuts()
{
    wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'Z', ID_UNDO},
        {wxACCEL_CTRL, 'Y', ID_REDO},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', ID_REDO},
        {wxACCEL_CTRL, 'D', ID_DRAW_KEY},
        // Ctrl-C is "Couleur": the drawing's copy takes Shift with it.
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'C', ID_COPY_PICTURE},
        // Zoom avant without Shift, and the keypad's keys, as GNOME's
        // viewers take them.
        {wxACCEL_CTRL, '=', ID_ZOOM_IN},
        {wxACCEL_CTRL, WXK_NUMPAD_ADD, ID_ZOOM_IN},
        {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, ID_ZOOM_OUT},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));
}

namespace
{
// A toolbar image from the data folder, or an invalid bitmap. A missing
// image is no error for the user: the toolkit's message is dropped. The
// toolkit's own BMP reader decodes it: GdkPixbuf would first load the
// desktop's MIME database to recognise the file, then a loader module, all
// before the window's first frame.
wxBitmap LoadToolImage(const wxString& folder, const char* file)
{
    const wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxFileName(folder, file).GetFullPath(), wxBITMAP_TYPE_BMP))
        return wxBitmap();
    return wxBitmap(image);
}

// The image, or else the desktop theme's icon for the same command, so that
// the tool stays visible.
wxBitmap ToolImage(const wxBitmap& image, const wxArtID& themeIcon, const wxSize& size)
{
    return image.IsOk() ? image : wxArtProvider::GetBitmap(themeIcon, wxART_TOOLBAR, size);
}
} // namespace

void CMainFrame::CreateMyToolbar()
{
    toolbar = CreateToolBar(wxNO_BORDER | wxTB_HORIZONTAL, ID_TOOLBAR_WINDOW, wxToolBarNameStr);
    const wxBitmap newImage = LoadToolImage(data_folder, "new.bmp");
    const wxBitmap openImage = LoadToolImage(data_folder, "open.bmp");
    const wxBitmap saveImage = LoadToolImage(data_folder, "save.bmp");
    const wxBitmap drawImage = LoadToolImage(data_folder, "draw.bmp");
    const wxSize size =
        newImage.IsOk() ? newImage.GetSize() : wxArtProvider::GetSizeHint(wxART_TOOLBAR, this);
    toolbar->SetToolBitmapSize(size);
    toolbar->AddTool(ID_NEW, "Nouveau", ToolImage(newImage, wxART_NEW, size), "Nouveau dessin");
    toolbar->AddTool(ID_OPEN, "Ouvrir", ToolImage(openImage, wxART_FILE_OPEN, size),
                     "Ouvrir un dessin");
    toolbar->AddTool(ID_SAVE, "Enregistrer", ToolImage(saveImage, wxART_FILE_SAVE, size),
                     "Sauver le dessin");
    toolbar->AddSeparator();
    toolbar->AddTool(ID_DRAW, "Dessiner", ToolImage(drawImage, wxART_EDIT, size), wxEmptyString,
                     wxITEM_CHECK);
    toolbar->Realize();
}

// Each group of objects is built by the unit that uses it: the five dialogs,
// then the two context menus. The file dialogs come on first use.
void CMainFrame::CreateMyDialogs()
{
    LoadToolkitFrench();
    if (!dlg_version)
        CreateDialogs();
    if (!menu_fond)
        CreateContextMenus();
}

void CMainFrame::AfterFirstFrame(std::function<void()> job)
{
    // Handlers bound at run time come before the canvas's event table.
    if (after_first_frame.empty())
        canvas->Bind(wxEVT_PAINT, &CMainFrame::OnFirstPaint, this);
    after_first_frame.push_back(std::move(job));
}

void CMainFrame::OnFirstPaint(wxPaintEvent& event)
{
    // The canvas's own handler draws the frame; the jobs come after it.
    event.Skip();
    canvas->Unbind(wxEVT_PAINT, &CMainFrame::OnFirstPaint, this);
    for (std::function<void()>& job : after_first_frame)
    {
        // Nothing more once a job has ended the program.
        CallAfter([this, job = std::move(job)] {
            if (!wxTheApp->IsScheduledForDestruction(this))
                job();
        });
    }
    after_first_frame.clear();
}

bool CMainFrame::LoadHelpBookOnce()
{
    // The help window's texts are the toolkit's, and so is the box below.
    LoadToolkitFrench();
    if (help_loaded)
        return true;
    help_loaded = LoadHelpBook(*help, data_folder);
    if (!help_loaded && help_unreadable)
        help_unreadable();
    return help_loaded;
}

// --- Shell commands ----------------------------------------------------------

void CMainFrame::OnExit(wxCommandEvent&)
{
    Close(true);
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    EndGesture();
    // The toolkit's own handling destroys the window.
    event.Skip();
}

void CMainFrame::OnToolbar(wxCommandEvent&)
{
    UnDraw();
    toolbar->Show(!toolbar->IsShown());
    // Let the canvas take (or give back) the toolbar's space at once.
    SendSizeEvent();
}

// The view is the canvas's; no command changes the drawing, so none is a
// step of the history.
void CMainFrame::OnZoomFit(wxCommandEvent&)
{
    canvas->FitView();
}

void CMainFrame::OnZoomActual(wxCommandEvent&)
{
    canvas->ResetView();
}

void CMainFrame::OnZoomIn(wxCommandEvent&)
{
    canvas->ZoomIn();
}

void CMainFrame::OnZoomOut(wxCommandEvent&)
{
    canvas->ZoomOut();
}

void CMainFrame::ShowZoomLimits(bool canZoomIn, bool canZoomOut)
{
    // Set only on a change: the canvas tells at every repaint.
    if (canZoomIn != zoom_in_enabled)
        menubar->Enable(ID_ZOOM_IN, canZoomIn);
    if (canZoomOut != zoom_out_enabled)
        menubar->Enable(ID_ZOOM_OUT, canZoomOut);
    zoom_in_enabled = canZoomIn;
    zoom_out_enabled = canZoomOut;
}

void CMainFrame::OnExportImage(wxCommandEvent&)
{
    picture_out->Export();
}

void CMainFrame::OnPrint(wxCommandEvent&)
{
    picture_out->Print();
}

void CMainFrame::OnCopyPicture(wxCommandEvent&)
{
    picture_out->Copy();
}

void CMainFrame::OnHelp(wxCommandEvent&)
{
    UnDraw();
    // Ctrl-H may come before the book's reading after the first frame.
    if (LoadHelpBookOnce())
        help->DisplayContents();
}
