#include "openglcanvas/dragedit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/cursor.h>

#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "platform/accessible.h"

namespace
{
// How near a corner a press takes that corner, and how far the pointer goes
// before a press becomes a drag, in screen pixels at a scale of 1.
constexpr double kCornerReach = 6.0;
constexpr double kDragStart = 3.0;

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The corners moved by (dx, dy): one corner, or all three. Coordinates stay
// within what a drawing file takes; the whole triangle stops at that edge
// with its shape kept.
std::array<wxPoint, 3> Shifted(const std::array<wxPoint, 3>& from, int corner, long long dx, long long dy)
{
    std::array<wxPoint, 3> to = from;
    if (corner >= 1 && corner <= 3)
    {
        wxPoint& p = to[corner - 1];
        p = wxPoint(ClampToInt(p.x + dx), ClampToInt(p.y + dy));
        return to;
    }
    const auto [minX, maxX] = std::minmax({from[0].x, from[1].x, from[2].x});
    const auto [minY, maxY] = std::minmax({from[0].y, from[1].y, from[2].y});
    dx = std::clamp<long long>(dx, static_cast<long long>(INT_MIN) - minX, static_cast<long long>(INT_MAX) - maxX);
    dy = std::clamp<long long>(dy, static_cast<long long>(INT_MIN) - minY, static_cast<long long>(INT_MAX) - maxY);
    for (wxPoint& p : to)
        p = wxPoint(static_cast<int>(p.x + dx), static_cast<int>(p.y + dy));
    return to;
}

std::array<wxPoint, 3> CornersOf(const Triangle& triangle)
{
    return {triangle.GetPoint(1), triangle.GetPoint(2), triangle.GetPoint(3)};
}

wxString Point(const wxPoint& p)
{
    return wxString::Format("(%d, %d)", p.x, p.y);
}
} // namespace

CMainFrame& TriangleEdit::Frame() const
{
    return *static_cast<CMainFrame*>(canvas.GetParent());
}

TriangleEdit::Grip TriangleEdit::GripAt(const wxPoint& pixel) const
{
    const CMainFrame& frame = Frame();
    const double scale = canvas.GetContentScaleFactor();
    const double reach = kCornerReach * scale; // device pixels
    // Only corners near the canvas are mapped to pixels: a far-off one would
    // not fit a pixel's coordinates.
    const wxSize size = canvas.GetClientSize();
    const int margin = static_cast<int>(std::ceil(kCornerReach)) + 1;
    const wxPoint a = canvas.ToScene(wxPoint(-margin, -margin));
    const wxPoint b = canvas.ToScene(wxPoint(size.x + margin, size.y + margin));
    const wxRect near(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)), wxPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
    const wxPoint scene = canvas.ToScene(pixel);
    for (int i = frame.GetNumTri() - 1; i >= 0; --i)
    {
        const Triangle& t = *frame.GetTriangle(i);
        int nearest = 0;
        double best = reach;
        for (int corner = 1; corner <= 3; ++corner)
        {
            const wxPoint p = t.GetPoint(corner);
            if (!near.Contains(p))
                continue;
            const wxPoint at = canvas.ToPixel(p);
            const double distance = std::hypot(at.x - pixel.x, at.y - pixel.y) * scale;
            if (distance <= best)
            {
                best = distance;
                nearest = corner;
            }
        }
        if (nearest != 0)
            return {i, nearest};
        if (t.IsPointInTriangle(scene.x, scene.y))
            return {i, 0};
    }
    return {};
}

Triangle* TriangleEdit::Picked()
{
    if (source == Source::Idle)
        return nullptr;
    const CMainFrame& frame = Frame();
    Triangle* const now = grip.index < frame.GetNumTri() ? frame.GetTriangle(grip.index) : nullptr;
    if (now == triangle && now != nullptr)
        return now;
    Forget();
    return nullptr;
}

void TriangleEdit::Start(const Grip& taken, Source from)
{
    grip = taken;
    source = from;
    triangle = Frame().GetTriangle(grip.index);
    original = CornersOf(*triangle);
}

void TriangleEdit::Forget()
{
    if (source == Source::Mouse && canvas.HasCapture())
        canvas.ReleaseMouse();
    source = Source::Idle;
    triangle = nullptr;
    moved = false;
}

void TriangleEdit::Move(long long dx, long long dy, const Corners& from)
{
    Triangle* const t = Picked();
    if (!t)
        return;
    const Corners to = Shifted(from, grip.corner, dx, dy);
    for (int corner = 1; corner <= 3; ++corner)
        t->SetPoint(corner, to[corner - 1].x, to[corner - 1].y);
}

void TriangleEdit::PutDown()
{
    Triangle* const t = Picked();
    if (!t)
        return;
    const bool fromKeys = source == Source::Keys;
    const bool changed = CornersOf(*t) != original;
    const wxString where = fromKeys ? Where() : wxString();
    Forget();
    CMainFrame& frame = Frame();
    if (changed)
        frame.DrawingChanged();
    if (fromKeys)
        SetAccessibleDescription(canvas, wxString::FromUTF8("Posé\u00a0: ") + where + " " +
                                             DescribeDrawing(frame.GetDrawing()));
}

