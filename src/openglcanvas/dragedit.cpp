/*
 * Moves, deletes and announces one picked triangle, or one of its corners, from the mouse or the
 * keyboard. A move lives in `moved` as a preview: the Triangle record keeps its points until
 * PutDown writes them, and Show lays the preview over a copy of the drawing. Both sources share
 * the same state, which Start fills and Forget ends, so one move runs at a time. Picked must
 * confirm the pick before the record is used, since the frame can change its slots in between.
 */
#include "openglcanvas/dragedit.h"

#include <algorithm>

#include "editing/move.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/glpainter.h"
#include "openglcanvas/openglcanvas.h"
#include "platform/accessible.h"
#include "platform/pointershape.h"

namespace
{
// Triangle counts its corners from 1 and Corners from 0, so corner 3 lands at index 2.
editing::Corners CornersOf(const Triangle& triangle)
{
    editing::Corners corners;
    for (int corner = 1; corner <= 3; ++corner)
        corners[corner - 1] = {triangle.GetPoint(corner).x, triangle.GetPoint(corner).y};
    return corners;
}

wxString Point(const drawing::Point& p)
{
    return wxString::Format("(%d, %d)", p.x, p.y);
}

canvasview::Whole Whole(const wxPoint& p)
{
    return {p.x, p.y};
}
} // namespace

CMainFrame& TriangleEdit::Frame() const
{
    // The cast is unchecked: the canvas must be a direct child of the CMainFrame.
    return *static_cast<CMainFrame*>(canvas.GetParent());
}

// Tests against the drawing with the preview laid over it, so a triangle in mid-move is found
// where it appears, not where its record still has it.
editing::Grip TriangleEdit::GripAt(const wxPoint& pixel) const
{
    drawing::Drawing shown;
    CanvasOverlays unused;
    Frame().FillDrawing(shown, false);
    Show(shown, unused);
    const wxSize size = canvas.GetClientSize();
    return editing::GripAt(shown, canvas.GetView(), {size.x, size.y}, Whole(pixel));
}

void TriangleEdit::Show(drawing::Drawing& drawing, CanvasOverlays& overlays) const
{
    // Nothing, once the picked triangle has left its slot (see Picked).
    if (source == Source::Idle || grip.index < 0 || grip.index >= static_cast<int>(drawing.triangles.size()) ||
        Frame().GetTriangle(grip.index) != triangle)
        return;
    drawing.triangles[grip.index].corners = moved;
    overlays.picked = grip.index;
    overlays.pickedCorner = grip.corner;
}

Triangle* TriangleEdit::Picked()
{
    if (source == Source::Idle)
        return nullptr;
    const CMainFrame& frame = Frame();
    // The count is tested too, because the slot at GetNumTri() can hold an unfinished triangle.
    // With index 2 picked out of three, deleting triangle 0 leaves a count of 2, and the pick is
    // dropped.
    Triangle* const now = grip.index < frame.GetNumTri() ? frame.GetTriangle(grip.index) : nullptr;
    if (now == triangle && now != nullptr)
        return now;
    Forget();
    return nullptr;
}

// `taken.index` must name a filled slot, as the record is read at once; callers rule out a
// negative index or an empty drawing first.
void TriangleEdit::Start(const editing::Grip& taken, Source from)
{
    grip = taken;
    source = from;
    triangle = Frame().GetTriangle(grip.index);
    original = CornersOf(*triangle);
    moved = original;
}

void TriangleEdit::Forget()
{
    // Must precede the reset of `source`, which tells whether the capture belongs to this move.
    if (source == Source::Mouse && canvas.HasCapture())
        canvas.ReleaseMouse();
    source = Source::Idle;
    triangle = nullptr;
    dragging = false;
}

