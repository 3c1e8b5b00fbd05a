#include "playback/RecordSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();
}  // namespace

RecordSeries::RecordSeries(std::vector<int> values, std::size_t limit)
    : values_(std::move(values)), limit_(std::max<std::size_t>(limit & ~std::size_t(1), 2)) {
    Clear();
}

void RecordSeries::Clear() {
    span_ = 1;
    lastRecord_ = 0;
    firstRecord_.clear();
    tFirst_.clear();
    tLast_.clear();
    low_.assign(values_.size(), {});
    high_.assign(values_.size(), {});
    lowFirst_.assign(values_.size(), {});
    sorted_ = true;
    tLow_ = vLow_ = kInf;
    tHigh_ = vHigh_ = -kInf;
}

std::size_t RecordSeries::MemoryBytes() const {
    std::size_t bytes = sizeof *this + firstRecord_.capacity() * sizeof(long long) +
                        (tFirst_.capacity() + tLast_.capacity()) * sizeof(double);
    for (std::size_t s = 0; s < values_.size(); ++s)
        bytes +=
            (low_[s].capacity() + high_[s].capacity()) * sizeof(float) + lowFirst_[s].capacity();
    return bytes;
}

void RecordSeries::Add(long long record, const SimFrame& frame) {
    const double t = frame.value[0];
    if (record == 1 && lastRecord_ > 0) Clear();  // the file is read anew from its start
    if (record == lastRecord_ && span_ == 1 && !firstRecord_.empty()) {
        // The last record again, now complete: it replaces the one cut short.
        firstRecord_.pop_back();
        tFirst_.pop_back();
        tLast_.pop_back();
        for (std::size_t s = 0; s < values_.size(); ++s) {
            low_[s].pop_back();
            high_[s].pop_back();
            lowFirst_[s].pop_back();
        }
        lastRecord_ = record - 1;
    }
    if (record <= lastRecord_) return;  // merged already; the bucket keeps what it had
    if (!std::isfinite(t) || (!firstRecord_.empty() && t < tLast_.back())) sorted_ = false;
    if (std::isfinite(t)) {
        tLow_ = std::min(tLow_, t);
        tHigh_ = std::max(tHigh_, t);
    }
    if (firstRecord_.empty() || record - firstRecord_.back() >= span_) {
        // A full last bucket: after a merge its pair holds twice the span, full as well.
        if (firstRecord_.size() == limit_) MergePairs();
        firstRecord_.push_back(record);
        tFirst_.push_back(t);
        tLast_.push_back(t);
        for (std::size_t s = 0; s < values_.size(); ++s) {
            low_[s].push_back(kInfF);
            high_[s].push_back(-kInfF);
            lowFirst_[s].push_back(1);
        }
    } else {
        tLast_.back() = t;
    }
    for (std::size_t s = 0; s < values_.size(); ++s) {
        const float v = frame.value[values_[s]];
        if (!std::isfinite(v)) continue;
        float& lo = low_[s].back();
        float& hi = high_[s].back();
        const bool empty = lo > hi;
        if (v < lo) {
            lo = v;
            if (!empty) lowFirst_[s].back() = 0;  // the lowest now comes after the highest
        }
        if (v > hi) {
            hi = v;
            if (!empty) lowFirst_[s].back() = 1;
        }
        vLow_ = std::min<double>(vLow_, v);
        vHigh_ = std::max<double>(vHigh_, v);
    }
    lastRecord_ = record;
}

void RecordSeries::MergePairs() {
    const std::size_t n = firstRecord_.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = 2 * i, b = 2 * i + 1;
        firstRecord_[i] = firstRecord_[a];
        tFirst_[i] = tFirst_[a];
        tLast_[i] = tLast_[b];
        for (std::size_t s = 0; s < values_.size(); ++s) {
            const float loA = low_[s][a], hiA = high_[s][a], loB = low_[s][b], hiB = high_[s][b];
            // Where the merged lowest and highest come from decides their order.
            const bool lowFromA = loA <= loB, highFromA = hiA >= hiB;
            bool lowFirst;
            if (lowFromA != highFromA)
                lowFirst = lowFromA;
            else
                lowFirst = lowFromA ? lowFirst_[s][a] != 0 : lowFirst_[s][b] != 0;
            low_[s][i] = std::min(loA, loB);
            high_[s][i] = std::max(hiA, hiB);
            lowFirst_[s][i] = lowFirst ? 1 : 0;
        }
    }
    firstRecord_.resize(n);
    tFirst_.resize(n);
    tLast_.resize(n);
    for (std::size_t s = 0; s < values_.size(); ++s) {
        low_[s].resize(n);
        high_[s].resize(n);
        lowFirst_[s].resize(n);
    }
    span_ *= 2;
}

long long RecordSeries::RecordAtTime(double t) const {
    if (firstRecord_.empty() || !std::isfinite(t)) return 0;
    std::size_t best = 0;
    if (sorted_) {
        // The first bucket that ends at or after t, or the one before it, whichever is nearer.
        best = static_cast<std::size_t>(std::lower_bound(tLast_.begin(), tLast_.end(), t) -
                                        tLast_.begin());
        if (best == Size()) best = Size() - 1;
        if (best > 0 && t < tFirst_[best] && t - tLast_[best - 1] <= tFirst_[best] - t) --best;
    } else {
        double nearest = kInf;
        for (std::size_t i = 0; i < Size(); ++i) {
            if (!std::isfinite(tFirst_[i]) || !std::isfinite(tLast_[i])) continue;
            const double d = t < tFirst_[i] ? tFirst_[i] - t : t > tLast_[i] ? t - tLast_[i] : 0.0;
            if (d < nearest) nearest = d, best = i;
        }
    }
    const long long first = FirstRecord(best), last = LastRecord(best);
    const double t0 = tFirst_[best], t1 = tLast_[best];
    if (last == first || !(t1 > t0) || t <= t0) return first;
    if (t >= t1) return last;
    return first + std::llround((t - t0) / (t1 - t0) * static_cast<double>(last - first));
}
