/*
 * Turns a run into columns of chosen values and subtracts one run's column from another's.
 * SeriesOf reads the records in order, which suits both Run::Record's forward reading and the
 * row-by-row deriving. DifferenceOf works on two such series alone, without the files.
 */
#include "playback/RunSeries.h"

#include <algorithm>
#include <cmath>

#include "playback/RecordSignals.h"
#include "playback/Run.h"

std::optional<RunSeries> SeriesOf(Run& run, const std::vector<int>& values, RecordSignals* derive) {
    RunSeries series;
    series.times = run.Times();
    series.values.assign(values.size(), {});
    for (auto& slot : series.values) slot.reserve(series.times.size());
    const auto take = [&](const SignalRow& row) {
        for (std::size_t s = 0; s < values.size(); ++s)
            series.values[s].push_back(row.value[values[s]]);
    };
    // Clears what an earlier run left in `derive`.
    if (derive != nullptr) derive->Restart();
    SignalRow row;
    for (long long k = 1; k <= run.Count(); ++k) {
        const std::optional<SimFrame> record = run.Record(k);
        if (!record) return std::nullopt;
        if (derive == nullptr) {
            RecordOnlyRow(*record, row);
            take(row);
        } else if (derive->Take(*record, row)) {
            take(row);  // the row of the record before: rows settle one record late
        }
    }
    // The last record's row has no later record to settle it, so it is fetched here; without this
    // the columns would end one value short of the times.
    if (derive != nullptr && derive->Last(row)) take(row);
    return series;
}

Difference DifferenceOf(const RunSeries& first, const RunSeries& other, std::size_t slot) {
    Difference d;
    const std::vector<double>& ot = other.times;
    const std::vector<double>& ov = other.values[slot];
    if (ot.empty()) return d;
    for (std::size_t k = 0; k < first.times.size(); ++k) {
        const double t = first.times[k];
        // Written as a negation so that a NaN time is skipped too. As t is not before the first
        // time, `after` is at least 1 and `at` cannot wrap.
        if (!(t >= ot.front() && t <= ot.back())) continue;
        // The other run's last record at or before t, and the one after it.
        const std::size_t after =
            static_cast<std::size_t>(std::upper_bound(ot.begin(), ot.end(), t) - ot.begin());
        const std::size_t at = after - 1;
        double y = ov[at];
        // Between (0, 10) and (2, 14), t = 0.5 gives 10 + 4 * 0.5 / 2 = 11. On the last record
        // there is no later one, and its own value stands.
        if (ot[at] != t && after < ot.size() && ot[after] > ot[at])
            y += (ov[after] - ov[at]) * (t - ot[at]) / (ot[after] - ot[at]);
        d.times.push_back(t);
        d.values.push_back(y - first.values[slot][k]);
    }
    return d;
}
