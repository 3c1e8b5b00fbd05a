#pragma once

#include <array>

// The fingers as the scene draws them, in the plane z = 0 of the view transform, in drawing
// units. A finger starts at its base pointing along -y; each joint angle (degrees) turns the
// rest of the finger counter-clockwise seen from +z for the first finger and clockwise for the
// second. Each link is twice its half-length long; the fingertip's rim sits on the end of the
// last link and its pole points on along it.
namespace sample {

struct Point2 {
    double x, y;
};

inline constexpr int kMaxLinks = 4;
using JointAngles = std::array<double, kMaxLinks>;

struct FingerChain {
    Point2 base;
    double turn;  // +1 for the first finger, -1 for the second
    int links;
    std::array<double, kMaxLinks> halfLength;
    double tipRadius;
};

struct FingerPose {
    std::array<Point2, kMaxLinks + 1> joint;  // joint[k] is where angle k turns; then the rim
    Point2 rimCentre;
    Point2 pole;
    double heading;  // degrees; the last link points along Direction(heading)
};

// The unit vector a link with this heading points along: heading 180 is -y.
Point2 Direction(double headingDeg);
// The heading of a direction, in (-180, 180].
double HeadingOf(Point2 direction);

FingerPose Forward(const FingerChain& chain, const JointAngles& angleDeg);

// Where the fingertip should be: its rim centre, and the heading it should keep if it can.
struct TipGoal {
    Point2 rimCentre;
    double heading;
};

// Moves `angleDeg` (a starting guess, usually the previous pose) until the rim centre is on
// the goal; the finger's remaining freedom keeps the heading close to the goal's and the
// angles close to `rest`. Returns false when the goal cannot be reached.
bool SolveFinger(const FingerChain& chain, const TipGoal& goal, const JointAngles& rest,
                 JointAngles& angleDeg);

}  // namespace sample
