#pragma once

#include <optional>
#include <string>

#include "playback/RecordIndex.h"
#include "playback/ReplayController.h"

class SimFileCursor;

// What a replay starts with.
struct ReplayStart {
    ReplaySettings settings;
    std::optional<long long> startRecord;  // from 1
    std::optional<double> startTime;       // the first record whose value 0 is this or later
    bool autoplay = false;
    // Sees every record the replay's index reads (the plot's values come from that one pass).
    RecordIndex::RecordCallback onRecordIndexed;
};

// The start record or time, gone to as soon as the index knows where it is, so that the start
// of a long file never waits for it. The time is value 0 as the double its text says.
class StartSearch {
public:
    // Before the index has read anything: it looks for the time as it builds.
    StartSearch(const ReplayStart& start, RecordIndex& index);

    // Nothing to look for.
    bool Empty() const { return !record_ && !time_; }
    // Goes to the start once the index has reached it, or has read the whole file without
    // meeting it (the last record is shown then). True once done, with what to tell the user
    // when the start is not there in *told (empty otherwise).
    bool TryNow(SimFileCursor& cursor, ReplayController& controller, std::string* told);
    // What to tell while it waits: "Going to record K: N records read so far".
    std::string Progress(const RecordIndex& index) const;

private:
    std::optional<long long> record_;
    std::optional<double> time_;
};

// Goes to the start record or time, indexing as far as it needs; the next frame shows it.
// Returns what to tell the user when that record is not there (the last one is shown then),
// empty otherwise. The index must not have read anything yet when the start is a time.
std::string GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                      ReplayController& controller);
