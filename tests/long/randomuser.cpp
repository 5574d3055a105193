#include "randomuser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "dialoghooks.h"
#include "drawingprinter.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "randomrun.h"
#include "realinput.h"

RandomUser::RandomUser(RandomRun& run, const ModalDriver& dialogs) : run(run), dialogs(dialogs)
{
}

void RandomUser::StopMenus()
{
    popups.reset();
}

void RandomUser::Watch()
{
    frameGone = false;
    run.frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == run.frame)
            frameGone = true;
        event.Skip();
    });
    popups = std::make_unique<PopupWatch>(*run.frame, [this](wxMenu&) {
        popups->Then(40, [this] { TypeIntoPopup(); });
    });
}

void RandomUser::CloseHelp()
{
    wxHtmlHelpFrame* help = run.frame->GetHelp()->GetFrame();
    if (!help)
        return;
    help->Close(true);
    if (!WaitFor([&] { return run.frame->GetHelp()->GetFrame() == nullptr; }))
        run.Fail("the help window did not close");
}

// A canvas pixel: anywhere, inside a triangle, on a corner, or where the
// pointer was before.
wxPoint RandomUser::CanvasPoint()
{
    const wxSize size = run.frame->GetCanvas()->GetClientSize();
    wxPoint pixel(Uniform(run.steps, 0, std::max(0, size.x - 1)),
                  Uniform(run.steps, 0, std::max(0, size.y - 1)));
    const int n = run.frame->GetNumTri();
    const int kind = Uniform(run.steps, 0, 9);
    if (kind < 3 && n > 0)
    {
        const Triangle& t = *run.frame->GetTriangle(Uniform(run.steps, 0, n - 1));
        const wxPoint centre = (t.GetPoint(1) + t.GetPoint(2) + t.GetPoint(3)) / 3;
        pixel = SceneToPixel(*run.frame, centre.x + Uniform(run.steps, -3, 3), centre.y + Uniform(run.steps, -3, 3));
    }
    else if (kind == 3 && n > 0)
    {
        const Triangle& t = *run.frame->GetTriangle(Uniform(run.steps, 0, n - 1));
        const wxPoint corner = t.GetPoint(Uniform(run.steps, 1, 3));
        pixel = SceneToPixel(*run.frame, corner.x, corner.y);
    }
    else if (kind == 4 && !usedPoints.empty())
    {
        pixel = Pick(run.steps, usedPoints);
    }
    pixel.x = std::clamp(pixel.x, 0, std::max(0, size.x - 1));
    pixel.y = std::clamp(pixel.y, 0, std::max(0, size.y - 1));
    if (usedPoints.size() < 50)
        usedPoints.push_back(pixel);
    else
        usedPoints[static_cast<size_t>(Uniform(run.steps, 0, 49))] = pixel;
    return pixel;
}

wxPoint RandomUser::OnScreen(const wxPoint& pixel)
{
    return run.frame->GetCanvas()->ClientToScreen(pixel);
}

// A real click elsewhere (the menu bar, the toolbar) would not be the
// step that was chosen.
bool RandomUser::OverCanvas(const wxPoint& pixel)
{
    return wxFindWindowAtPoint(OnScreen(pixel)) == run.frame->GetCanvas();
}

// GTK lays the window out again at its next frames (up to a few, as each
// allocation may ask for another): that is done when the canvas fills the
// client area and a frame moves it no more; its moves on the X server are
// then settled.
void RandomUser::SettleLayout()
{
    const OpenGLCanvas& canvas = *run.frame->GetCanvas();
    Settled("the layout's request");
    for (int frame = 0; frame < 100; ++frame)
    {
        const wxRect before = canvas.GetScreenRect();
        if (!NextFrame(*run.frame))
        {
            run.Fail("the window drew no new frame");
            return;
        }
        if (canvas.GetClientSize() == run.frame->GetClientSize() && canvas.GetScreenRect() == before)
            return;
    }
    run.Fail("the canvas never took the window's new client area");
}

void RandomUser::Settled(const char* after)
{
    if (!Settle())
        run.Fail(std::string("the toolkit never settled after ") + after);
}

std::string RandomUser::Describe(const wxPoint& pixel)
{
    const wxPoint scene = run.frame->GetCanvas()->ToScene(pixel);
    return "(" + std::to_string(scene.x) + ", " + std::to_string(scene.y) + ")";
}

// The keyboard goes to the window under the pointer: over the canvas, in
// front.
void RandomUser::FocusMainWindow()
{
    wxUIActionSimulator simulator;
    const wxSize size = run.frame->GetCanvas()->GetClientSize();
    simulator.MouseMove(OnScreen(wxPoint(size.x / 2, size.y / 2)));
    run.frame->Raise();
    run.frame->GetCanvas()->SetFocus();
    Settled("the canvas took the focus");
}

