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
    RecordIndex::TimedRecordCallback onRecordIndexed;
};

// What going to the start came to.
struct StartOutcome {
    std::string message;   // to tell; empty when all is well
    bool refused = false;  // the start is past the end, or `until` at or before it: no run
};

// Goes to the start record or time, indexing as far as it needs; the next frame shows it. A
// start past the end is refused, naming the last record's time, unless the file is followed
// (more records may come: the last one is shown meanwhile); so is a stop time at or before the
// start's.
StartOutcome GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                       ReplayController& controller);

// The start record or time, gone to as soon as the index knows where it is, so that a start far
// into a long file never holds up the window. The outcome is GoToStart's; the time is value 0 as
// the double its text says.
class StartSearch {
public:
    // Before the index has read anything: it looks for the time as it builds.
    StartSearch(const ReplayStart& start, RecordIndex& index);

    // Goes to the start once the index has reached it, or has read the whole file without
    // meeting it; true once done, with *out as GoToStart tells it.
    bool TryNow(SimFileCursor& cursor, ReplayController& controller, StartOutcome* out);
    // What to tell while it waits: "Going to record K: N records read so far".
    std::string Progress(const RecordIndex& index) const;

private:
    std::optional<long long> record_;
    std::optional<double> time_;
    std::optional<double> until_;
    bool following_;
};

// A time as the shortest text that reads back as the same double.
std::string TimeText(double t);
