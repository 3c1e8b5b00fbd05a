#pragma once

#include <cstddef>
#include <vector>

class RecordSeries;

// A polyline to draw, x the time and y the value.
struct Polyline {
    std::vector<double> x;
    std::vector<double> y;
};

// The points of chosen value `slot` of `series` to draw between times t0 and t1 on a plot
// `columns` pixels wide. Up to `drawAllUpTo` points in view are given as they are; past that,
// per pixel column only the lowest and the highest, in the order they came, so the line looks
// the same at a fraction of the points. One point either side of the range keeps the line
// running to the edges. Records without a finite time or value leave a gap of nothing.
Polyline DecimateForDrawing(const RecordSeries& series, std::size_t slot, double t0, double t1,
                            int columns, std::size_t drawAllUpTo);

// The same for plain points (another recording's values against its times): up to
// `drawAllUpTo` points in view as they are, past that the lowest and the highest per pixel
// column in the order they came, one point either side of the range; points without a finite
// time or value are left out. Times in order are looked up; others are all looked at.
Polyline DecimatePointsForDrawing(const std::vector<double>& times,
                                  const std::vector<double>& values, double t0, double t1,
                                  int columns, std::size_t drawAllUpTo);
