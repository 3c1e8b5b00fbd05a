#pragma once

// A window point in client coordinates (or screen coordinates where a caller says so).
struct Point {
    int x;
    int y;
};

struct Vec3 {
    double x;
    double y;
    double z;
};

// The eye's horizontal position; its height is kept apart.
struct EyeXZ {
    double x;
    double z;
};

// Mouse key flags as the view's handlers receive them.
enum MouseFlags : unsigned {
    kMouseLeftButton = 0x0001,
    kMouseRightButton = 0x0002,
    kMouseShift = 0x0004,
    kMouseControl = 0x0008,
    kMouseMiddleButton = 0x0010,
};
