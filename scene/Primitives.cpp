#include "scene/Primitives.h"

// Placeholder until the solids are drawn.
void DrawJoint(short) {}
void DrawBox(double, double, double) {}
void DrawFingertip(short) {}
void DrawFloor(double) {}
