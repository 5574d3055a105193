#pragma once

// The pointer's shape over a window, taken by name from the desktop's cursor
// theme, as GTK's own widgets take theirs. The toolkit's stock cursors reach
// some shapes only through old X11 glyphs that the theme does not draw.

class wxWindow;

enum class PointerShape
{
    Default, // the window's parent's: the usual arrow
    Move,    // four arrows: what a press will move
    Corner   // a cross-hair: the corner a press will take
};

// Sets the shape, unless the window already has it.
void SetPointerShape(wxWindow& window, PointerShape shape);

// The theme's cursor that a shape is shown with (none for Default), for
// comparison.
struct _GdkCursor;
_GdkCursor* ThemeCursor(wxWindow& window, PointerShape shape);
