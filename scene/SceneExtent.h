#pragma once

struct SimFrame;

struct ScenePoint {
    double x;
    double y;
    double z;
};

// Where the object and the hand are in a record, in world coordinates, by the transforms the
// scene draws with: the object's centre, and the radius of the smallest sphere about it that
// holds the object and both fingers (joints, links and fingertips; the floor not).
struct SceneExtent {
    ScenePoint objectCentre;
    double radius;
};

ScenePoint ObjectCentre(const SimFrame& frame);
SceneExtent HandAndObjectExtent(const SimFrame& frame);
