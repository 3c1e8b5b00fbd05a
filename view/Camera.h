#pragma once

#include "view/ViewTypes.h"

// Per-step increments of the zoom fly in progress: written at its first step, read by the rest.
extern Vec3 g_centerStep;
extern double g_dFovyStep;

// What one repaint does for navigation, in the order the conditions are tried.
enum class NavigationBranch { kZoomFly, kZoomReset, kRotation, kFrame };

struct NavigationFlags {
    int zoomFly;
    int zoomSelect;
    int lButtonDown;
    int zoomReset;
    int rotateFly;
};

// The fly waits while its rectangle is still being selected or the button is held.
NavigationBranch SelectNavigationBranch(const NavigationFlags& flags);

// Only something drawn counts as a pick: depth strictly between the near and far planes.
bool IsPickDepth(float depth);

// GL window y of a client point: the viewport height minus y (not minus y minus one).
double WindowY(int viewportHeight, double y);

// Whether a GL window point lies on a pixel of the viewport at (x, y), width by height: only
// there does a read of the depth buffer say anything.
bool InsideViewport(int x, int y, int width, int height, double windowX, double windowY);

// Centre of the zoom rectangle, each coordinate halved with truncation towards zero.
Point RectangleCentre(Point anchor, Point release);

// Field of view the zoom flies to: the current one scaled by the rectangle's height over the
// viewport height. The height counts whichever way the rectangle was dragged; a flat rectangle
// (a click) keeps the current field of view, so the fly only re-centres.
double ZoomTargetFovy(double fovy, int viewportHeight, Point anchor, Point release);

struct ZoomIncrements {
    Vec3 center;
    double fovy;
};

// Increments that take the bases to the targets in the given number of steps.
ZoomIncrements ZoomStepIncrements(Vec3 targetCenter, Vec3 centerBase, double targetFovy,
                                  double fovyBase, int steps);

// Centre and field of view after n steps from the bases.
Vec3 ZoomCenterAt(Vec3 centerBase, Vec3 step, int n);
double ZoomFovyAt(double fovyBase, double step, int n);

// Eye x and z after step k of n on the straight line from the base towards the picked point.
EyeXZ RotationEyeAt(EyeXZ eyeBase, Vec3 pick, int k, int n);
