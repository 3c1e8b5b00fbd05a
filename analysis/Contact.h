#pragma once

#include "analysis/HandChain.h"

// How a fingertip meets the object in the plane the fingers move in.
enum class ContactState {
    kApart = 0,
    kTouching = 1,     // the gap is within the tolerance either way
    kPenetrating = 2,  // reaching in deeper than the tolerance
};

// Unset, the tolerance is this fraction of the object's side.
inline constexpr double kDefaultToleranceOfSide = 0.01;

// How close counts as touching: an absolute length in the record's unit, or a fraction of the
// object's side (of each record's own side).
struct ContactTolerance {
    double absolute = -1.0;  // below 0: not given
    double ofSide = kDefaultToleranceOfSide;

    double For(double side) const;
};

struct TipContact {
    // Between the fingertip's round side and the object's square: above 0 how far apart,
    // below 0 how deep the fingertip reaches in (its distance to come out again).
    double gap;
    // The point of the square's edge nearest the fingertip's centre.
    PlanePoint closest;
    ContactState state;
};

// The fingertip is a circle of `radius` about `centre` (its round side faces the object), the
// object the square of the pose; lengths in the record's unit.
TipContact ContactOf(PlanePoint centre, double radius, const HandPose& pose, double tolerance);

// The contact of fingertip `tip` (0 or 1) of a record's pose.
TipContact ContactOf(const HandPose& pose, int tip, double tolerance);

ContactState StateOf(double gap, double tolerance);
