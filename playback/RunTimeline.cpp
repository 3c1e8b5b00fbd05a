/*
 * Presents a set of runs as one row of places numbered from 1, to be read and sought like a single
 * file. By record a place is a record number; by time it is one of the merged times at which some
 * run changes its record. The position itself is kept in the RunSet's cursor, so moving either
 * moves both. By time, Rebuild must be called again after the runs change.
 */
#include "playback/RunTimeline.h"

#include <algorithm>

RunTimeline::RunTimeline(RunSet& runs) : runs_(runs) {
    Rebuild();
}

void RunTimeline::Rebuild() {
    places_.clear();
    if (runs_.Sync() == RunSync::kRecord) return;
    for (std::size_t i = 0; i < runs_.Size(); ++i) {
        const std::vector<double> times = runs_.At(i).ChangeTimes();
        std::vector<double> merged;
        merged.reserve(places_.size() + times.size());
        // Both inputs are sorted without repeats, so a shared time is kept once: 0, 1, 2 and 0,
        // 1.5, 2 give 0, 1, 1.5, 2.
        std::set_union(places_.begin(), places_.end(), times.begin(), times.end(),
                       std::back_inserter(merged));
        places_ = std::move(merged);
    }
}

long long RunTimeline::Count() const {
    if (runs_.Sync() == RunSync::kRecord) return runs_.MostRecords();
    return static_cast<long long>(places_.size());
}

long long RunTimeline::Current() const {
    if (runs_.Sync() == RunSync::kRecord) return runs_.CursorRecord();
    const auto at = std::upper_bound(places_.begin(), places_.end(), runs_.CursorTime());
    // The last place at or before the cursor; a cursor before the first place counts as on it.
    return std::max<long long>(1, at - places_.begin());
}

// The reference is to values_, which the next call overwrites. A record that cannot be read gives
// a default frame.
const SimFrame& RunTimeline::Values() const {
    if (runs_.Size() > 0) values_ = runs_.At(0).Record(runs_.Shown(0).record).value_or(SimFrame{});
    return values_;
}

double RunTimeline::TimeAt(long long k) const {
    if (runs_.Sync() == RunSync::kRecord) {
        const Run* longest = runs_.LongestRun();
        if (longest == nullptr || longest->Count() < k) return runs_.CursorTime();
        return longest->TimeOf(k);
    }
    // By time, k must be from 1 to Count(); it is not checked here.
    return places_[static_cast<std::size_t>(k - 1)];
}

bool RunTimeline::ReadNext() {
    const long long k = Current();
    if (k >= Count()) return false;
    return SeekTo(k + 1);
}

std::optional<double> RunTimeline::PeekNextTime() {
    const long long k = Current();
    if (k >= Count()) return std::nullopt;
    return TimeAt(k + 1);
}

bool RunTimeline::SeekTo(long long k) {
    if (k < 1 || k > Count()) return false;
    // A cursor between two places stays where it is: at 1.2 with places 0, 1, 2, seeking place 2
    // does not pull it back to 1.
    if (k == Current()) return true;
    if (runs_.Sync() == RunSync::kRecord)
        runs_.SetCursorRecord(k);
    else
        runs_.SetCursorTime(TimeAt(k));
    return true;
}
