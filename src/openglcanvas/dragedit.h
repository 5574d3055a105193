#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "drawing/drawing.h"
#include "editing/hit.h"

class CMainFrame;
class OpenGLCanvas;
class Triangle;
struct CanvasOverlays;

// Moving a drawn triangle, or one of its corners, in place: by a drag of the
// mouse, or picked and moved by the keyboard's cross, with drawing mode off.
// While it lasts the move is a preview, kept here and painted over the
// drawing: the drawing itself does not change, so whatever reads it meanwhile
// (the kept copy, a save, a screen reader) finds it whole. Putting the move
// down makes one change of the drawing; putting it back drops the preview.
// Name, colour, thickness and place in the drawing order never change.
// Pointer positions go through the canvas's own conversions alone. Nothing
// here repaints unless it changes the drawing: the canvas does, after each
// call.
class TriangleEdit
{
public:
    explicit TriangleEdit(OpenGLCanvas& canvas) : canvas(canvas) {}

    // What a press at the window pixel would take (see editing::GripAt).
    editing::Grip GripAt(const wxPoint& pixel) const;

    // The drawing as the canvas shows it: the picked triangle where the move
    // has taken it, and the overlay that shows it picked.
    void Show(drawing::Drawing& drawing, CanvasOverlays& overlays) const;

    // --- Mouse ---
    // A left press at the pixel: takes what lies there and captures the
    // mouse. Puts down first what the keyboard had picked.
    void Press(const wxPoint& pixel);
    // A pointer move while the button is down: the taken part follows it,
    // the pointer kept on the canvas. False when no drag is under way.
    bool Drag(const wxPoint& pixel);
    // The release: puts it down. False when no drag was under way.
    bool Release();
    bool IsDragging() const { return source == Source::Mouse; }
    // The pointer's shape for what a press at the pixel would do.
    void ShowCursor(const wxPoint& pixel);

    // --- Keyboard ---
    // A key with drawing mode off; `cross` is the keyboard's cross, moved
    // where the key puts it. False for a key that this does not use, which
    // then does what it did before.
    bool Key(int code, int step, wxPoint& cross);

    // Ends what is under way: the moved triangle becomes one change of the
    // drawing (none if it is back where it was), or the preview is dropped.
    void PutDown();
    void PutBack();

private:
    enum class Source
    {
        Idle,
        Mouse,
        Keys
    };

    CMainFrame& Frame() const;
    // The picked triangle, or nullptr once it is no longer in its slot (a
    // command replaced the drawing meanwhile): then nothing is under way.
    Triangle* Picked();
    void Start(const editing::Grip& grip, Source from);
    void Forget();
    // Says to a screen reader what happened to the picked part.
    void Tell(const char* what);
    wxString Where() const;
    // The picked triangle goes, as with its menu's "Supprimer".
    void Delete();

    void PickAt(const wxPoint& scene);
    void PickNext();

    OpenGLCanvas& canvas;
    Source source = Source::Idle;
    editing::Grip grip;
    // The triangle as it was picked, for its slot may hold another later.
    const Triangle* triangle = nullptr;
    // The keyboard's last pick, which the next triangle follows.
    int lastPicked = -1;
    // The corners as they were picked, and where the move has taken them.
    editing::Corners original{};
    editing::Corners moved{};
    // Mouse: where the press was, and whether the pointer has left it.
    wxPoint pressPixel;
    wxPoint pressScene;
    bool dragging = false;
};