void TriangleEdit::PutDown()
{
    Triangle* const t = Picked();
    if (!t)
        return;
    // Read before Forget, which clears both `source` and the `triangle` that Where reads.
    const bool fromKeys = source == Source::Keys;
    const bool changed = moved != original;
    const wxString where = fromKeys ? Where() : wxString();
    const editing::Corners to = moved;
    Forget();
    // The drawing changes here, once for the whole move.
    for (int corner = 1; corner <= 3; ++corner)
        t->SetPoint(corner, to[corner - 1].x, to[corner - 1].y);
    CMainFrame& frame = Frame();
    if (changed)
        frame.DrawingChanged();
    // Comes after DrawingChanged, which sets the canvas's description too and would replace this
    // one.
    if (fromKeys)
        SetAccessibleDescription(canvas, wxString::FromUTF8("Posé\u00a0: ") + where + " " +
                                             DescribeDrawing(frame.GetDrawing()));
}

void TriangleEdit::PutBack()
{
    if (!Picked())
        return;
    const bool fromKeys = source == Source::Keys;
    // The record was never touched, so dropping the preview is enough; `moved` is reset only so
    // that Where names the starting place.
    moved = original;
    const wxString where = fromKeys ? Where() : wxString();
    Forget();
    if (fromKeys)
        SetAccessibleDescription(canvas, wxString::FromUTF8("Remis en place\u00a0: ") + where + " " +
                                             DescribeDrawing(Frame().GetDrawing()));
}

void TriangleEdit::Delete()
{
    const int index = grip.index;
    // Ends the move while the record still exists, since SupprTri destroys it and `triangle` would
    // be left dangling. Callers check Picked first, so `index` is current.
    Forget();
    Frame().SupprTri(index);
}

// --- Mouse ---------------------------------------------------------------------

void TriangleEdit::Press(const wxPoint& pixel)
{
    if (source == Source::Mouse)
        return;
    // A keyboard move still under way is finished where it stands before the mouse takes over.
    PutDown();
    const editing::Grip taken = GripAt(pixel);
    if (taken.index < 0)
        return;
    Start(taken, Source::Mouse);
    pressPixel = pixel;
    pressScene = canvas.ToScene(pixel);
    dragging = false;
    // With the capture, the canvas goes on getting the motion and the button's release outside its
    // window.
    if (!canvas.HasCapture())
        canvas.CaptureMouse();
}

// True means that a mouse move is under way, even while the shift is still too small to count as a
// drag.
bool TriangleEdit::Drag(const wxPoint& pixel)
{
    if (source != Source::Mouse || !Picked())
        return false;
    const wxPoint shift = pixel - pressPixel;
    dragging = editing::IsDrag(dragging, shift.x, shift.y);
    if (!dragging)
        return true;
    // The pointer is kept on the canvas, so that what it drags stays within
    // reach of the next press.
    const wxSize size = canvas.GetClientSize();
    // In a canvas 800 wide, x = 850 becomes 799 and x = -5 becomes 0. The inner max keeps the
    // upper bound at 0 or more for an empty canvas, as std::clamp requires.
    const wxPoint kept(std::clamp(pixel.x, 0, std::max(size.x, 1) - 1),
                       std::clamp(pixel.y, 0, std::max(size.y, 1) - 1));
    const wxPoint scene = canvas.ToScene(kept);
    // Counted from the press and the original corners, not from the last motion, so steps don't
    // add up: pressed at scene x 10 and now at 25, the shift is 15. The subtraction is done in
    // long long so that it can't overflow an int.
    moved = editing::Shifted(original, grip.corner, static_cast<long long>(scene.x) - pressScene.x,
                             static_cast<long long>(scene.y) - pressScene.y);
    return true;
}

bool TriangleEdit::Release()
{
    if (source != Source::Mouse)
        return false;
    // After a plain click `moved` still equals `original`, so PutDown reports no change to the
    // frame.
    PutDown();
    return true;
}

void TriangleEdit::ShowCursor(const wxPoint& pixel)
{
    PointerShape wanted = PointerShape::Default;
    if (!Frame().IsDrawing())
    {
        const editing::Grip under = GripAt(pixel);
        if (under.index >= 0)
            wanted = under.corner != 0 ? PointerShape::Corner : PointerShape::Move;
    }
    SetPointerShape(canvas, wanted);
}

// --- Keyboard ------------------------------------------------------------------

