/*
 * Takes GrownView's picture while both its sides fit kLargestSide, and otherwise the plain canvas
 * of the size asked.
 */
#include "export/pictureview.h"

namespace exportimage
{

View DefaultView(const drawing::Drawing& drawing, int width, int height)
{
    const View grown = GrownView(drawing, width, height);
    if (grown.width <= kLargestSide && grown.height <= kLargestSide)
        return grown;
    return CanvasView(width, height);
}

} // namespace exportimage
