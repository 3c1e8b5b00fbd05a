#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/HandChain.h"
#include "playback/RecordIndex.h"

// The paths of both fingertips' centres and of the object's centre over the last records
// shown, in the record's length unit: a ring of the last `length` records in order.
class TrailHistory {
public:
    enum Path { kTip1, kTip2, kObject, kPathCount };

    explicit TrailHistory(int length);
    ~TrailHistory();
    TrailHistory(const TrailHistory&) = delete;
    TrailHistory& operator=(const TrailHistory&) = delete;

    int Length() const { return length_; }
    int Size() const { return size_; }
    long long LastRecord() const { return last_; }
    // Point i of a path, 0 the oldest.
    PlanePoint At(Path path, int i) const;

    void Clear();
    // Record k's pose after the records held; a record that does not follow them starts over.
    void Add(long long record, const HandPose& pose);

    // Brings the trails to record k (whose values are `values`): the next record is added, any
    // other is read again with the records before it from the data file at `path`, on a stream
    // of its own, from the index's checkpoint. False when the file could not be read there (the
    // trails then start at k).
    bool Follow(long long k, const SimFrame& values, const RecordIndex& index,
                const std::string& path);

private:
    int length_;
    std::vector<PlanePoint> points_[kPathCount];
    int start_ = 0;
    int size_ = 0;
    long long last_ = 0;
    FILE* stream_ = nullptr;
};
