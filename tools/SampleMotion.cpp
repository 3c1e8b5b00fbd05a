#include "tools/SampleMotion.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "scene/Scene.h"

namespace sample {

const HandGeometry kSampleGeometry = {
    .finger1HalfLength = {0.022, 0.02, 0.0165, 0.008},
    .finger2HalfLength = {0.03, 0.024, 0.01},
    .objectSide = 0.04,
    .baseSpacing = 0.08,
    .tipRadius = 0.006,
};

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Object motion: a turn of 30 degrees each way every 6 s, and a slow drift of the centre on
// periods that do not divide it, so no two swings look quite alike.
constexpr double kTurnAmplitude = 30.0;
constexpr double kTurnPeriod = 6.0;
constexpr double kCentreX = 0.04;
constexpr double kCentreY = 0.082;
constexpr double kDriftX = 0.002;
constexpr double kDriftXPeriod = 7.3;
constexpr double kDriftY = 0.003;
constexpr double kDriftYPeriod = 4.1;

// Postures the fingers' spare freedom leans towards: bent outward at the base, curling in.
constexpr JointAngles kFirstFingerRest = {-25.0, 35.0, 40.0, 40.0};
constexpr JointAngles kSecondFingerRest = {-20.0, 50.0, 60.0, 0.0};

// Digits after the point for each value of a record: time, object, angles, geometry.
constexpr int kDecimals[21] = {2, 6, 6, 3, 2, 2, 2, 2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};

// Fixed-point with the given decimals, without trailing zeros, so the file stays small.
std::string FormatValue(double v, int decimals) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string_view s(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.') s.remove_suffix(1);
    }
    if (s == "-0") s = "0";
    return std::string(s);
}

// Where the rim centre must be for the hemisphere to rest on a side: one radius out from the
// side's midpoint, and the heading that points straight into the object.
TipGoal SideGoal(const HandGeometry& g, const ObjectPose& o, double sideSign) {
    const double s = kSceneScale;
    const double a = o.angle * std::numbers::pi / 180.0;
    // The scene draws the centre at (x, -y) and turns the square counter-clockwise.
    const Point2 centre = {o.x * s, -o.y * s};
    const Point2 u = {std::cos(a), std::sin(a)};
    const double reach = g.objectSide * s / 2.0 + g.tipRadius * s;
    return {{centre.x + sideSign * reach * u.x, centre.y + sideSign * reach * u.y},
            HeadingOf({-sideSign * u.x, -sideSign * u.y})};
}

}  // namespace

ObjectPose SampleObjectPose(double t) {
    return {kCentreX + kDriftX * std::sin(kTwoPi * t / kDriftXPeriod),
            kCentreY + kDriftY * std::sin(kTwoPi * t / kDriftYPeriod),
            kTurnAmplitude * std::sin(kTwoPi * t / kTurnPeriod)};
}

FingerChain FirstFinger(const HandGeometry& g) {
    FingerChain c = {{0.0, 0.0}, 1.0, 4, {}, g.tipRadius * kSceneScale};
    for (int k = 0; k < 4; ++k) c.halfLength[k] = g.finger1HalfLength[k] * kSceneScale;
    return c;
}

FingerChain SecondFinger(const HandGeometry& g) {
    FingerChain c = {{g.baseSpacing * kSceneScale, 0.0}, -1.0, 3, {}, g.tipRadius * kSceneScale};
    for (int k = 0; k < 3; ++k) c.halfLength[k] = g.finger2HalfLength[k] * kSceneScale;
    return c;
}

std::vector<SampleRecord> SampleRecords() {
    const HandGeometry& g = kSampleGeometry;
    const FingerChain first = FirstFinger(g);
    const FingerChain second = SecondFinger(g);
    JointAngles a1 = kFirstFingerRest;
    JointAngles a2 = kSecondFingerRest;

    std::vector<SampleRecord> records;
    records.reserve(kRecordCount);
    for (int n = 0; n < kRecordCount; ++n) {
        const double t = n * kTimeStep;
        const ObjectPose o = SampleObjectPose(t);
        // Each pose starts from the last, so the fingers move smoothly.
        if (!SolveFinger(first, SideGoal(g, o, -1.0), kFirstFingerRest, a1)) return {};
        if (!SolveFinger(second, SideGoal(g, o, 1.0), kSecondFingerRest, a2)) return {};

        SampleRecord r = {};
        r[0] = t;
        r[1] = o.x;
        r[2] = o.y;
        r[3] = o.angle;
        for (int k = 0; k < 4; ++k) r[4 + k] = a1[k];
        for (int k = 0; k < 3; ++k) r[8 + k] = a2[k];
        for (int k = 0; k < 4; ++k) r[11 + k] = g.finger1HalfLength[k];
        for (int k = 0; k < 3; ++k) r[15 + k] = g.finger2HalfLength[k];
        r[18] = g.objectSide;
        r[19] = g.baseSpacing;
        r[20] = g.tipRadius;
        records.push_back(r);
    }
    return records;
}

std::string FormatRecord(const SampleRecord& record) {
    std::string line;
    for (int v = 0; v < 21; ++v) {
        if (v > 0) line += ' ';
        line += FormatValue(record[v], kDecimals[v]);
    }
    line += '\n';
    return line;
}

std::string SampleText() {
    std::string text;
    for (const SampleRecord& r : SampleRecords()) text += FormatRecord(r);
    return text;
}

}  // namespace sample
