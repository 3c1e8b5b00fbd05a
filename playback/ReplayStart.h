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

// A time as the shortest text that reads back as the same double.
std::string TimeText(double t);
