#pragma once

#include "platform/PlatformTypes.h"

// Where a child window dragged by its caption goes. As the window system does while a child
// window is moved, the cursor stays confined to the parent's client area, so the caption can
// never be lost outside the parent.
//   cursor: the cursor in the parent's client coordinates
//   grabOffset: where the caption was grabbed, relative to the window's top left
Point DraggedWindowPosition(Point cursor, Point grabOffset, int parentWidth, int parentHeight);
