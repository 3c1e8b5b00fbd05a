#pragma once

#include "playback/SimFrame.h"

// Scene parameters derived from a record: lengths in drawing units, angles in degrees.
struct SceneParams {
    double objectX;
    double objectY;
    double objectAngle;
    double finger1Angle[4];
    double finger2Angle[3];
    double finger1Link[4];
    double finger2Link[3];
    double objectSide;
    double baseSpacing;
    double tipRadius;
};

// Record lengths become drawing units by this factor.
inline constexpr double kSceneScale = 30.0;

// The scene parameters of one record: lengths scaled to drawing units, angles as they are.
SceneParams SceneParamsFrom(const SimFrame& frame);

// The hand as a chain of moves, one description for whoever follows it: the scene issues each
// move as a modelview call and draws the solid at its place, the analysis multiplies the same
// moves into matrices. A walker has Rotate(deg, x, y, z) and Translate(x, y, z), which act like
// glRotated and glTranslated, and Joint(), Link(halfLength), Tip() and Object(side), called
// where the solids sit.
namespace hand {

template <class Walker>
void WalkLink(double halfLength, Walker& w) {
    w.Translate(0.0, halfLength, 0.0);
    w.Link(halfLength);
    w.Translate(0.0, halfLength, 0.0);
}

// The hemisphere's pole points on along the last link.
template <class Walker>
void WalkTip(Walker& w) {
    w.Rotate(-90.0, 1.0, 0.0, 0.0);
    w.Tip();
}

// First finger: base at the origin, angles turn it counter-clockwise seen from +z.
template <class Walker>
void WalkFirstFinger(const SceneParams& p, Walker& w) {
    w.Rotate(p.finger1Angle[0] + 180.0, 0.0, 0.0, 1.0);
    w.Joint();
    for (int k = 0; k < 3; ++k) {
        WalkLink(p.finger1Link[k], w);
        w.Joint();
        w.Rotate(p.finger1Angle[k + 1], 0.0, 0.0, 1.0);
    }
    WalkLink(p.finger1Link[3], w);
    WalkTip(w);
}

// Second finger: base at (baseSpacing, 0, 0), angles turn it clockwise seen from +z.
template <class Walker>
void WalkSecondFinger(const SceneParams& p, Walker& w) {
    w.Translate(p.baseSpacing, 0.0, 0.0);
    w.Rotate(180.0 - p.finger2Angle[0], 0.0, 0.0, 1.0);
    w.Joint();
    for (int k = 0; k < 2; ++k) {
        WalkLink(p.finger2Link[k], w);
        w.Joint();
        w.Rotate(-p.finger2Angle[k + 1], 0.0, 0.0, 1.0);
    }
    WalkLink(p.finger2Link[2], w);
    WalkTip(w);
}

// The object's second coordinate grows along -y, hence the half turn about x.
template <class Walker>
void WalkObject(const SceneParams& p, Walker& w) {
    w.Rotate(180.0, 1.0, 0.0, 0.0);
    w.Translate(p.objectX, p.objectY, 0.0);
    w.Rotate(p.objectAngle, 0.0, 0.0, -1.0);
    w.Object(p.objectSide);
}

}  // namespace hand

// A point or direction in the plane the fingers move in (z = 0 of the view transform).
struct PlanePoint {
    double x, y;
};

// Where the hand and the object are, in the record's length unit.
struct HandPose {
    struct Tip {
        PlanePoint centre;  // the hemisphere's centre: the end of the finger's last link
        PlanePoint pole;    // unit direction from the centre to the pole
    };
    Tip tip[2];  // the first finger's, then the second's
    PlanePoint objectCentre;
    PlanePoint objectAxis[2];  // unit directions of the square's local x and y
    double objectHalfSide;     // half the side, never negative
    double tipRadius;
};

HandPose HandPoseOf(const SimFrame& frame);
HandPose HandPoseOf(const SceneParams& params);
