#pragma once

#include <array>

#include <wx/gdicmn.h>
#include <wx/string.h>

class CMainFrame;
class OpenGLCanvas;
class Triangle;

// Moving a drawn triangle, or one of its corners, in place: by a drag of the
// mouse, or picked and moved by the keyboard's cross, with drawing mode off.
// While it lasts the triangle changes on screen only; putting it down makes
// one change of the drawing, putting it back leaves the drawing as it was.
// Name, colour, thickness and place in the drawing order never change.
// Pointer positions go through the canvas's own conversions alone. Nothing
// here repaints: the canvas does, after each call.
class TriangleEdit
{
public:
    // What a press would take: a triangle's slot and, 1 to 3, one of its
    // corners, or 0 for the whole triangle. No triangle when index is -1.
    struct Grip
    {
        int index = -1;
        int corner = 0;
    };

    explicit TriangleEdit(OpenGLCanvas& canvas) : canvas(canvas) {}

    // The topmost triangle that has a corner within a few screen pixels of
    // the window pixel (that corner), or the point inside it (the whole).
    Grip GripAt(const wxPoint& pixel) const;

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
    // drawing (none if it is back where it was), or goes back where it was.
    void PutDown();
    void PutBack();

private:
    enum class Source
    {
        Idle,
        Mouse,
        Keys
    };
    using Corners = std::array<wxPoint, 3>;

    CMainFrame& Frame() const;
    // The picked triangle, or nullptr once it is no longer in its slot (a
    // command replaced the drawing meanwhile): then nothing is under way.
    Triangle* Picked();
    void Start(const Grip& grip, Source from);
    void Forget();
    void Move(long long dx, long long dy, const Corners& from);
    // The point that the cross goes to: the corner, or the middle.
    wxPoint Handle() const;
    // Says to a screen reader what happened to the picked part.
    void Tell(const char* what);
    wxString Where() const;

    void PickAt(const wxPoint& scene);
    void PickNext();
    void NextPart();

    OpenGLCanvas& canvas;
    Source source = Source::Idle;
    Grip grip;
    // The triangle as it was picked, for its slot may hold another later.
    const Triangle* triangle = nullptr;
    // The keyboard's last pick, which the next triangle follows.
    int lastPicked = -1;
    Corners original{};
    // Mouse: where the press was, and whether the pointer has left it.
    wxPoint pressPixel;
    wxPoint pressScene;
    bool moved = false;
    int cursor = -1;
};