wxString TriangleEdit::Where() const
{
    // Needs a picked triangle, so it is called before Forget.
    const wxString name = triangle->GetNom();
    if (grip.corner != 0)
        return wxString::Format("coin %d de %s en %s.", grip.corner, name, Point(moved[grip.corner - 1]));
    return wxString::Format("%s, coins %s, %s, %s.", name, Point(moved[0]), Point(moved[1]), Point(moved[2]));
}

void TriangleEdit::Tell(const char* what)
{
    SetAccessibleDescription(canvas, wxString::FromUTF8(what) + wxString::FromUTF8("\u00a0: ") + Where());
}

void TriangleEdit::PickAt(const wxPoint& scene)
{
    PutDown();
    const editing::Grip taken = GripAt(canvas.ToPixel(scene));
    if (taken.index < 0)
    {
        SetAccessibleDescription(canvas, "Aucun triangle sous la croix.");
        return;
    }
    Start(taken, Source::Keys);
    lastPicked = taken.index;
    Tell("Pris");
}

void TriangleEdit::PickNext()
{
    PutDown();
    const int count = Frame().GetNumTri();
    // Wraps round: with three triangles, 0 leads to 1 and 2 leads back to 0. An index left too
    // high by deletions also gives 0.
    const int next = lastPicked + 1 < count ? lastPicked + 1 : 0;
    if (count == 0)
    {
        SetAccessibleDescription(canvas, "Aucun triangle.");
        return;
    }
    Start({next, 0}, Source::Keys);
    lastPicked = next;
    Tell("Pris");
}

namespace
{
// The shift that an arrow key gives, or false for another key.
bool ArrowShift(int code, int step, wxPoint& by)
{
    switch (code)
    {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        by = wxPoint(-step, 0);
        return true;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        by = wxPoint(step, 0);
        return true;
    // Scene y grows upwards, so Up adds the step.
    case WXK_UP:
    case WXK_NUMPAD_UP:
        by = wxPoint(0, step);
        return true;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        by = wxPoint(0, -step);
        return true;
    }
    return false;
}

wxPoint Cross(const drawing::Point& p)
{
    return wxPoint(p.x, p.y);
}
} // namespace

// Returns true when the key was used. `cross` is a scene point, which follows the picked part.
bool TriangleEdit::Key(int code, int step, wxPoint& cross)
{
    const bool deleteKey = code == WXK_DELETE || code == WXK_NUMPAD_DELETE;
    if (source == Source::Mouse)
    {
        // During a drag, Escape puts the triangle back and Delete deletes it.
        if (code == WXK_ESCAPE)
            PutBack();
        else if (deleteKey && Picked())
            Delete();
        else
            return false;
        return true;
    }
    switch (code)
    {
    case 'P':
        PickAt(cross);
        return true;
    case 'S':
        PickNext();
        // In an empty drawing nothing gets picked, and the cross stays where it is.
        if (Picked())
            cross = Cross(editing::Handle(moved, grip.corner));
        return true;
    }
    if (!Picked())
        return false;
    wxPoint by;
    switch (code)
    {
    case 'C':
        grip.corner = editing::NextPart(grip.corner);
        cross = Cross(editing::Handle(moved, grip.corner));
        Tell("Pris");
        return true;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        PutDown();
        return true;
    case WXK_ESCAPE:
        PutBack();
        return true;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        Delete();
        return true;
    }
    if (!ArrowShift(code, step, by))
        return false;
    // Every corner that moves, moves as far: corner 1 stands for the whole.
    const int followed = std::max(grip.corner, 1) - 1;
    // Kept to measure the real shift: if a step of 10 moves the corner by only 4, the cross also
    // moves by 4.
    const drawing::Point before = moved[followed];
    // Each arrow adds to the current preview, unlike a drag, which starts again from `original`.
    moved = editing::Shifted(moved, grip.corner, by.x, by.y);
    // The cross goes along, as far as the triangle went (a step at most).
    const drawing::Point at = editing::Offset({cross.x, cross.y}, static_cast<long long>(moved[followed].x) - before.x,
                                              static_cast<long long>(moved[followed].y) - before.y);
    cross = Cross(at);
    Tell("Déplacé");
    return true;
}
