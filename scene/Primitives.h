#pragma once

// The solids the hand and object are built from, emitted in immediate mode into the
// current GL context, in the current modelview frame.

// Larger side and step counts are drawn as these: the working tables are sized for them.
inline constexpr short kMaxJointSides = 16;
inline constexpr short kMaxFingertipSteps = 20;

// Cylinder of radius 0.15 about z, from z = -0.2 to +0.2, with n sides; nothing for n <= 0.
void DrawJoint(short n);
// Box of extents a, b, c along x, y, z, centred at the origin.
void DrawBox(double a, double b, double c);
// Hemisphere of radius g_sceneParams.tipRadius, pole on +z, closed by a base disc facing -z;
// n longitude steps, n / 2 latitude steps; nothing for n < 2.
void DrawFingertip(short n);
// The checkerboard's outline in its plane: x from kFloorXMin to kFloorXMax, z from kFloorZMin
// to kFloorZMax.
inline constexpr int kFloorXMin = -20;
inline constexpr int kFloorXMax = 20;
inline constexpr int kFloorZMin = -20;
inline constexpr int kFloorZMax = 21;
// Checkerboard of 41 x 40 unit squares in the plane y = h; leaves the last square's colour.
void DrawFloor(double h);
