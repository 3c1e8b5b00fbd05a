#pragma once

#include "platform/PlatformTypes.h"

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
