/*
 * Each added record goes into the last bucket of a fine and a coarse level together. AddValues
 * opens a fine bucket once the last one spans span_ records; when the fine level is full, its
 * pairs are merged, the coarse level is derived from it again and span_ doubles. Records must come
 * in rising order, since a bucket stores only its first record and its last follows from the next
 * bucket. RecordAtTime searches the fine level, then interpolates inside a bucket.
 */
#include "playback/RecordSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
}  // namespace

void RecordSeries::Level::Reset(std::size_t slots) {
    firstRecord.clear();
    tFirst.clear();
    tLast.clear();
    low.assign(slots, {});
    high.assign(slots, {});
    lowFirst.assign(slots, {});
}

void RecordSeries::Level::Push(long long record, double t) {
    firstRecord.push_back(record);
    tFirst.push_back(t);
    tLast.push_back(t);
    for (std::size_t s = 0; s < low.size(); ++s) {
        // Infinities the wrong way round mark the slot as empty (low > high), and the first value
        // taken then sets both ends.
        low[s].push_back(kInfF);
        high[s].push_back(-kInfF);
        lowFirst[s].push_back(1);
    }
}

void RecordSeries::Level::PopBack() {
    firstRecord.pop_back();
    tFirst.pop_back();
    tLast.pop_back();
    for (std::size_t s = 0; s < low.size(); ++s) {
        low[s].pop_back();
        high[s].pop_back();
        lowFirst[s].pop_back();
    }
}

// Strict comparisons keep the earliest of equal values. Taking 3, 5, 1 gives low = high = 3, then
// high 5 with lowFirst 1, then low 1 with lowFirst 0.
void RecordSeries::Level::Take(std::size_t slot, float v) {
    float& lo = low[slot].back();
    float& hi = high[slot].back();
    const bool empty = lo > hi;
    if (v < lo) {
        lo = v;
        if (!empty) lowFirst[slot].back() = 0;  // the lowest now comes after the highest
    }
    if (v > hi) {
        hi = v;
        if (!empty) lowFirst[slot].back() = 1;
    }
}

void RecordSeries::Level::TakeBucket(const Level& from, std::size_t i) {
    tLast.back() = from.tLast[i];
    for (std::size_t s = 0; s < low.size(); ++s) {
        const float loB = from.low[s][i], hiB = from.high[s][i];
        if (loB > hiB) continue;
        float& lo = low[s].back();
        float& hi = high[s].back();
        if (lo > hi) {
            lo = loB;
            hi = hiB;
            lowFirst[s].back() = from.lowFirst[s][i];
            continue;
        }
        // Where the lowest and highest of both come from decides their order.
        const bool lowFromA = lo <= loB, highFromA = hi >= hiB;
        // A is what the last bucket held, B the one added, and ties count as A's. With A 2 to 5
        // and B 1 to 4, the low is B's and the high A's, so the high came first. When both are
        // from one side, that side's own flag holds.
        bool first;
        if (lowFromA != highFromA)
            first = lowFromA;
        else
            first = lowFromA ? lowFirst[s].back() != 0 : from.lowFirst[s][i] != 0;
        lo = std::min(lo, loB);
        hi = std::max(hi, hiB);
        lowFirst[s].back() = first ? 1 : 0;
    }
}

void RecordSeries::Level::MergePairs() {
    Level merged;
    merged.Reset(low.size());
    for (std::size_t i = 0; i + 1 < Size(); i += 2) {
        merged.Push(firstRecord[i], tFirst[i]);
        merged.TakeBucket(*this, i);
        merged.TakeBucket(*this, i + 1);
    }
    if (Size() % 2 == 1) {
        merged.Push(firstRecord.back(), tFirst.back());
        merged.TakeBucket(*this, Size() - 1);
    }
    *this = std::move(merged);
}

std::size_t RecordSeries::Level::MemoryBytes() const {
    std::size_t bytes = firstRecord.capacity() * sizeof(long long) +
                        (tFirst.capacity() + tLast.capacity()) * sizeof(double);
    for (std::size_t s = 0; s < low.size(); ++s)
        bytes += (low[s].capacity() + high[s].capacity()) * sizeof(float) + lowFirst[s].capacity();
    return bytes;
}

// The limit is rounded down to even, then raised to at least 2: 7 becomes 6, 1 becomes 2. An even
// limit lets a full level merge with no bucket left over.
RecordSeries::RecordSeries(std::vector<int> values, std::size_t limit)
    : values_(std::move(values)), limit_(std::max<std::size_t>(limit & ~std::size_t(1), 2)) {
    Clear();
}

void RecordSeries::Clear() {
    span_ = 1;
    lastRecord_ = 0;
    fine_.Reset(values_.size());
    coarse_.Reset(values_.size());
    sorted_ = true;
    tLow_ = vLow_ = kInf;
    tHigh_ = vHigh_ = -kInf;
}

std::size_t RecordSeries::MemoryBytes() const {
    return sizeof *this + fine_.MemoryBytes() + coarse_.MemoryBytes();
}

