/*
 * Measures the gap between a fingertip's circle and the object's square and sorts it into a
 * contact state. The pose overload picks one tip and passes it to the geometric one, which works
 * in the square's own frame and ends in StateOf. The tolerance is passed in already resolved to a
 * length.
 */
#include "analysis/Contact.h"

#include <algorithm>
#include <cmath>

// An absolute of 0 counts as given and asks for an exact touch.
double ContactTolerance::For(double side) const {
    return absolute >= 0.0 ? absolute : ofSide * std::fabs(side);
}

ContactState StateOf(double gap, double tolerance) {
    // A gap that is NaN fails both tests and comes out as kApart.
    if (std::fabs(gap) <= tolerance) return ContactState::kTouching;
    if (gap < -tolerance) return ContactState::kPenetrating;
    return ContactState::kApart;
}

TipContact ContactOf(PlanePoint centre, double radius, const HandPose& pose, double tolerance) {
    const PlanePoint& ex = pose.objectAxis[0];
    const PlanePoint& ey = pose.objectAxis[1];
    const double h = pose.objectHalfSide;
    const double dx = centre.x - pose.objectCentre.x, dy = centre.y - pose.objectCentre.y;
    // The centre in the square's own frame.
    const double u = dx * ex.x + dy * ex.y;
    const double v = dx * ey.x + dy * ey.y;
    // With h = 1 and the centre at u = 1.3, v = 1.4, these are 0.3 and 0.4, so the distance is
    // 0.5.
    const double outU = std::fabs(u) - h, outV = std::fabs(v) - h;
    double distance, cu, cv;
    if (outU > 0.0 || outV > 0.0) {
        // Outside: the nearest point of the square is the centre clamped into it.
        cu = std::clamp(u, -h, h);
        cv = std::clamp(v, -h, h);
        distance = std::hypot(std::max(outU, 0.0), std::max(outV, 0.0));
    } else {
        // Inside: out through the nearest side, a negative distance.
        cu = u, cv = v;
        if (outU >= outV)
            cu = std::copysign(h, u);
        else
            cv = std::copysign(h, v);
        distance = std::max(outU, outV);
    }
    TipContact c;
    c.gap = distance - radius;
    c.closest = {pose.objectCentre.x + cu * ex.x + cv * ey.x,
                 pose.objectCentre.y + cu * ex.y + cv * ey.y};
    c.state = StateOf(c.gap, tolerance);
    return c;
}

TipContact ContactOf(const HandPose& pose, int tip, double tolerance) {
    return ContactOf(pose.tip[tip].centre, pose.tipRadius, pose, tolerance);
}
