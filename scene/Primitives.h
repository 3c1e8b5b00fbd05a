#pragma once

// The solids the hand and object are built from, emitted in immediate mode into the
// current GL context, in the current modelview frame.
void DrawJoint(short n);
void DrawBox(double a, double b, double c);
void DrawFingertip(short n);
void DrawFloor(double h);
