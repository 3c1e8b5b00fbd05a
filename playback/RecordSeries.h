#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "playback/RecordSignals.h"
#include "playback/SimFrame.h"

// Chosen values of every record of a recording, against the time (value 0), in bounded memory:
// one point per record up to `limit` points; past that, neighbouring points merge in pairs into
// buckets that keep the first and last time and the lowest and highest value of each chosen
// value, so a line drawn through them still shows every peak. A coarse level beside it holds
// the same for every kCoarseFactor buckets, for drawing a long run in few steps. Not
// thread-safe on its own.
class RecordSeries {
public:
    static constexpr std::size_t kDefaultLimit = 1u << 20;  // about 10^6 points
    static constexpr std::size_t kCoarseFactor = 64;

    // Buckets of records in order: the first record and time, the last time, and per chosen
    // value the lowest and highest finite value (low > high when there is none) and whether
    // the lowest came first.
    struct Level {
        std::vector<long long> firstRecord;
        std::vector<double> tFirst, tLast;
        std::vector<std::vector<float>> low, high;
        std::vector<std::vector<std::uint8_t>> lowFirst;

        std::size_t Size() const { return firstRecord.size(); }
        void Reset(std::size_t slots);
        void Push(long long record, double t);
        void PopBack();
        // One value of the last bucket's newest record.
        void Take(std::size_t slot, float v);
        // Bucket i of `from`, which comes after what the last bucket holds.
        void TakeBucket(const Level& from, std::size_t i);
        // Buckets 2i and 2i + 1 become bucket i.
        void MergePairs();
        std::size_t MemoryBytes() const;
    };

    explicit RecordSeries(std::vector<int> values, std::size_t limit = kDefaultLimit);

    // Record k (1-based, in order) with its 21 values. The same k again (a last record read
    // again after the file grew) replaces it while it is a point of its own; record 1 again
    // (the file read anew) starts the series over.
    void Add(long long record, const SimFrame& values) { Add(record, values, values.value[0]); }
    // With value 0 as the double its text says, which is the time kept.
    void Add(long long record, const SimFrame& values, double time);
    // The same with the derived values (a record alone leaves them missing).
    void Add(long long record, const SignalRow& values);
    void Add(long long record, const SignalRow& values, double time);
    void Clear();

    const std::vector<int>& Values() const { return values_; }
    std::size_t ValueCount() const { return values_.size(); }
    long long RecordCount() const { return lastRecord_; }
    // Points (buckets) held, and records per bucket (1 until the limit was reached).
    std::size_t Size() const { return fine_.Size(); }
    long long RecordsPerBucket() const { return span_; }
    std::size_t MemoryBytes() const;
    const Level& Fine() const { return fine_; }
    // Bucket i of it holds buckets i * kCoarseFactor to (i + 1) * kCoarseFactor - 1 of Fine.
    const Level& Coarse() const { return coarse_; }

    long long FirstRecord(std::size_t i) const { return fine_.firstRecord[i]; }
    long long LastRecord(std::size_t i) const {
        return i + 1 < Size() ? fine_.firstRecord[i + 1] - 1 : lastRecord_;
    }
    double FirstTime(std::size_t i) const { return fine_.tFirst[i]; }
    double LastTime(std::size_t i) const { return fine_.tLast[i]; }
    float Low(std::size_t slot, std::size_t i) const { return fine_.low[slot][i]; }
    float High(std::size_t slot, std::size_t i) const { return fine_.high[slot][i]; }
    bool LowFirst(std::size_t slot, std::size_t i) const { return fine_.lowFirst[slot][i] != 0; }

    // Whether every time so far is finite and none is below the one before.
    bool TimeNonDecreasing() const { return sorted_; }
    // Finite range of the times and of all chosen values together; low > high when empty.
    double TimeLow() const { return tLow_; }
    double TimeHigh() const { return tHigh_; }
    double ValueLow() const { return vLow_; }
    double ValueHigh() const { return vHigh_; }

    // The record whose time is nearest t (the first of equals); 0 when there is none. Inside a
    // bucket of many records it is interpolated between the bucket's first and last time.
    long long RecordAtTime(double t) const;

private:
    void AddValues(long long record, const float* value, int count, double time);
    void RebuildLastCoarse();
    void RebuildCoarse();

    std::vector<int> values_;
    std::size_t limit_;
    long long span_ = 1;
    long long lastRecord_ = 0;
    Level fine_, coarse_;
    bool sorted_ = true;
    double tLow_, tHigh_, vLow_, vHigh_;
};
