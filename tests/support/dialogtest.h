#pragma once

// What the dialog tests share: the main window with its dialogs, a triangle
// drawn with the mouse, and the three ways the user leaves a dialog.

#include <initializer_list>

#include <wx/colour.h>
#include <wx/dialog.h>

#include "dialoghooks.h"
#include "guitest.h"
#include "mainframe/mainframe.h"
#include "scenesetup.h"

namespace dialogtest
{
// The three ways the user leaves a dialog, each for real.
enum class Way
{
    Ok,
    CloseBox,
    Escape
};

inline const char* Name(Way way)
{
    switch (way)
    {
    case Way::Ok: return "OK";
    case Way::CloseBox: return "close box";
    case Way::Escape: return "Escape";
    }
    return "?";
}

inline void Leave(wxDialog& dialog, Way way)
{
    switch (way)
    {
    case Way::Ok:
        ClickForReal(*dialog.FindWindow(wxID_OK));
        break;
    case Way::CloseBox:
        SendCloseBox(dialog);
        break;
    case Way::Escape:
        TypeEscape(dialog);
        break;
    }
}

inline const Way kWays[] = {Way::Ok, Way::CloseBox, Way::Escape};

inline int CancelOr(Way way, int okCode)
{
    return way == Way::Ok ? okCode : wxID_CANCEL;
}
} // namespace dialogtest

class DialogsTest : public MainFrameTest
{
protected:
    // A triangle drawn with the mouse, as the user makes one.
    Triangle& DrawTriangle(std::initializer_list<wxPoint> corners)
    {
        StartDrawing(*frame);
        ReleaseAt(*frame, corners);
        return *frame->GetTriangle(frame->GetNumTri() - 1);
    }

    // One corner entered in drawing mode, with the pointer dragging a segment.
    void StartConstruction()
    {
        StartDrawing(*frame);
        ReleaseAt(*frame, {{-100, 0}});
        const wxPoint pointer = SceneToPixel(*frame, 100, 0);
        SendCanvasMouse(*frame, wxEVT_MOTION, pointer.x, pointer.y);
        ASSERT_TRUE(ColourNear(SceneColour(*frame, 0, 0), kBlack)) << "construction segment shown";
    }
};
