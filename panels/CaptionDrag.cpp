/*
 * Confines the cursor to the parent, then subtracts the grab offset to get the window's top left.
 */
#include "panels/CaptionDrag.h"

#include <algorithm>

Point DraggedWindowPosition(Point cursor, Point grabOffset, int parentWidth, int parentHeight) {
    // The inner max keeps the upper bound at 0 for an empty parent, as clamp needs ordered bounds.
    const int x = std::clamp(cursor.x, 0, std::max(0, parentWidth - 1));
    const int y = std::clamp(cursor.y, 0, std::max(0, parentHeight - 1));
    return {x - grabOffset.x, y - grabOffset.y};
}
