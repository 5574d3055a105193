#pragma once

#include <wx/string.h>

#include "drawing/drawing.h"
#include "export/render.h"

class CMainFrame;
class wxFileDialog;

// The window's drawing taken out of the window as a picture, as
// kavoru-export draws it with no size and no framing (the same view, the same
// Cairo painter, the same encoders): exported to a PNG, SVG or PDF file
// through the same careful writer, printed through GTK's print dialog, or
// copied to the clipboard.
// The view of every picture that leaves the window: kavoru-export's with no
// size and no framing, the canvas's opening view grown to hold the drawing.
exportimage::View PictureView(const drawing::Drawing& drawing);

class PictureOut
{
public:
    explicit PictureOut(CMainFrame& frame) : frame(frame) {}
    ~PictureOut();
    PictureOut(const PictureOut&) = delete;
    PictureOut& operator=(const PictureOut&) = delete;

    // "Exporter une image…": stops drawing, asks for the picture's file in the
    // save chooser and writes it, or says why not in an "Erreur" box. The
    // type chosen in the chooser, or the extension typed, gives the format; a
    // name typed without one of the three extensions gets the type's.
    void Export();

    // "Imprimer…": stops drawing and prints the picture through GTK's print
    // dialog, fitted to the page's printable area with its proportions kept,
    // centred. "Imprimer dans un fichier" proposes the drawing's name, in the
    // folder where pictures last went.
    void Print();

    // Ctrl-Shift-C: puts the picture on the clipboard, as PNG and as SVG
    // (image/png, image/svg+xml), the export's very bytes. False, after
    // saying why, when the clipboard cannot be had.
    bool Copy();

private:
    // Where the chooser starts: the last export's folder, or else the
    // drawing's, or else the working directory; and the name that the
    // picture of the drawing gets there, without extension.
    wxString StartFolder() const;
    wxString PictureStem() const;
    // Asks for the picture's path and its format. False when cancelled.
    bool ChoosePicture(wxString& path, int& type);
    void ShowPrintError(const wxString& why);

    CMainFrame& frame;
    // The last chooser shown, a child window of the frame.
    wxFileDialog* chooser = nullptr;
    wxString last_folder;
    int last_type = 0; // PNG until another type is chosen
    bool copied = false;
};
