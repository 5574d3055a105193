#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "drawing/drawing.h"

// The way back from changes to the drawing: whole drawings (a drawing is
// tiny), the one on screen and those before and after it. No toolkit
// involved.
class DrawingHistory
{
public:
    // How many changes can be undone at most; older ones are forgotten.
    static constexpr std::size_t kCapacity = 100;

    explicit DrawingHistory(drawing::Drawing current = {});

    // Starts again from this drawing, with nothing to undo or redo.
    void Reset(drawing::Drawing current);

    // Notes the drawing as it is now. One that differs from the last noted is
    // a change: the last goes on the undo list and nothing can be redone any
    // more. True on a change.
    bool Note(const drawing::Drawing& now);

    bool CanUndo() const { return !before_.empty(); }
    bool CanRedo() const { return !after_.empty(); }

    // The drawing before the last change, which becomes the current one;
    // only when CanUndo().
    const drawing::Drawing& Undo();
    // The drawing that the last undo left, again; only when CanRedo().
    const drawing::Drawing& Redo();

    const drawing::Drawing& Current() const { return current_; }

private:
    drawing::Drawing current_;
    std::deque<drawing::Drawing> before_; // oldest first
    std::vector<drawing::Drawing> after_; // the next redo last
};
