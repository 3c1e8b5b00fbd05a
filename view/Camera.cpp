/*
 * The arithmetic behind the view's navigation: which step a repaint takes, what counts as a pick
 * and where the camera stands after a given step. Positions are worked out from the base and the
 * step number instead of being added up, so rounding errors do not pile up over a fly.
 */
#include "view/Camera.h"

#include <cstdlib>

Vec3 g_centerStep = {0, 0, 0};
double g_dFovyStep = 0;

// A zoom fly that has to wait does not block the rest: reset, rotation or a plain frame still gets
// its turn.
NavigationBranch SelectNavigationBranch(const NavigationFlags& flags) {
    if (flags.zoomFly && !flags.zoomSelect && !flags.lButtonDown) return NavigationBranch::kZoomFly;
    if (flags.zoomReset) return NavigationBranch::kZoomReset;
    if (flags.rotateFly) return NavigationBranch::kRotation;
    return NavigationBranch::kFrame;
}

bool IsPickDepth(float depth) {
    return depth > 0.0f && depth < 1.0f;
}

double WindowY(int viewportHeight, double y) {
    return viewportHeight - y;
}

bool InsideViewport(int x, int y, int width, int height, double windowX, double windowY) {
    // Written so that a point that is not a number is outside too.
    return windowX >= x && windowX < double(x) + width && windowY >= y &&
           windowY < double(y) + height;
}

Point RectangleCentre(Point anchor, Point release) {
    return {(anchor.x + release.x) / 2, (anchor.y + release.y) / 2};
}

// With fovy 20, a viewport 400 high and a rectangle 100 high, the result is 20 / 400 * 100 = 5.
double ZoomTargetFovy(double fovy, int viewportHeight, Point anchor, Point release) {
    const int height = std::abs(release.y - anchor.y);
    if (height == 0) return fovy;
    return fovy / viewportHeight * height;
}

ZoomIncrements ZoomStepIncrements(Vec3 targetCenter, Vec3 centerBase, double targetFovy,
                                  double fovyBase, int steps) {
    return {{(targetCenter.x - centerBase.x) / steps, (targetCenter.y - centerBase.y) / steps,
             (targetCenter.z - centerBase.z) / steps},
            (targetFovy - fovyBase) / steps};
}

Vec3 ZoomCenterAt(Vec3 centerBase, Vec3 step, int n) {
    return {centerBase.x + n * step.x, centerBase.y + n * step.y, centerBase.z + n * step.z};
}

double ZoomFovyAt(double fovyBase, double step, int n) {
    return fovyBase + n * step;
}

EyeXZ RotationEyeAt(EyeXZ eyeBase, Vec3 pick, int k, int n) {
    return {k * pick.x / n + (n - k) * eyeBase.x / n, k * pick.z / n + (n - k) * eyeBase.z / n};
}
