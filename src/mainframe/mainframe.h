#pragma once

#include <array>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/string.h>

#include "drawing/drawing.h"
#include "history/drawinghistory.h"
#include "safefile/safefile.h"
#include "triangle/triangle.h"

class OpenGLCanvas;
class KeptDrawing;
class wxHtmlHelpController;
class wxToolBar;
class wxMenuBar;
class wxMenu;
class wxFileDialog;
class wxArrayString;
class VersionDialog;
class EpaisseurDialog;
class CouleurDialog;
class TrianglesDialog;
class TriPropDialog;
class PictureOut;
// As many as a drawing file holds.
constexpr int MAX_TRIANGLES = drawing::kMaxTriangles;

// The main window. It owns the scene (up to ten triangles in drawing order,
// the current thickness and colours, point entry and drawing mode), the
// canvas, the help controller, the toolbar, the dialogs and the context menus.
class CMainFrame : public wxFrame
{
public:
    CMainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~CMainFrame() override;

    // Where the help book was loaded from: the toolbar images come from
    // the same folder.
    void SetDataFolder(const wxString& folder) { data_folder = folder; }
    void CreateMyToolbar();
    // Builds the five dialogs and the two context menus, unless they exist.
    // Every command that needs them calls it first.
    void CreateMyDialogs();
    // Runs `job` once the canvas has drawn its first frame and the event
    // loop is idle again: for work that nothing needs before the window is
    // seen.
    void AfterFirstFrame(std::function<void()> job);
    wxHtmlHelpController* GetHelp() const { return help.get(); }
    // Reads the help book from the data folder, unless it is read already.
    // False for a book that cannot be read, after calling what start-up set
    // with OnHelpBookUnreadable (which ends the program).
    bool LoadHelpBookOnce();
    void OnHelpBookUnreadable(std::function<void()> report) { help_unreadable = std::move(report); }
    bool IsHelpBookLoaded() const { return help_loaded; }

    // Scene accessors.
    int GetNumTri() const { return num_tri; }
    int GetCurTrait() const { return cur_trait; }
    bool IsDrawing() const { return drawing; }
    int GetCurPoint() const { return cur_point; }
    const wxColour& GetBgColor() const { return bg_color; }
    const wxColour& GetCurColor() const { return cur_color; }
    int GetSelTri() const { return sel_tri; }
    // Slots 0 to 9; any other index prints "Erreur d'indice" and gives nullptr.
    Triangle* GetTriangle(int index) const;
    void SetCurTrait(int thickness) { cur_trait = thickness; }
    void SetCurColor(int red, int green, int blue);
    void SetBgColor(int red, int green, int blue);
    void SetNumTri(int count) { num_tri = count; }
    // The slot takes the record; an index outside 0 to 9 prints
    // "Erreur d'indice" and stores nothing (the record is then released).
    void SetTriangle(int index, std::unique_ptr<Triangle> record);

    // Scene operations.
    void AddPoint(int x, int y);
    void ValidatePoint();
    void UnDraw();
    // Ends what the mouse or the keys have under way on the canvas: a move
    // of a triangle is put down, as one change. Every command that stops
    // drawing (UnDraw), switches drawing mode or closes the window begins
    // with it.
    void EndGesture();
    // Drops a half-entered triangle; drawing mode stays as it is.
    void AbandonTriangle();
    void MiseAJour();
    // Repaints the canvas at once; nothing else.
    void Actualiser();
    // Every change of the drawing ends here, once it is made: it becomes one
    // step of the history and a screen reader hears the drawing anew. A
    // pointer move that only shows a construction or a drag does not come
    // here. It does not repaint.
    void DrawingChanged();
    int IsOnTriangle(int x, int y) const;
    void UpTriangle(int index);
    void DownTriangle(int index);
    void SupprTri(int index);

    // The scene as a drawing file holds it, and back.
    drawing::Drawing GetDrawing() const;
    // The same into storage the caller keeps, names left out unless asked:
    // the canvas reads the scene so at every repaint.
    void FillDrawing(drawing::Drawing& into, bool withNames) const;
    void SetDrawing(const drawing::Drawing& drawing);

    // Right click on the canvas: stops drawing (a move under way is put down
    // first), hit-tests and pops up a menu.
    void PopupMenu(wxMouseEvent& event);
    // The same at a pixel of the canvas, wherever the request comes from.
    void PopupMenuAt(const wxPoint& pixel);
    using wxFrame::PopupMenu;

