#include "scene/SceneExtent.h"

#include <algorithm>
#include <cmath>

#include "scene/Scene.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A joint is a cylinder of radius 0.15 and half-height 0.2: every point of it lies this close
// to its centre; a link box, 0.15 wide, lies closer to its axis still.
const double kJointReach = std::hypot(0.15, 0.2);

struct Chain {
    double x;
    double y;
    double angle;  // degrees about +z; the link's own +y points along (-sin, cos)
};

void Advance(Chain& c, double halfLength) {
    const double a = c.angle * kPi / 180.0;
    c.x += -std::sin(a) * 2.0 * halfLength;
    c.y += std::cos(a) * 2.0 * halfLength;
}

double Distance(const ScenePoint& c, double x, double y, double z) {
    return std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z));
}

}  // namespace

ScenePoint ObjectCentre(const SimFrame& frame) {
    const SceneParams p = SceneParamsFrom(frame);
    // Drawn after a half turn about x: its second coordinate grows along -y.
    return {p.objectX, -p.objectY, 0.0};
}

SceneExtent HandAndObjectExtent(const SimFrame& frame) {
    const SceneParams p = SceneParamsFrom(frame);
    const ScenePoint c = ObjectCentre(frame);
    const double halfSide = std::abs(p.objectSide) / 2;
    double radius = std::sqrt(2 * halfSide * halfSide + 0.25 * kObjectThickness * kObjectThickness);
    const auto joint = [&](const Chain& at) {
        radius = std::max(radius, Distance(c, at.x, at.y, 0) + kJointReach);
    };
    const auto tip = [&](const Chain& at) {
        radius = std::max(
            radius, Distance(c, at.x, at.y, 0) + std::max(std::abs(p.tipRadius), kJointReach));
    };

    Chain first = {0, 0, p.finger1Angle[0] + 180.0};
    joint(first);
    for (int k = 0; k < 3; ++k) {
        Advance(first, p.finger1Link[k]);
        joint(first);
        first.angle += p.finger1Angle[k + 1];
    }
    Advance(first, p.finger1Link[3]);
    tip(first);

    Chain second = {p.baseSpacing, 0, 180.0 - p.finger2Angle[0]};
    joint(second);
    for (int k = 0; k < 2; ++k) {
        Advance(second, p.finger2Link[k]);
        joint(second);
        second.angle -= p.finger2Angle[k + 1];
    }
    Advance(second, p.finger2Link[2]);
    tip(second);
    return {c, radius};
}
