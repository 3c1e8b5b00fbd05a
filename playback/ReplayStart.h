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

// Goes to the start record or time, indexing as far as it needs; the next frame shows it.
// Returns what to tell the user when that record is not there (the last one is shown then),
// empty otherwise.
std::string GoToStart(const ReplayStart& start, SimFileCursor& cursor,
                      ReplayController& controller);
