/*
 * Works out where the fingertips and the object stand for one record. SceneParamsFrom turns the
 * record's values into drawing units, the hand:: walks send their moves to a MatrixWalker, and
 * HandPoseOf converts the places it kept back to the record's unit. Going through drawing units
 * lets the analysis follow the same moves as the scene. Each chain needs a fresh walker, because a
 * walker starts at the identity and keeps a single place.
 */
#include "analysis/HandChain.h"

#include <cmath>

// Values 4 to 7 and 11 to 14 are the first finger's angles and links, 8 to 10 and 15 to 17 the
// second's; value 0 is not read.
SceneParams SceneParamsFrom(const SimFrame& frame) {
    const float* v = frame.value;
    SceneParams p = {};
    p.objectX = v[1] * kSceneScale;
    p.objectY = v[2] * kSceneScale;
    p.objectAngle = v[3];
    for (int k = 0; k < 4; ++k) p.finger1Angle[k] = v[4 + k];
    for (int k = 0; k < 3; ++k) p.finger2Angle[k] = v[8 + k];
    for (int k = 0; k < 4; ++k) p.finger1Link[k] = v[11 + k] * kSceneScale;
    for (int k = 0; k < 3; ++k) p.finger2Link[k] = v[15 + k] * kSceneScale;
    p.objectSide = v[18] * kSceneScale;
    p.baseSpacing = v[19] * kSceneScale;
    p.tipRadius = v[20] * kSceneScale;
    return p;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Multiplies the chain's moves into one matrix, column-major and on the right as OpenGL does,
// and keeps the matrix where the tip or the object sits.
class MatrixWalker {
public:
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double at[16] = {};

    void Rotate(double degrees, double x, double y, double z) {
        const double length = std::sqrt(x * x + y * y + z * z);
        // Without an axis there is no turn, and going on would divide by zero.
        if (length == 0.0) return;
        x /= length, y /= length, z /= length;
        const double a = degrees * kPi / 180.0;
        const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
        // The chain turns about z and x only: the same product with the zero terms left out.
        if (x == 0.0 && y == 0.0) {
            // A quarter turn about +z makes the x column the old y column, and the y column the
            // old x column negated. The axis factor equals 1 but for rounding.
            Turn(0, 1, c, s * z, t * z * z + c, 2);
            return;
        }
        if (y == 0.0 && z == 0.0) {
            Turn(1, 2, c, s * x, t * x * x + c, 0);
            return;
        }
        const double r[16] = {t * x * x + c,
                              t * x * y + s * z,
                              t * x * z - s * y,
                              0,
                              t * x * y - s * z,
                              t * y * y + c,
                              t * y * z + s * x,
                              0,
                              t * x * z + s * y,
                              t * y * z - s * x,
                              t * z * z + c,
                              0,
                              0,
                              0,
                              0,
                              1};
        Multiply(r);
    }
    void Translate(double x, double y, double z) {
        // Only column 3 changes, by the move expressed in the current axes, so a translation after
        // a turn runs along the turned axes.
        for (int row = 0; row < 4; ++row)
            m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
    }
    // Joints and links leave no trace: the analysis needs only the places of the tip and the
    // object.
    void Joint() {}
    void Link(double) {}
    void Tip() { Keep(); }
    void Object(double) { Keep(); }

    PlanePoint Origin() const { return {at[12], at[13]}; }
    PlanePoint Axis(int column) const { return {at[4 * column], at[4 * column + 1]}; }

private:
    void Multiply(const double (&r)[16]) {
        // Each sum needs the old m, so the product is built aside and copied back at the end.
        double out[16];
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k) sum += m[4 * k + row] * r[4 * col + k];
                out[4 * col + row] = sum;
            }
        for (int i = 0; i < 16; ++i) m[i] = out[i];
    }
    // Columns i and j turn by (c, s) in their plane; column k, the axis, scales by `axis`.
    void Turn(int i, int j, double c, double s, double axis, int k) {
        for (int row = 0; row < 4; ++row) {
            const double a = m[4 * i + row], b = m[4 * j + row];
            m[4 * i + row] = a * c + b * s;
            m[4 * j + row] = a * -s + b * c;
            m[4 * k + row] *= axis;
        }
    }
    void Keep() {
        for (int i = 0; i < 16; ++i) at[i] = m[i];
    }
};

PlanePoint ToRecordUnit(PlanePoint p, double divisor = kSceneScale) {
    return {p.x / divisor, p.y / divisor};
}

}  // namespace

HandPose HandPoseOf(const SimFrame& frame) {
    return HandPoseOf(SceneParamsFrom(frame));
}

HandPose HandPoseOf(const SceneParams& p) {
    HandPose pose = {};
    MatrixWalker first, second, object;
    hand::WalkFirstFinger(p, first);
    hand::WalkSecondFinger(p, second);
    hand::WalkObject(p, object);
    // At the tip the frame is turned so that its z axis is the pole's direction.
    pose.tip[0] = {ToRecordUnit(first.Origin()), first.Axis(2)};
    pose.tip[1] = {ToRecordUnit(second.Origin()), second.Axis(2)};
    // With objectX 2 and objectY 5 the walk reaches (60, -150), as the half turn about x flips y,
    // and the centre comes out as (2, -5).
    pose.objectCentre = ToRecordUnit(object.Origin());
    pose.objectAxis[0] = object.Axis(0);
    pose.objectAxis[1] = object.Axis(1);
    // ContactOf clamps between -h and h, which needs a half side that is not negative.
    pose.objectHalfSide = std::fabs(p.objectSide) / kSceneScale / 2.0;
    pose.tipRadius = p.tipRadius / kSceneScale;
    return pose;
}
