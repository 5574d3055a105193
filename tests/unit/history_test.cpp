// The history of the drawing: undo gives back each drawing before a change,
// redo each one after, a new change ends what could be redone, and the
// oldest changes are forgotten past the capacity.

#include "history/drawinghistory.h"

#include <gtest/gtest.h>

#include <string>

#include "drawingprinter.h"

namespace
{

using drawing::Drawing;

// A drawing told apart from others by its background and triangle count.
Drawing Numbered(int number, int triangles = 0)
{
    Drawing drawing;
    drawing.background = {number % 256, number / 256, 7};
    for (int i = 0; i < triangles; ++i)
        drawing.triangles.push_back({"t" + std::to_string(i), {{{0, 0}, {10, 0}, {0, 10}}}, {1, 2, 3}, 1});
    return drawing;
}

TEST(DrawingHistory, UndoAndRedoWalkTheChangesBothWays)
{
    DrawingHistory history(Numbered(0));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Note(Numbered(0))) << "the same drawing is no change";
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(history.Note(Numbered(i, i)));

    for (int i = 2; i >= 0; --i)
    {
        ASSERT_TRUE(history.CanUndo());
        EXPECT_EQ(history.Undo(), Numbered(i, i));
        EXPECT_EQ(history.Current(), Numbered(i, i));
    }
    EXPECT_FALSE(history.CanUndo());
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(history.CanRedo());
        EXPECT_EQ(history.Redo(), Numbered(i, i));
    }
    EXPECT_FALSE(history.CanRedo());
}

TEST(DrawingHistory, ANewChangeEndsWhatCouldBeRedone)
{
    DrawingHistory history(Numbered(0));
    history.Note(Numbered(1));
    history.Note(Numbered(2));
    history.Undo();
    EXPECT_FALSE(history.Note(Numbered(1))) << "the drawing that undo gave is no change";
    EXPECT_TRUE(history.CanRedo());
    history.Note(Numbered(5));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(), Numbered(1));
    EXPECT_EQ(history.Undo(), Numbered(0));
}

TEST(DrawingHistory, HoldsTheLastHundredChanges)
{
    DrawingHistory history(Numbered(0));
    const int changes = static_cast<int>(DrawingHistory::kCapacity) + 20;
    for (int i = 1; i <= changes; ++i)
        history.Note(Numbered(i));
    int undone = 0;
    while (history.CanUndo())
    {
        EXPECT_EQ(history.Undo(), Numbered(changes - ++undone));
    }
    EXPECT_EQ(undone, 100);
    // All of them come back.
    while (history.CanRedo())
        history.Redo();
    EXPECT_EQ(history.Current(), Numbered(changes));
}

TEST(DrawingHistory, ResetForgetsEverything)
{
    DrawingHistory history(Numbered(0));
    history.Note(Numbered(1));
    history.Note(Numbered(2));
    history.Undo();
    history.Reset(Numbered(9));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Current(), Numbered(9));
}

} // namespace
