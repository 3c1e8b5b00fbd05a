#pragma once

#include <cstdio>
#include <string>

#include "analysis/Signals.h"
#include "playback/RecordIndex.h"

// Reads the record after `at` on `stream`, which stands where that read starts (as ReadForward
// leaves it), advancing `at` as ReadForward does but without allocating. False when the read
// takes nothing from the stream.
bool ReadNextRecord(FILE* stream, RecordPosition& at);

// The derived values of any record of a data file, with the records beside it read on a stream
// of its own: going on record by record reads one record each, a jump starts from the index's
// checkpoint before it. The player's stream and the current record are never touched.
class RecordNeighbours {
public:
    explicit RecordNeighbours(std::string path);
    ~RecordNeighbours();
    RecordNeighbours(const RecordNeighbours&) = delete;
    RecordNeighbours& operator=(const RecordNeighbours&) = delete;

    // The row of record k (from 1, among the records the index holds so far); false when the
    // file cannot be read there.
    bool Row(long long k, const RecordIndex& index, const ContactTolerance& tolerance,
             SignalRow& row);

private:
    bool Step();
    const SimFrame& Held(long long record) const { return held_[record % 3]; }

    std::string path_;
    FILE* stream_ = nullptr;
    RecordPosition at_;     // after the last record read
    SimFrame held_[3];      // the last three records read, by record number modulo 3
    long long oldest_ = 1;  // the first record of them that is held
};