    // Shows the properties dialog for triangle index and applies its result.
    void ShowTriProp(int index);

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    // Open's work once it has a path: read the file, or say why not.
    void OpenDrawing(const wxString& path);
    // The drawing named on the command line, through Open's own steps; the
    // open and save dialogs then start from it. The path goes to the file
    // system byte for byte. Gives what Open would say of a file that cannot
    // be read, without saying it: the window may not be up yet. Empty when
    // the drawing is read.
    wxString OpenDrawingAtStart(const std::string& path);
    // The box that tells why a drawing file cannot be read or written.
    void ShowFileError(const wxString& text);
    // Names the backups that a save of the file cut short left behind, if
    // any, in a box of its own.
    void TellLeftBackups(const std::string& path, const wxString& shown);
    void OnSave(wxCommandEvent& event);
    // Files dropped on the window: the first, if it is a drawing, opens as
    // with Open (once the drop is over). False when nothing is opened.
    bool OpenDroppedFiles(const wxArrayString& files);
    // Ctrl-Z and Ctrl-Y (or Ctrl-Shift-Z): the drawing before the last change,
    // or again the one after it.
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnToolbar(wxCommandEvent& event);
    void OnTrait(wxCommandEvent& event);
    void OnColor(wxCommandEvent& event);
    void OnBgColor(wxCommandEvent& event);
    void OnManage(wxCommandEvent& event);
    void OnVersion(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnDraw(wxCommandEvent& event);
    // Ctrl-D: a click on the "Dessiner" tool, refused while the tool is.
    void OnDrawKey(wxCommandEvent& event);
    void OnTriProp(wxCommandEvent& event);
    void OnTriUp(wxCommandEvent& event);
    void OnTriDown(wxCommandEvent& event);
    void OnTriSuppr(wxCommandEvent& event);
    // "Ajuster au dessin", "Taille réelle", "Zoom avant", "Zoom arrière".
    void OnZoomFit(wxCommandEvent& event);
    void OnZoomActual(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    // The zoom items are enabled while a step would change the view.
    void ShowZoomLimits(bool canZoomIn, bool canZoomOut);
    // The close box and "Quitter": a move under way is put down first.
    void OnClose(wxCloseEvent& event);
    // "Exporter une image…", "Imprimer…" and Ctrl-Shift-C: the drawing as a
    // picture, as kavoru-export draws it.
    void OnExportImage(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnCopyPicture(wxCommandEvent& event);
    // The file that the drawing was last read from or saved to, as the file
    // system names it: a picture never replaces it, and the export's chooser
    // starts beside it. Empty, and no file, before any.
    const std::string& GetDrawingPath() const { return drawing_path; }
    const safefile::FileId* GetDrawingFileId() const { return drawing_path.empty() ? nullptr : &drawing_id; }
    // Asks, in a box titled `title`, whether to replace the file at `path`,
    // which the chooser did not ask about. False when the user says no.
    bool ConfirmReplace(const wxString& path, const wxString& title);

    // The drawing kept in the user's state folder, so that it outlives the
    // window, and the notice that tells of it.
    KeptDrawing& GetKeptDrawing() const { return *kept; }
    // The drawing the window starts with: where the way back ends.
    void StartWith(const drawing::Drawing& drawing);

    // Windows and menus, for the commands and for tests.
    OpenGLCanvas* GetCanvas() const { return canvas; }
    wxToolBar* GetMyToolbar() const { return toolbar; }
    // The context menus and dialogs are null until CreateMyDialogs has run.
    wxMenu* GetMenuFond() const { return menu_fond.get(); }
    wxMenu* GetMenuTri() const { return menu_tri.get(); }
    VersionDialog* GetDlgVersion() const { return dlg_version; }
    EpaisseurDialog* GetDlgEpaisseur() const { return dlg_epaisseur; }
    CouleurDialog* GetDlgCouleur() const { return dlg_couleur; }
    TrianglesDialog* GetDlgTriangles() const { return dlg_triangles; }
    TriPropDialog* GetDlgTriProp() const { return dlg_triprop; }
    // The file dialogs are made on first use, once the window is on screen
    // (GTK's chooser takes no parent that is not shown yet), and made anew
    // for each showing.

private:
    void CreateMenus();
    void CreateShortcuts();
    void CreateDialogs();
    void CreateContextMenus();
    void OnFirstPaint(wxPaintEvent& event);
    // Reads the file at `path` into the scene, or says why not, naming it
    // `shown`.
    void LoadDrawing(const std::string& path, const wxString& shown);
    // Reads it into the scene; what to say of it when it cannot be read, or
    // empty.
    wxString ReadDrawing(const std::string& path, const wxString& shown);
    wxFileDialog* MakeFileDialog(bool save);
    bool ChooseFile(bool save, wxString& path);
    // Adds ".tri" to a name typed without an extension, first asking
    // before it replaces a file of that name. False when the user says no.
    bool CompleteSavePath(wxString& path);
    // DrawingChanged's work; `historyMove` for an undo or a redo.
    void NoteDrawing(bool historyMove);
    // The drawing is now in the file at `path`.
    void NoteDrawingFile(const std::string& path);

    OpenGLCanvas* canvas = nullptr;
    std::unique_ptr<wxHtmlHelpController> help;
    bool help_loaded = false;
    std::function<void()> help_unreadable;
    wxString data_folder;
    wxToolBar* toolbar = nullptr;
    wxMenuBar* menubar = nullptr;
    int cur_trait = 2;
    wxColour cur_color{0, 0, 0};
    int sel_tri = -1;
    int cur_point = 0;
    bool drawing = false;
    wxColour bg_color{50, 50, 200};
    std::array<std::unique_ptr<Triangle>, MAX_TRIANGLES> triangles;
    int num_tri = 0;
    // Fed by DrawingChanged.
    DrawingHistory history;
    // Dialogs are child windows: the toolkit destroys them with the frame.
    VersionDialog* dlg_version = nullptr;
    EpaisseurDialog* dlg_epaisseur = nullptr;
    CouleurDialog* dlg_couleur = nullptr;
    TrianglesDialog* dlg_triangles = nullptr;
    TriPropDialog* dlg_triprop = nullptr;
    wxFileDialog* dlg_open = nullptr;
    wxFileDialog* dlg_save = nullptr;
    // Where each file dialog was last accepted: the folder and the file's name.
    struct FileChoice
    {
        wxString folder;
        wxString name;
    };
    FileChoice open_choice;
    FileChoice save_choice;
    // Context menus are never attached to a window, so the frame owns them.
    std::unique_ptr<wxMenu> menu_fond;
    std::unique_ptr<wxMenu> menu_tri;
    std::vector<std::function<void()>> after_first_frame;
    std::unique_ptr<KeptDrawing> kept;
    // The zoom items' state, as last set.
    bool zoom_in_enabled = true;
    bool zoom_out_enabled = true;
    std::string drawing_path;
    safefile::FileId drawing_id;
    std::unique_ptr<PictureOut> picture_out;

    wxDECLARE_EVENT_TABLE();
};
