#include "scene/SceneExtent.h"

#include <algorithm>
#include <cmath>

#include "analysis/HandChain.h"
#include "scene/Scene.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A joint is a cylinder of radius 0.15 and half-height 0.2: every point of it lies this close
// to its centre; a link box, 0.15 wide, lies closer to its axis still.
const double kJointReach = std::hypot(0.15, 0.2);

// Follows the hand's chain as the scene draws it, with an affine matrix in place of the
// modelview, and keeps the farthest any solid reaches from a centre.
struct ReachWalker {
    ScenePoint from;
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    double reach = 0;

    void Multiply(const double r[3][4]) {
        double out[3][4];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                out[i][j] = m[i][0] * r[0][j] + m[i][1] * r[1][j] + m[i][2] * r[2][j] +
                            (j == 3 ? m[i][3] : 0.0);
        std::copy(&out[0][0], &out[0][0] + 12, &m[0][0]);
    }
    void Rotate(double degrees, double x, double y, double z) {
        const double n = std::sqrt(x * x + y * y + z * z);
        if (n == 0) return;
        x /= n, y /= n, z /= n;
        const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
        const double r[3][4] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0},
                                {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0},
                                {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0}};
        Multiply(r);
    }
    void Translate(double x, double y, double z) {
        const double r[3][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}};
        Multiply(r);
    }
    // The solid at the current origin reaches this far from it.
    void Reach(double around) {
        const double dx = m[0][3] - from.x, dy = m[1][3] - from.y, dz = m[2][3] - from.z;
        reach = std::max(reach, std::sqrt(dx * dx + dy * dy + dz * dz) + around);
    }
    void Joint() { Reach(kJointReach); }
    void Link(double) {}  // between two joints, thinner than either
    void Tip() { Reach(std::max(std::abs(tipRadius), kJointReach)); }
    void Object(double side) {
        const double half = std::abs(side) / 2, depth = kObjectThickness / 2;
        Reach(std::sqrt(2 * half * half + depth * depth));
    }
    double tipRadius = 0;
};

}  // namespace

ScenePoint ObjectCentre(const SimFrame& frame) {
    const SceneParams p = SceneParamsFrom(frame);
    ReachWalker walker{{0, 0, 0}};
    hand::WalkObject(p, walker);
    return {walker.m[0][3], walker.m[1][3], walker.m[2][3]};
}

SceneExtent HandAndObjectExtent(const SimFrame& frame) {
    const SceneParams p = SceneParamsFrom(frame);
    const ScenePoint c = ObjectCentre(frame);
    double radius = 0;
    const auto walk = [&](auto chain) {
        ReachWalker walker{c};
        walker.tipRadius = p.tipRadius;
        chain(walker);
        radius = std::max(radius, walker.reach);
    };
    walk([&](ReachWalker& w) { hand::WalkFirstFinger(p, w); });
    walk([&](ReachWalker& w) { hand::WalkSecondFinger(p, w); });
    walk([&](ReachWalker& w) { hand::WalkObject(p, w); });
    return {c, radius};
}
