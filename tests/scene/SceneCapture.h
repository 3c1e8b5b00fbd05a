#pragma once

#include <array>
#include <string>
#include <vector>

#include "GLRecorder.h"

// The recorded scene taken apart into the solids it is made of, in the order it draws them:
// floor; first finger (joint, then link and joint three times, link, fingertip); second
// finger (joint, then link and joint twice, link, fingertip); object box.
namespace glrec {

struct JointShape {
    Vec3 centre;    // mean of the cap vertices
    Vec3 axis;      // bottom cap centre to top cap centre
    Colour colour;  // current at its first vertex
};

struct BoxShape {
    Vec3 centre;
    std::array<Vec3, 6> faceCentre;  // in the order the faces are emitted
    Colour colour;
};

struct TipShape {
    Vec3 pole;                // the first patch's first vertex
    Vec3 rimCentre;           // mean of the base disc's vertices
    std::vector<Vec3> point;  // every vertex of the patches and the base
    Colour colour;
};

struct SceneShape {
    bool ok = false;
    std::string error;  // what did not have the expected shape, when !ok
    Colour floorColourFirst = {};
    std::vector<JointShape> joints;  // first finger's four, then the second's three
    std::vector<BoxShape> links;     // first finger's four, then the second's three
    std::vector<TipShape> tips;      // first finger's, then the second's
    BoxShape object = {};
};

SceneShape TakeApartScene(const Recorder& rec);

inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator*(double s, const Vec3& a) {
    return {s * a.x, s * a.y, s * a.z};
}
inline double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Vec3& a);

}  // namespace glrec
