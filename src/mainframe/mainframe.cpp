#include "mainframe/mainframe.h"

#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sysopt.h>
#include <wx/toolbar.h>

#include "mainframe/ids.h"
#include "openglcanvas/openglcanvas.h"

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
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE),
      menubar(new wxMenuBar)
{
    // The help book's files are read through wxFileSystem, which would type
    // HELP.hhc and HELP.hhk by loading the desktop's whole MIME database,
    // with an icon for every type: most of the book's loading time. Their
    // type is never used, and the pages and images of the book have types
    // that wxFileSystem knows without that database.
    wxSystemOptions::SetOption("filesys.no-mimetypesmanager", 1);
    // The help book shows pictures made by kavoru-export, which are PNG files.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE);
    help->SetTitleFormat("Aide : %s");
    canvas = new OpenGLCanvas(this, ID_CANVAS, wxDefaultPosition, wxDefaultSize, 0, "GLCanva");
    CreateMenus();
    menubar->Check(ID_TOOLBAR, true);
    menubar->Enable(ID_MANAGE, false);
    SetMenuBar(menubar);
}

// The help controller, the triangles and the context menus go with their
// smart pointers; the child windows go with the window hierarchy.
CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateMenus()
{
    auto* file = new wxMenu;
    file->Append(ID_NEW, "Nouveau\tCtrl-N");
    file->AppendSeparator();
    file->Append(ID_OPEN, "Ouvrir\tCtrl-O");
    file->Append(ID_SAVE, "Enregistrer\tCtrl-S");
    file->AppendSeparator();
    file->Append(ID_EXIT, "Quitter\tCtrl-W");

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_TOOLBAR, "Barre d'outils\tCtrl-B");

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

void CMainFrame::CreateMyToolbar()
{
    toolbar = CreateToolBar(wxNO_BORDER | wxTB_HORIZONTAL, ID_TOOLBAR_WINDOW, wxToolBarNameStr);
    // Looked up in the working directory; a missing image gives an empty tool.
    const wxBitmap newImage("new.bmp", wxBITMAP_TYPE_BMP);
    const wxBitmap openImage("open.bmp", wxBITMAP_TYPE_BMP);
    const wxBitmap saveImage("save.bmp", wxBITMAP_TYPE_BMP);
    const wxBitmap drawImage("draw.bmp", wxBITMAP_TYPE_BMP);
    toolbar->SetToolBitmapSize(newImage.IsOk() ? newImage.GetSize() : wxSize(0, 0));
    toolbar->AddTool(ID_NEW, "Nouveau", newImage, "Nouveau dessin");
    toolbar->AddTool(ID_OPEN, "Ouvrir", openImage, "Ouvrir un dessin");
    toolbar->AddTool(ID_SAVE, "Enregistrer", saveImage, "Sauver le dessin");
    toolbar->AddSeparator();
    toolbar->AddTool(ID_DRAW, "Dessiner", drawImage, wxEmptyString, wxITEM_CHECK);
    toolbar->Realize();
}

// Each group of objects is built by the unit that uses it: the five dialogs,
// then the two context menus. The file dialogs come on first use.
void CMainFrame::CreateMyDialogs()
{
    if (!dlg_version)
        CreateDialogs();
    if (!menu_fond)
        CreateContextMenus();
}

void CMainFrame::CreateMyDialogsAfterFirstFrame()
{
    // Handlers bound at run time come before the canvas's event table.
    canvas->Bind(wxEVT_PAINT, &CMainFrame::OnFirstPaint, this);
}

void CMainFrame::OnFirstPaint(wxPaintEvent& event)
{
    // The canvas's own handler draws the frame; building comes after it.
    event.Skip();
    canvas->Unbind(wxEVT_PAINT, &CMainFrame::OnFirstPaint, this);
    CallAfter(&CMainFrame::CreateMyDialogs);
}

// --- Shell commands ----------------------------------------------------------

void CMainFrame::OnExit(wxCommandEvent&)
{
    Close(true);
}

void CMainFrame::OnToolbar(wxCommandEvent&)
{
    UnDraw();
    toolbar->Show(!toolbar->IsShown());
    // Let the canvas take (or give back) the toolbar's space at once.
    SendSizeEvent();
}

void CMainFrame::OnHelp(wxCommandEvent&)
{
    UnDraw();
    help->DisplayContents();
}
