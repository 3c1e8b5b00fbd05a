#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "playback/RecordCursor.h"
#include "playback/RunSet.h"

// The places a run set's cursor stops at, numbered from 1, as a record cursor: the replay's
// controller then plays, steps, paces and loops the runs as it does one recording. By time the
// places are the union of the times at which any run shows another record (a run that has ended
// holds its last record, one still to start waits); by record they are 1 to the longest run's
// count. Every move goes to the set's cursor, which stays the one "where we are".
class RunTimeline : public RecordCursor {
public:
    explicit RunTimeline(RunSet& runs);

    // The runs changed (one was added): the places are taken again, the cursor stays.
    void Rebuild();

    long long Count() const override;
    bool CountFinal() const override { return true; }
    // The last place at or before the cursor; 1 while the cursor is before the first.
    long long Current() const override;
    // The first run's record shown at the cursor, read when asked.
    const SimFrame& Values() const override;
    // By time the cursor's time; by record the time the set gives the record number.
    double Time() const override { return runs_.CursorTime(); }
    bool ReadNext() override;
    std::optional<double> PeekNextTime() override;
    // Place k, 1 <= k <= Count(). The place the cursor is in already leaves it where it is:
    // a cursor put on a record of the first run stays on that record.
    bool SeekTo(long long k) override;
    // Moving on is never reading: there is nothing to jump over.
    std::optional<std::pair<long long, double>> JumpTargetAfter(long long) const override {
        return std::nullopt;
    }

    // The cursor's time at place k.
    double TimeAt(long long k) const;

private:
    RunSet& runs_;
    std::vector<double> places_;  // by time: the union of the change times, in order
    mutable SimFrame values_{};
};
