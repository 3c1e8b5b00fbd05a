#pragma once

#include "view/ViewTypes.h"

// Where the picture is seen from: the look-at centre and eye, and the vertical field of view
// in degrees. The up direction is always +y.
struct CameraPose {
    Vec3 center;
    Vec3 eye;
    double fovy;
};

// The camera the view starts with.
inline constexpr CameraPose kInitialCamera = {{0, -1, 0}, {10, -2, 20}, 20};
