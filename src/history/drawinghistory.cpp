/*
 * Undo and Redo shift whole drawings between two stacks on either side of current_, one step per
 * call.
 */
#include "history/drawinghistory.h"

#include <utility>

DrawingHistory::DrawingHistory(drawing::Drawing current) : current_(std::move(current)) {}

void DrawingHistory::Reset(drawing::Drawing current)
{
    current_ = std::move(current);
    before_.clear();
    after_.clear();
}

bool DrawingHistory::Note(const drawing::Drawing& now)
{
    if (now == current_)
        return false;
    before_.push_back(std::move(current_));
    if (before_.size() > kCapacity)
        before_.pop_front();
    current_ = now;
    after_.clear();
    return true;
}

const drawing::Drawing& DrawingHistory::Undo()
{
    after_.push_back(std::move(current_));
    current_ = std::move(before_.back());
    before_.pop_back();
    return current_;
}

const drawing::Drawing& DrawingHistory::Redo()
{
    // Needs no capacity check: Redo only gives back places that Undo freed in before_, since Note
    // empties after_ whenever it adds an entry.
    before_.push_back(std::move(current_));
    current_ = std::move(after_.back());
    after_.pop_back();
    return current_;
}