// A bucket cannot give a value back, so the last coarse one is built again from the fine buckets
// that remain. The fine bucket must be popped first: with 130 left, 128 and 129 are folded in
// again.
void RecordSeries::RebuildLastCoarse() {
    const std::size_t first = (Size() / kCoarseFactor) * kCoarseFactor;
    coarse_.PopBack();
    if (first == Size()) return;  // the coarse bucket held nothing else
    coarse_.Push(fine_.firstRecord[first], fine_.tFirst[first]);
    for (std::size_t i = first; i < Size(); ++i) coarse_.TakeBucket(fine_, i);
}

void RecordSeries::RebuildCoarse() {
    coarse_.Reset(values_.size());
    for (std::size_t i = 0; i < Size(); ++i) {
        if (i % kCoarseFactor == 0) coarse_.Push(fine_.firstRecord[i], fine_.tFirst[i]);
        coarse_.TakeBucket(fine_, i);
    }
}

void RecordSeries::Add(long long record, const SimFrame& frame, double time) {
    AddValues(record, frame.value, kSimFrameValueCount, time);
}

void RecordSeries::Add(long long record, const SignalRow& row) {
    AddValues(record, row.value, kSignalCount, row.value[0]);
}

void RecordSeries::Add(long long record, const SignalRow& row, double time) {
    AddValues(record, row.value, kSignalCount, time);
}

void RecordSeries::AddValues(long long record, const float* value, int count, double time) {
    const double t = time;
    if (record == 1 && lastRecord_ > 0) Clear();  // the file is read anew from its start
    // Only at span 1 does the last bucket hold this record alone, so that it can be dropped whole.
    if (record == lastRecord_ && span_ == 1 && Size() > 0) {
        // The last record again, now complete: it replaces the one cut short.
        fine_.PopBack();
        RebuildLastCoarse();
        // Stepping back lets the record pass the check below as a new one.
        lastRecord_ = record - 1;
    }
    if (record <= lastRecord_) return;  // merged already; the bucket keeps what it had
    if (!std::isfinite(t) || (Size() > 0 && t < fine_.tLast.back())) sorted_ = false;
    if (std::isfinite(t)) {
        tLow_ = std::min(tLow_, t);
        tHigh_ = std::max(tHigh_, t);
    }
    // With span_ 4 and a bucket starting at record 9, records 9 to 12 join it and 13 opens the
    // next.
    if (Size() == 0 || record - fine_.firstRecord.back() >= span_) {
        // A full last bucket: after a merge its pair holds twice the span, full as well.
        if (Size() == limit_) {
            // The coarse level is read from the merged fine one, so the merge comes first. With
            // limit 4, record 5 turns four buckets into 1-2 and 3-4, span_ becomes 2 and record 5
            // opens the third.
            fine_.MergePairs();
            RebuildCoarse();
            span_ *= 2;
        }
        // Tested before the fine push, while Size() is still the index of the bucket about to
        // open.
        if (Size() % kCoarseFactor == 0) coarse_.Push(record, t);
        fine_.Push(record, t);
    }
    fine_.tLast.back() = t;
    coarse_.tLast.back() = t;
    for (std::size_t s = 0; s < values_.size(); ++s) {
        // A derived value the record alone does not hold counts as missing.
        const float v = values_[s] < count ? value[values_[s]] : kNaNF;
        // Skipping infinities too keeps them from stretching the ranges.
        if (!std::isfinite(v)) continue;
        fine_.Take(s, v);
        coarse_.Take(s, v);
        vLow_ = std::min<double>(vLow_, v);
        vHigh_ = std::max<double>(vHigh_, v);
    }
    lastRecord_ = record;
}

long long RecordSeries::RecordAtTime(double t) const {
    if (Size() == 0 || !std::isfinite(t)) return 0;
    const std::vector<double>& tFirst = fine_.tFirst;
    const std::vector<double>& tLast = fine_.tLast;
    std::size_t best = 0;
    // The binary search needs tLast in order, which holds only while sorted_ does.
    if (sorted_) {
        // The first bucket that ends at or after t, or the one before it, whichever is nearer.
        best = static_cast<std::size_t>(std::lower_bound(tLast.begin(), tLast.end(), t) -
                                        tLast.begin());
        if (best == Size()) best = Size() - 1;
        // In a gap from 2.0 to 3.0, t = 2.5 is equally near both buckets and goes to the earlier.
        if (best > 0 && t < tFirst[best] && t - tLast[best - 1] <= tFirst[best] - t) --best;
    } else {
        double nearest = kInf;
        for (std::size_t i = 0; i < Size(); ++i) {
            if (!std::isfinite(tFirst[i]) || !std::isfinite(tLast[i])) continue;
            const double d = t < tFirst[i] ? tFirst[i] - t : t > tLast[i] ? t - tLast[i] : 0.0;
            if (d < nearest) nearest = d, best = i;
        }
    }
    const long long first = FirstRecord(best), last = LastRecord(best);
    const double t0 = tFirst[best], t1 = tLast[best];
    // The negated comparison also catches NaN, and it rules out dividing by zero below.
    if (last == first || !(t1 > t0) || t <= t0) return first;
    if (t >= t1) return last;
    // Takes the records as evenly spread in time: for records 9 to 12 over 1.0 to 1.3, t = 1.12
    // gives 9 + round(0.4 * 3) = 10.
    return first + std::llround((t - t0) / (t1 - t0) * static_cast<double>(last - first));
}
