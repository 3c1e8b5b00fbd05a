/*
 * Computes where a planar chain of links ends up for given joint angles, and searches for the
 * angles that bring its rim centre to a goal. Headings run counterclockwise in degrees from +y, so
 * 180 points down. SolveFinger works in radians inside and calls Forward in each iteration for the
 * pose its Jacobian needs, then once more to judge the result. Nothing is kept between calls.
 */
#include "tools/HandKinematics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sample {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Heading difference folded into (-180, 180].
double HeadingDifference(double a, double b) {
    // fmod lands inside (-360, 360), so one correction is enough: 270 becomes -90 and -180 becomes
    // 180.
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

}  // namespace

Point2 Direction(double headingDeg) {
    const double h = headingDeg * kDegree;
    return {-std::sin(h), std::cos(h)};
}

double HeadingOf(Point2 d) {
    return std::atan2(-d.x, d.y) / kDegree;
}

FingerPose Forward(const FingerChain& chain, const JointAngles& angleDeg) {
    FingerPose pose = {};
    Point2 p = chain.base;
    double heading = 180.0;
    for (int k = 0; k < chain.links; ++k) {
        pose.joint[k] = p;
        // Angles add up along the chain and the sum is not folded: with turn 1 and three angles of
        // 90 the heading ends at 450, so comparisons must fold it.
        heading += chain.turn * angleDeg[k];
        const Point2 d = Direction(heading);
        const double length = 2.0 * chain.halfLength[k];
        p = {p.x + length * d.x, p.y + length * d.y};
    }
    pose.joint[chain.links] = p;
    pose.rimCentre = p;
    const Point2 d = Direction(heading);
    pose.pole = {p.x + chain.tipRadius * d.x, p.y + chain.tipRadius * d.y};
    pose.heading = heading;
    return pose;
}

// angleDeg is the starting guess and receives the result, even when the goal is missed; only the
// early return on a near-singular matrix leaves it as it was. chain.links must not exceed
// kMaxLinks.
bool SolveFinger(const FingerChain& chain, const TipGoal& goal, const JointAngles& rest,
                 JointAngles& angleDeg) {
    // Primary task: rim centre on the goal (two equations). The angles left over descend the
    // secondary cost (heading off the goal, angles off rest) in the task's null space.
    constexpr int kIterations = 2000;
    constexpr double kHeadingWeight = 1.0;
    constexpr double kRestWeight = 0.2;
    constexpr double kSecondaryStep = 0.5;
    constexpr double kMaxStep = 0.1;  // radians per iteration
    constexpr double kDamping = 1e-12;
    const int n = chain.links;
    double a[kMaxLinks];
    for (int k = 0; k < n; ++k) a[k] = angleDeg[k] * kDegree;

    for (int iter = 0; iter < kIterations; ++iter) {
        JointAngles deg = {};
        for (int k = 0; k < n; ++k) deg[k] = a[k] / kDegree;
        const FingerPose pose = Forward(chain, deg);
        const double r[2] = {pose.rimCentre.x - goal.rimCentre.x,
                             pose.rimCentre.y - goal.rimCentre.y};

        // Jacobian of the rim centre per radian of each joint.
        double J[2][kMaxLinks];
        // A small turn moves the rim at right angles to its lever (vx, vy) from the joint: a lever
        // of (0, -1) with turn 1 gives (1, 0).
        for (int k = 0; k < n; ++k) {
            const double vx = pose.rimCentre.x - pose.joint[k].x;
            const double vy = pose.rimCentre.y - pose.joint[k].y;
            J[0][k] = -chain.turn * vy;
            J[1][k] = chain.turn * vx;
        }
        double m00 = kDamping, m01 = 0.0, m11 = kDamping;
        for (int k = 0; k < n; ++k) {
            m00 += J[0][k] * J[0][k];
            m01 += J[0][k] * J[1][k];
            m11 += J[1][k] * J[1][k];
        }
        const double det = m00 * m11 - m01 * m01;
        // A straight finger has parallel columns, so only the damping keeps the determinant off
        // zero: three unit links hanging down give about 14 * 1e-12. The negated comparison also
        // rejects NaN.
        if (!(std::fabs(det) > 1e-14)) return false;
        const double i00 = m11 / det, i01 = -m01 / det, i11 = m00 / det;
        // J+ = J^T (J J^T)^-1, one row per joint.
        double P[kMaxLinks][2];
        for (int k = 0; k < n; ++k) {
            P[k][0] = J[0][k] * i00 + J[1][k] * i01;
            P[k][1] = J[0][k] * i01 + J[1][k] * i11;
        }

        const double headingError = HeadingDifference(pose.heading, goal.heading) * kDegree;
        double g[kMaxLinks];
        for (int k = 0; k < n; ++k) {
            g[k] = kHeadingWeight * headingError * chain.turn +
                   kRestWeight * (a[k] - rest[k] * kDegree);
        }
        // Null-space part of the secondary descent: g - J+ (J g).
        double jg0 = 0.0, jg1 = 0.0;
        for (int k = 0; k < n; ++k) {
            jg0 += J[0][k] * g[k];
            jg1 += J[1][k] * g[k];
        }
        double step[kMaxLinks];
        double largest = 0.0;
        double secondary = 0.0;
        for (int k = 0; k < n; ++k) {
            // What remains of g shifts the joints without moving the rim, to first order, so the
            // secondary cost does not fight the goal.
            const double nullG = g[k] - (P[k][0] * jg0 + P[k][1] * jg1);
            secondary = std::max(secondary, std::fabs(nullG));
            step[k] = -(P[k][0] * r[0] + P[k][1] * r[1]) - kSecondaryStep * nullG;
            largest = std::max(largest, std::fabs(step[k]));
        }
        const double residual = std::hypot(r[0], r[1]);
        if (residual < 1e-12 && secondary < 1e-11) break;
        // One factor for all joints keeps the direction of the step: a largest step of 0.4 is
        // scaled by 0.25.
        const double scale = largest > kMaxStep ? kMaxStep / largest : 1.0;
        for (int k = 0; k < n; ++k) a[k] += scale * step[k];
    }

    JointAngles deg = {};
    for (int k = 0; k < n; ++k) deg[k] = a[k] / kDegree;
    // The loop can end on a step taken after its last pose, so the pose is computed again. Running
    // out of iterations is no failure by itself; this distance decides.
    const FingerPose pose = Forward(chain, deg);
    angleDeg = deg;
    return std::hypot(pose.rimCentre.x - goal.rimCentre.x, pose.rimCentre.y - goal.rimCentre.y) <
           1e-9;
}

}  // namespace sample
