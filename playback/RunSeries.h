#pragma once

#include <optional>
#include <vector>

class Run;
class RecordSignals;

// Chosen values of every record of a run, against its times, for plotting and comparing.
struct RunSeries {
    std::vector<double> times;
    std::vector<std::vector<double>> values;  // [slot][record - 1], as the player shows them
};

// Reads every record of the run once, in order; derived values come from `derive` (NaN
// without it). Empty when the run's file changed since it was indexed.
std::optional<RunSeries> SeriesOf(Run& run, const std::vector<int>& values,
                                  RecordSignals* derive = nullptr);

// `other` minus `first` for one value slot, at each of the first run's times that lies within
// the other run's span of time: the other run's value there is taken on the straight line
// between its records on either side (its own value where a record has that very time).
// Outside the other run's span there is no point.
struct Difference {
    std::vector<double> times;
    std::vector<double> values;
};
Difference DifferenceOf(const RunSeries& first, const RunSeries& other, std::size_t slot);
