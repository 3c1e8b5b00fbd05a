#pragma once

// A window point in client coordinates (or screen coordinates where a caller says so).
struct Point {
    int x;
    int y;
};

// Mouse key flags as the view's handlers receive them.
enum MouseFlags : unsigned {
    kMouseLeftButton = 0x0001,
    kMouseRightButton = 0x0002,
    kMouseShift = 0x0004,
    kMouseControl = 0x0008,
    kMouseMiddleButton = 0x0010,
};