void RandomUser::TypeIntoPopup()
{
    static const std::vector<int> moves = {WXK_DOWN, WXK_DOWN, WXK_UP, WXK_RIGHT, WXK_LEFT};
    std::vector<int> keys;
    std::string text;
    const int count = Uniform(run.answers, 0, 4);
    for (int i = 0; i < count; ++i)
        keys.push_back(Pick(run.answers, moves));
    keys.push_back(Chance(run.answers, 0.6) ? WXK_RETURN : WXK_ESCAPE);
    for (int key : keys)
        text += key == WXK_DOWN     ? " Down"
                : key == WXK_UP     ? " Up"
                : key == WXK_RIGHT  ? " Right"
                : key == WXK_LEFT   ? " Left"
                : key == WXK_RETURN ? " Return"
                                    : " Escape";
    run.Note("  in the menu:" + text);
    TypeKeys(keys);
    popups->Then(400, [this] { CloseLeftOpenMenu(); });
}

// Return on a submenu's item opens it; the user then leaves with Escape,
// once no dialog is up. (A key that reaches a dialog before it is on
// screen leaves GTK unable to show that dialog again.)
void RandomUser::CloseLeftOpenMenu()
{
    if (!popups->IsUp())
        return;
    if (!dialogs.AnyRunning())
    {
        run.Note("  in the menu: Escape Escape");
        TypeKeys({WXK_ESCAPE, WXK_ESCAPE});
    }
    popups->Then(400, [this] { CloseLeftOpenMenu(); });
}

void RandomUser::ReleaseOnCanvas()
{
    const wxPoint p = CanvasPoint();
    if (Chance(run.steps, 0.5) || !OverCanvas(p))
    {
        run.Note("left release event at " + Describe(p));
        SendCanvasMouse(*run.frame, wxEVT_LEFT_UP, p.x, p.y);
        return;
    }
    wxUIActionSimulator simulator;
    simulator.MouseMove(OnScreen(p));
    Settled("the pointer's move");
    const wxPoint q = CanvasPoint();
    // With drawing mode off, drags move triangles: more of them.
    if (Chance(run.steps, run.frame->IsDrawing() ? 0.3 : 0.6) && OverCanvas(q))
    {
        if (!run.frame->IsDrawing())
        {
            DragOnCanvas(p, q);
            return;
        }
        // A drag: only the release counts, the motion drags the free corner.
        run.Note("real drag from " + Describe(p) + " to " + Describe(q));
        simulator.MouseDown();
        simulator.MouseMove(OnScreen(q));
        Settled("the drag's move");
        simulator.MouseUp();
    }
    else
    {
        run.Note("real click at " + Describe(p));
        simulator.MouseClick();
    }
    Settled("the release");
}

// What a drag from one pixel to another does to the drawing, as the help
// tells it: the topmost triangle with a corner within 6 pixels of the press
// gives that corner, or else the topmost one under the press moves whole,
// by the pointer's distance in the scene; a drag shorter than 3 pixels
// moves nothing.
drawing::Drawing RandomUser::Dragged(const wxPoint& from, const wxPoint& to)
{
    drawing::Drawing drawing = run.frame->GetDrawing();
    const wxPoint shift = to - from;
    if (std::hypot(shift.x, shift.y) < 3.0)
        return drawing;
    const OpenGLCanvas& canvas = *run.frame->GetCanvas();
    const wxPoint press = canvas.ToScene(from);
    const wxPoint by = canvas.ToScene(to) - press;
    for (int i = static_cast<int>(drawing.triangles.size()) - 1; i >= 0; --i)
    {
        std::array<drawing::Point, 3>& corners = drawing.triangles[static_cast<size_t>(i)].corners;
        drawing::Point* nearest = nullptr;
        double best = 6.0;
        for (drawing::Point& corner : corners)
        {
            // The run's corners stay near the canvas: no pixel overflows.
            const wxPoint pixel = canvas.ToPixel(wxPoint(corner.x, corner.y));
            const double distance = std::hypot(pixel.x - from.x, pixel.y - from.y);
            if (distance <= best)
            {
                best = distance;
                nearest = &corner;
            }
        }
        const bool inside = run.frame->GetTriangle(i)->IsPointInTriangle(press.x, press.y);
        if (!nearest && !inside)
            continue;
        for (drawing::Point& corner : corners)
        {
            if (!nearest || &corner == nearest)
                corner = {corner.x + by.x, corner.y + by.y};
        }
        break;
    }
    return drawing;
}

