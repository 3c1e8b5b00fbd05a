#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/HandKinematics.h"

// The sample gl.dat bundled for first-time users: both fingers hold the square object by its
// left and right sides while it turns back and forth by about 30 degrees and drifts a little.
namespace sample {

inline constexpr int kRecordCount = 3000;
inline constexpr double kTimeStep = 0.01;  // seconds between records

// The record values 11 to 20, constant over the whole sample, in record units.
struct HandGeometry {
    std::array<double, 4> finger1HalfLength;
    std::array<double, 3> finger2HalfLength;
    double objectSide;
    double baseSpacing;
    double tipRadius;
};
extern const HandGeometry kSampleGeometry;

// Object centre (record units, second coordinate growing downwards on screen) and
// orientation (degrees) at time t.
struct ObjectPose {
    double x, y, angle;
};
ObjectPose SampleObjectPose(double t);

// The two fingers of a geometry, in drawing units.
FingerChain FirstFinger(const HandGeometry& g);
FingerChain SecondFinger(const HandGeometry& g);

using SampleRecord = std::array<double, 21>;

// Every record of the sample with the finger angles solved so each fingertip presses on its
// side of the object. Empty if a pose could not be reached.
std::vector<SampleRecord> SampleRecords();

// One record as a line of gl.dat, with the precision each value needs.
std::string FormatRecord(const SampleRecord& record);

// The whole file.
std::string SampleText();

}  // namespace sample
