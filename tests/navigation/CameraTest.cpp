/*
 * Checks the arithmetic behind picking, zooming and rotating the view by calling the functions of
 * view/Camera.h with plain numbers, so no window is involved. The tests share no state and can run
 * in any order. Most are tables of inputs and expected results, with rows chosen at the
 * boundaries. The fly tests follow a movement instead: increments are worked out once from base,
 * target and step count, and each position is then asked for by its step number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view/Camera.h"

namespace {

// The rows fix this order: zoomFly, unless zoomSelect or lButtonDown holds it back, then
// zoomReset, then rotateFly, and kFrame when nothing applies. A fly that is held back does not
// block the rest: with {1, 1, 1, 0, 1} the rotation runs.
TEST(NavigationBranchTest, FirstMatchingConditionWins) {
    struct Case {
        // The rows fill the flags by position, so reordering the members of NavigationFlags would
        // silently change what each row means.
        NavigationFlags flags;  // zoomFly, zoomSelect, lButtonDown, zoomReset, rotateFly
        NavigationBranch expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, NavigationBranch::kFrame},
        {{1, 0, 0, 0, 0}, NavigationBranch::kZoomFly},
        // The fly waits while the rectangle is being selected or the button is held.
        {{1, 1, 0, 0, 0}, NavigationBranch::kFrame},
        {{1, 0, 1, 0, 0}, NavigationBranch::kFrame},
        {{1, 1, 0, 1, 0}, NavigationBranch::kZoomReset},
        // A reset chosen during a fly waits for the fly to finish.
        {{1, 0, 0, 1, 0}, NavigationBranch::kZoomFly},
        {{0, 0, 0, 1, 1}, NavigationBranch::kZoomReset},
        {{0, 0, 0, 0, 1}, NavigationBranch::kRotation},
        {{1, 0, 0, 0, 1}, NavigationBranch::kZoomFly},
        {{1, 1, 1, 0, 1}, NavigationBranch::kRotation},
    };
    for (const Case& c : cases) {
        const NavigationFlags& f = c.flags;
        EXPECT_EQ(SelectNavigationBranch(f), c.expected)
            << f.zoomFly << f.zoomSelect << f.lButtonDown << f.zoomReset << f.rotateFly;
    }
}

// NaN is false in every comparison, so a test for depth > 0 and depth < 1 rejects it, while one
// that only excludes depth <= 0 or depth >= 1 would let it through. The last two accepted rows are
// the floats next to 0 and 1, which rules out any margin at the ends.
TEST(PickDepthTest, OnlyStrictlyBetweenNearAndFar) {
    struct Case {
        float depth;
        bool pick;
    };
    const Case cases[] = {
        {0.0f, false},
        {1.0f, false},
        {-0.25f, false},
        {1.5f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {0.5f, true},
        {std::numeric_limits<float>::denorm_min(), true},
        {std::nextafter(1.0f, 0.0f), true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPickDepth(c.depth), c.pick) << c.depth;
}

// The flip is height − y, not height − 1 − y: row 0 gives 400 and row 399 gives 1. Fractions must
// survive, as in 400 − 10.75 = 389.25.
TEST(WindowYTest, ViewportHeightMinusY) {
    EXPECT_EQ(WindowY(400, 150), 250);
    EXPECT_EQ(WindowY(400, 0), 400);
    EXPECT_EQ(WindowY(400, 399), 1);
    EXPECT_EQ(WindowY(400, 10.75), 389.25);
}

// The lower edges belong to the viewport and the upper ones do not: in a width of 800, x = 0 is
// inside and x = 800 outside. The values of ±1e12 do not fit an int, so the coordinates must be
// compared as doubles, not converted first.
TEST(InsideViewportTest, OnlyPointsOnAPixelOfTheViewport) {
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, true},
        {799.9, 399.9, true},
        {800, 10, false},
        {10, 400, false},
        {-0.5, 10, false},
        {10, -0.5, false},
        {-1e12, 10, false},
        {1e12, 10, false},
        {std::nan(""), 10, false},
        {10, std::nan(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsideViewport(0, 0, 800, 400, c.x, c.y), c.inside) << c.x << ", " << c.y;
    // A viewport away from the window's origin.
    EXPECT_FALSE(InsideViewport(10, 20, 100, 50, 5, 30));
    // The viewport covers x from 10 to just under 110 and y from 20 to just under 70, so its own
    // corner is inside.
    EXPECT_TRUE(InsideViewport(10, 20, 100, 50, 10, 20));
    EXPECT_FALSE(InsideViewport(10, 20, 100, 50, 110, 30));
    // An empty viewport contains no point, not even its origin.
    EXPECT_FALSE(InsideViewport(0, 0, 0, 0, 0, 0));
}

// Integer division drops the fraction: (100 + 301) / 2 is 200. For −3 and 0 it gives −1, where a
// right shift would give −2. Swapping the corners changes nothing.
TEST(RectangleCentreTest, HalvesTruncateTowardsZero) {
    struct Case {
        Point anchor, release, centre;
    };
    const Case cases[] = {
        {{100, 100}, {300, 200}, {200, 150}}, {{300, 200}, {100, 100}, {200, 150}},
        {{100, 100}, {301, 201}, {200, 150}}, {{50, 60}, {50, 60}, {50, 60}},
        {{-3, -5}, {0, 0}, {-1, -2}},
    };
    for (const Case& c : cases) {
        const Point centre = RectangleCentre(c.anchor, c.release);
        EXPECT_EQ(centre.x, c.centre.x);
        EXPECT_EQ(centre.y, c.centre.y);
    }
}

// The target is fovy × |height of the rectangle| / viewport height: 20 × 100 / 400 = 5, whichever
// way the drag went. A height of zero would give a field of view of 0, so clicks and flat drags
// must return the old value.
TEST(ZoomTargetFovyTest, ScalesByRectangleHeightOverViewport) {
    struct Case {
        const char* name;
        double fovy;
        int viewportHeight;
        Point anchor, release;
        double target;
    };
    const Case cases[] = {
        {"downward drag", 20, 400, {100, 100}, {300, 200}, 5},
        {"upward drag zooms the same", 20, 400, {300, 200}, {100, 100}, 5},
        {"leftward and upward", 20, 400, {300, 200}, {500, 100}, 5},
        {"width plays no part", 20, 400, {0, 100}, {399, 200}, 5},
        {"partly flown fov", 12.5, 500, {10, 10}, {20, 210}, 5},
        {"taller than the view widens", 20, 400, {0, 0}, {10, 800}, 40},
        {"click keeps the fov", 20, 400, {150, 120}, {150, 120}, 20},
        {"flat drag keeps the fov", 7.5, 400, {100, 120}, {300, 120}, 7.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZoomTargetFovy(c.fovy, c.viewportHeight, c.anchor, c.release), c.target)
            << c.name;
    }
}

TEST(ZoomFlyTest, TenStepsReachTheTargetWithoutOvershoot) {
    const Vec3 base = {0, 1, 0};
    const Vec3 target = {3, -2, 5.5};
    // The target comes before the base in both pairs. Each increment is (target − base) / steps,
    // so fovy gets (5 − 20) / 10 = −1.5 and y gets (−2 − 1) / 10 = −0.3.
    const ZoomIncrements inc = ZoomStepIncrements(target, base, 5, 20, 10);
    EXPECT_DOUBLE_EQ(inc.fovy, -1.5);
    EXPECT_DOUBLE_EQ(inc.center.x, 0.3);
    EXPECT_DOUBLE_EQ(inc.center.y, -0.3);
    EXPECT_DOUBLE_EQ(inc.center.z, 0.55);

    double previousFovy = 20;
    for (int n = 1; n <= 10; ++n) {
        // Each value is computed from the base and n, not from the step before: n = 4 gives 20 − 6
        // = 14.
        const double fovy = ZoomFovyAt(20, inc.fovy, n);
        EXPECT_LT(fovy, previousFovy) << n;
        EXPECT_GE(fovy, 5 - 1e-12) << n;
        previousFovy = fovy;
    }
    const Vec3 end = ZoomCenterAt(base, inc.center, 10);
    EXPECT_NEAR(end.x, target.x, 1e-12);
    EXPECT_NEAR(end.y, target.y, 1e-12);
    EXPECT_NEAR(end.z, target.z, 1e-12);
    EXPECT_NEAR(ZoomFovyAt(20, inc.fovy, 10), 5, 1e-12);

    const Vec3 halfway = ZoomCenterAt(base, inc.center, 5);
    EXPECT_NEAR(halfway.x, 1.5, 1e-12);
    EXPECT_NEAR(halfway.y, -0.5, 1e-12);
    EXPECT_NEAR(halfway.z, 2.75, 1e-12);
}

// The differences are exactly zero, so exact comparison is right here: any remainder would make a
// resting view drift.
TEST(ZoomFlyTest, SameTargetAsBaseStandsStill) {
    const ZoomIncrements inc = ZoomStepIncrements({1, 2, 3}, {1, 2, 3}, 20, 20, 10);
    EXPECT_EQ(inc.fovy, 0);
    EXPECT_EQ(inc.center.x, 0);
    EXPECT_EQ(inc.center.y, 0);
    EXPECT_EQ(inc.center.z, 0);
}

// Only x and z move; the pick's height of 7 plays no part. After 25 of 100 steps the eye is at x =
// 10 − 3.5 = 6.5 and z = 20 − 4.5 = 15.5. Step 0 must return the base exactly, so that the
// rotation starts without a jump.
TEST(RotationTest, EyeMovesOnAStraightLineToThePick) {
    const EyeXZ base = {10, 20};
    const Vec3 pick = {-4, 7, 2};
    const EyeXZ first = RotationEyeAt(base, pick, 0, 100);
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.z, 20);
    const EyeXZ last = RotationEyeAt(base, pick, 100, 100);
    EXPECT_NEAR(last.x, -4, 1e-12);
    EXPECT_NEAR(last.z, 2, 1e-12);
    for (int k : {1, 25, 50, 99}) {
        const EyeXZ eye = RotationEyeAt(base, pick, k, 100);
        const double t = k / 100.0;
        EXPECT_NEAR(eye.x, 10 + t * (-4 - 10), 1e-12) << k;
        EXPECT_NEAR(eye.z, 20 + t * (2 - 20), 1e-12) << k;
    }
}

}  // namespace