void RandomUser::DragOnCanvas(const wxPoint& from, const wxPoint& to)
{
    const int moves = Uniform(run.steps, 1, 4);
    const bool escape = Chance(run.steps, 0.15);
    const drawing::Drawing before = run.frame->GetDrawing();
    const drawing::Drawing expected = escape ? before : Dragged(from, to);
    run.Note("real drag from " + Describe(from) + " to " + Describe(to) + " in " + std::to_string(moves) +
             (escape ? " moves, then Escape" : " moves"));
    if (escape)
    {
        // The pointer is over the canvas already.
        run.frame->Raise();
        run.frame->GetCanvas()->SetFocus();
        Settled("the canvas took the focus");
    }
    wxUIActionSimulator simulator;
    simulator.MouseDown();
    Settled("the press");
    for (int i = 1; i <= moves; ++i)
    {
        simulator.MouseMove(OnScreen(from + (to - from) * i / moves));
        Settled("the drag's move");
    }
    if (escape)
    {
        TypeKeys({WXK_ESCAPE});
        Settled("Escape");
    }
    simulator.MouseUp();
    Settled("the release");
    if (expected != before)
        ++run.drags;
    if (run.frame->GetDrawing() != expected)
    {
        std::ostringstream text;
        drawing::PrintTo(expected, &text);
        run.Fail("the drag gave " + SceneText(*run.frame) + " where the run expects " + text.str());
    }
}

void RandomUser::MoveOnCanvas()
{
    const wxPoint p = CanvasPoint();
    if (Chance(run.steps, 0.5) || !OverCanvas(p))
    {
        run.Note("motion event to " + Describe(p));
        SendCanvasMouse(*run.frame, wxEVT_MOTION, p.x, p.y);
        return;
    }
    run.Note("real motion to " + Describe(p));
    wxUIActionSimulator simulator;
    simulator.MouseMove(OnScreen(p));
    Settled("the pointer's move");
}

void RandomUser::PressDessiner()
{
    wxToolBar& tools = *run.frame->GetMyToolbar();
    if (!tools.IsShown())
    {
        // The user brings the toolbar back to reach the tool.
        run.Note("menu: Barre d'outils, to reach Dessiner");
        run.frame->GetMenuBar()->Check(ID_TOOLBAR, true);
        SendCommand(*run.frame, ID_TOOLBAR);
        return;
    }
    if (!tools.GetToolEnabled(ID_DRAW))
    {
        run.Note("Dessiner is disabled");
        return;
    }
    run.Note("Dessiner");
    // As a click does: the tool toggles, then its command comes.
    tools.ToggleTool(ID_DRAW, !tools.GetToolState(ID_DRAW));
    SendCommand(*run.frame, ID_DRAW);
}

void RandomUser::RightClick()
{
    const wxPoint p = CanvasPoint();
    if (!OverCanvas(p))
    {
        run.Note("no right click: the pointer would not be over the canvas");
        return;
    }
    run.Note("real right click at " + Describe(p));
    popups->RightClick(OnScreen(p));
    if (const ::testing::AssertionResult done = popups->OpenedAndClosed(); !done)
        run.Fail(done.message());
    Settled("the context menu");
}

void RandomUser::MenuCommand()
{
    struct Command
    {
        int id;
        const char* name;
    };
    static const std::vector<Command> commands = {
        {ID_NEW, "Nouveau"},       {ID_OPEN, "Ouvrir"},
        {ID_SAVE, "Enregistrer"},  {ID_TRAIT, "Epaisseur du trait"},
        {ID_COLOR, "Couleur"},     {ID_BGCOLOR, "Couleur du fond"},
        {ID_MANAGE, "Gestion des triangles"}, {ID_VERSION, "Version"},
        {ID_TOOLBAR, "Barre d'outils"}, {ID_HELP, "Ouvrir l'aide"},
    };
    const Command& c = Pick(run.steps, commands);
    // A disabled item cannot be chosen.
    if (!run.frame->GetMenuBar()->IsEnabled(c.id))
    {
        run.Note(std::string("menu: ") + c.name + " is disabled");
        return;
    }
    run.Note(std::string("menu: ") + c.name);
    // Choosing a check item flips its mark before the command comes.
    if (c.id == ID_TOOLBAR)
        run.frame->GetMenuBar()->Check(ID_TOOLBAR, !run.frame->GetMenuBar()->IsChecked(ID_TOOLBAR));
    SendCommand(*run.frame, c.id);
}

void RandomUser::Accelerator()
{
    static const std::vector<std::pair<char, const char*>> keys = {
        {'n', "Ctrl-N"}, {'o', "Ctrl-O"}, {'s', "Ctrl-S"}, {'b', "Ctrl-B"}, {'f', "Ctrl-F"},
        {'e', "Ctrl-E"}, {'c', "Ctrl-C"}, {'g', "Ctrl-G"}, {'v', "Ctrl-V"}, {'h', "Ctrl-H"}};
    const auto& key = Pick(run.steps, keys);
    run.Note(std::string("real key ") + key.second);
    FocusMainWindow();
    wxUIActionSimulator simulator;
    simulator.Char(key.first, wxMOD_CONTROL);
    Settled("the shortcut");
}