void TriangleEdit::PutBack()
{
    Triangle* const t = Picked();
    if (!t)
        return;
    for (int corner = 1; corner <= 3; ++corner)
        t->SetPoint(corner, original[corner - 1].x, original[corner - 1].y);
    const bool fromKeys = source == Source::Keys;
    const wxString where = fromKeys ? Where() : wxString();
    Forget();
    if (fromKeys)
        SetAccessibleDescription(canvas, wxString::FromUTF8("Remis en place\u00a0: ") + where + " " +
                                             DescribeDrawing(Frame().GetDrawing()));
}

// --- Mouse ---------------------------------------------------------------------

void TriangleEdit::Press(const wxPoint& pixel)
{
    if (source == Source::Mouse)
        return;
    PutDown();
    const Grip taken = GripAt(pixel);
    if (taken.index < 0)
        return;
    Start(taken, Source::Mouse);
    pressPixel = pixel;
    pressScene = canvas.ToScene(pixel);
    moved = false;
    if (!canvas.HasCapture())
        canvas.CaptureMouse();
}

bool TriangleEdit::Drag(const wxPoint& pixel)
{
    if (source != Source::Mouse)
        return false;
    const wxPoint shift = pixel - pressPixel;
    if (!moved && std::hypot(shift.x, shift.y) < kDragStart)
        return true;
    moved = true;
    // The pointer is kept on the canvas, so that what it drags stays within
    // reach of the next press.
    const wxSize size = canvas.GetClientSize();
    const wxPoint kept(std::clamp(pixel.x, 0, std::max(size.x, 1) - 1),
                       std::clamp(pixel.y, 0, std::max(size.y, 1) - 1));
    const wxPoint scene = canvas.ToScene(kept);
    Move(static_cast<long long>(scene.x) - pressScene.x, static_cast<long long>(scene.y) - pressScene.y, original);
    return true;
}

bool TriangleEdit::Release()
{
    if (source != Source::Mouse)
        return false;
    PutDown();
    return true;
}

void TriangleEdit::ShowCursor(const wxPoint& pixel)
{
    int wanted = wxCURSOR_ARROW;
    if (!Frame().IsDrawing())
    {
        const Grip under = GripAt(pixel);
        if (under.index >= 0)
            wanted = under.corner != 0 ? wxCURSOR_CROSS : wxCURSOR_SIZING;
    }
    if (wanted == cursor)
        return;
    cursor = wanted;
    canvas.SetCursor(wanted == wxCURSOR_ARROW ? wxNullCursor : wxCursor(static_cast<wxStockCursor>(wanted)));
}

// --- Keyboard ------------------------------------------------------------------

wxPoint TriangleEdit::Handle() const
{
    if (grip.corner != 0)
        return triangle->GetPoint(grip.corner);
    long long x = 0;
    long long y = 0;
    for (int corner = 1; corner <= 3; ++corner)
    {
        x += triangle->GetPoint(corner).x;
        y += triangle->GetPoint(corner).y;
    }
    return wxPoint(static_cast<int>(x / 3), static_cast<int>(y / 3));
}

wxString TriangleEdit::Where() const
{
    const wxString name = triangle->GetNom();
    if (grip.corner != 0)
        return wxString::Format("coin %d de %s en %s.", grip.corner, name, Point(triangle->GetPoint(grip.corner)));
    return wxString::Format("%s, coins %s, %s, %s.", name, Point(triangle->GetPoint(1)), Point(triangle->GetPoint(2)),
                            Point(triangle->GetPoint(3)));
}

void TriangleEdit::Tell(const char* what)
{
    SetAccessibleDescription(canvas, wxString::FromUTF8(what) + wxString::FromUTF8("\u00a0: ") + Where());
}

void TriangleEdit::PickAt(const wxPoint& scene)
{
    PutDown();
    const Grip taken = GripAt(canvas.ToPixel(scene));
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

void TriangleEdit::NextPart()
{
    grip.corner = (grip.corner + 1) % 4;
    Tell("Pris");
}

bool TriangleEdit::Key(int code, int step, wxPoint& cross)
{
    if (source == Source::Mouse)
    {
        // During a drag, Escape alone: it puts the triangle back.
        if (code != WXK_ESCAPE)
            return false;
        PutBack();
        return true;
    }
    switch (code)
    {
    case 'P':
        PickAt(cross);
        return true;
    case 'S':
        PickNext();
        if (Picked())
            cross = Handle();
        return true;
    }
    Triangle* const t = Picked();
    if (!t)
        return false;
    wxPoint by;
    switch (code)
    {
    case 'C':
        NextPart();
        cross = Handle();
        return true;
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        PutDown();
        return true;
    case WXK_ESCAPE:
        PutBack();
        return true;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        by = wxPoint(-step, 0);
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        by = wxPoint(step, 0);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        by = wxPoint(0, step);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        by = wxPoint(0, -step);
        break;
    default:
        return false;
    }
    // Every corner that moves, moves as far: corner 1 stands for the whole.
    const int followed = std::max(grip.corner, 1);
    const wxPoint before = t->GetPoint(followed);
    Move(by.x, by.y, CornersOf(*t));
    const wxPoint after = t->GetPoint(followed);
    // The cross goes along, as far as the triangle went (a step at most).
    cross += wxPoint(static_cast<int>(static_cast<long long>(after.x) - before.x),
                     static_cast<int>(static_cast<long long>(after.y) - before.y));
    Tell("Déplacé");
    return true;
}