void RandomUser::PlainKeys()
{
    static const std::vector<std::pair<int, const char*>> keys = {
        {WXK_ESCAPE, "Escape"}, {WXK_RETURN, "Return"}, {WXK_DOWN, "Down"}, {WXK_LEFT, "Left"},
        {WXK_DELETE, "Delete"}, {WXK_SPACE, "Space"},   {'a', "a"},         {'z', "z"}};
    const auto& key = Pick(run.steps, keys);
    run.Note(std::string("real key ") + key.second);
    FocusMainWindow();
    TypeKeys({key.first});
    Settled("the key");
}

void RandomUser::Resize()
{
    const wxSize size(Uniform(run.steps, 300, 900), Uniform(run.steps, 300, 800));
    run.Note("window size " + std::to_string(size.x) + " x " + std::to_string(size.y));
    run.frame->SetSize(size);
    SettleLayout();
}

void RandomUser::Quit()
{
    if (Chance(run.steps, 0.5))
    {
        run.Note("menu: Quitter");
        SendCommand(*run.frame, ID_EXIT);
    }
    else
    {
        run.Note("real key Ctrl-W");
        FocusMainWindow();
        wxUIActionSimulator simulator;
        simulator.Char('w', wxMOD_CONTROL);
    }
    if (!WaitFor([&] { return frameGone; }))
        run.Fail("Quitter did not close the main window");
}

// Undo or redo, checked at once against the run's own history.
void RandomUser::UndoOrRedo()
{
    const bool undo = Chance(run.steps, 0.65);
    const bool withinTriangle = run.frame->GetCurPoint() > 0;
    run.Note(undo ? "undo" : "redo");
    SendCommand(*run.frame, undo ? ID_UNDO : ID_REDO);
    ++(undo ? run.undos : run.redos);
    const drawing::Drawing expected =
        undo ? run.history.AfterUndo(withinTriangle) : run.history.AfterRedo();
    if (run.frame->GetDrawing() != expected)
        run.Fail(std::string(undo ? "undo" : "redo") + " gave " + SceneText(*run.frame) + " where the run expects " +
                 [&] {
                     std::ostringstream text;
                     drawing::PrintTo(expected, &text);
                     return text.str();
                 }());
    if (run.frame->IsDrawing() || run.frame->GetCurPoint() != 0)
        run.Fail("undo and redo leave drawing mode");
}

void RandomUser::OneStep()
{
    enum Action
    {
        kRelease,
        kMove,
        kDessiner,
        kRightClick,
        kMenu,
        kAccelerator,
        kKeys,
        kResize,
        kQuit,
        kUndo // last: without it, every other step is drawn as before
    };
    // The user's mood changes every few dozen steps: long spells of
    // drawing fill the table, spells of menus and dialogs edit and file
    // it, mixed ones interleave everything.
    if (--moodStepsLeft <= 0)
    {
        mood = Uniform(run.steps, 0, 2);
        moodStepsLeft = Uniform(run.steps, 20, 100);
        run.Note(mood == 0 ? "mood: mixed" : mood == 1 ? "mood: drawing" : "mood: menus");
    }
    const bool drawing = run.frame->IsDrawing();
    // Release, move, Dessiner, right click, menu, accelerator, keys, size, quit.
    static const std::vector<double> kMixed = {26, 16, 12, 8, 14, 7, 3, 2, 0.3};
    static const std::vector<double> kMenus = {10, 5, 5, 20, 30, 15, 5, 2, 0.5};
    std::vector<double> weights = mood == 2 ? kMenus : kMixed;
    if (mood == 1)
        weights = {70, 15, drawing ? 1.0 : 30.0, 2, 1, 1, 1, 0.3, 0};
    weights.push_back(run.undoSteps ? (mood == 1 ? 3.0 : 8.0) : 0.0);
    std::discrete_distribution<int> choose(weights.begin(), weights.end());
    switch (choose(run.steps))
    {
    case kRelease: ReleaseOnCanvas(); break;
    case kMove: MoveOnCanvas(); break;
    case kDessiner: PressDessiner(); break;
    case kRightClick: RightClick(); break;
    case kMenu: MenuCommand(); break;
    case kAccelerator: Accelerator(); break;
    case kKeys: PlainKeys(); break;
    case kResize: Resize(); break;
    case kQuit: Quit(); break;
    case kUndo: UndoOrRedo(); break;
    }
}

