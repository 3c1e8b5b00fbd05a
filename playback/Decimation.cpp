/*
 * Thins a time series to what a plot of a given pixel width can show. Both functions first narrow
 * the data to the visible range plus a neighbour on either side, return it point by point if it is
 * small enough, and otherwise pass it through a Column, which keeps the lowest and highest point
 * of one pixel column and is flushed when the next column starts. The RecordSeries version reads
 * prepared buckets, and changes to the coarse level when the view holds many of them.
 */
#include "playback/Decimation.h"

#include <algorithm>
#include <cmath>

#include "playback/RecordSeries.h"

namespace {

using Level = RecordSeries::Level;

// A bucket as up to two points in the order they came.
struct BucketPoints {
    int count = 0;
    double x[2];
    double y[2];
};

// The two extremes are placed at the bucket's first and last time, not at their exact times. A
// bucket from 10 to 10.9 with low 2, high 5 and the high first gives (10, 5) and (10.9, 2).
BucketPoints PointsOf(const Level& level, std::size_t slot, std::size_t i) {
    BucketPoints p;
    const float lo = level.low[slot][i], hi = level.high[slot][i];
    const double t0 = level.tFirst[i], t1 = level.tLast[i];
    // Low above high means the bucket has no value to draw; it gives no points.
    if (lo > hi || !std::isfinite(t0) || !std::isfinite(t1)) return p;
    if (lo == hi) {
        p.count = 1;
        p.x[0] = t0;
        p.y[0] = lo;
        return p;
    }
    const bool lowFirst = level.lowFirst[slot][i] != 0;
    p.count = 2;
    p.x[0] = t0;
    p.x[1] = t1;
    p.y[0] = lowFirst ? lo : hi;
    p.y[1] = lowFirst ? hi : lo;
    return p;
}

// Lowest and highest of one pixel column, each with where it was.
struct Column {
    long long index = 0;
    bool empty = true;
    double loX = 0, loY = 0, hiX = 0, hiY = 0;
    std::size_t loOrder = 0, hiOrder = 0;

    // The strict comparisons keep the earliest of equal values. The y values 3, 7, 1 taken in
    // orders 0, 1, 2 leave the high at order 1 and the low at order 2, so the flush gives 7, then
    // 1.
    void Take(double x, double y, std::size_t order) {
        if (empty || y < loY) loX = x, loY = y, loOrder = order;
        if (empty || y > hiY) hiX = x, hiY = y, hiOrder = order;
        empty = false;
    }
    void FlushInto(Polyline& out) {
        if (empty) return;
        const bool lowFirst = loOrder <= hiOrder;
        out.x.push_back(lowFirst ? loX : hiX);
        out.y.push_back(lowFirst ? loY : hiY);
        // Equal orders mean one point is both extremes, as in a column with a single point or a
        // flat one; it is written once.
        if (loOrder != hiOrder) {
            out.x.push_back(lowFirst ? hiX : loX);
            out.y.push_back(lowFirst ? hiY : loY);
        }
        empty = true;
    }
};

// Buckets of a level whose times are in order that reach into [t0, t1], and one either side.
void BucketsInView(const Level& level, double t0, double t1, std::size_t* first,
                   std::size_t* last) {
    // Both searches need times in order. For buckets 0-1, 2-3, 4-5 and 6-7 and a view from 2.5 to
    // 4.5, i is 1 and j is 3; widened by one either side that is first 0 and last 4, where last is
    // exclusive.
    const auto& tLast = level.tLast;
    const auto& tFirst = level.tFirst;
    const std::size_t i =
        static_cast<std::size_t>(std::lower_bound(tLast.begin(), tLast.end(), t0) - tLast.begin());
    const std::size_t j = static_cast<std::size_t>(
        std::upper_bound(tFirst.begin() + static_cast<long>(i), tFirst.end(), t1) - tFirst.begin());
    *first = i > 0 ? i - 1 : 0;
    *last = std::min(level.Size(), j + 1);
}

}  // namespace

Polyline DecimateForDrawing(const RecordSeries& s, std::size_t slot, double t0, double t1,
                            int columns, std::size_t drawAllUpTo) {
    Polyline out;
    // Written as !(t1 > t0) so that a nan bound is refused too.
    if (slot >= s.ValueCount() || s.Size() == 0 || !(t1 > t0) || columns < 1) return out;
    const Level* level = &s.Fine();
    std::size_t first = 0, last = s.Size();
    const bool sorted = s.TimeNonDecreasing();
    // Times out of order cannot be searched, so the whole series stays in range.
    if (sorted) BucketsInView(*level, t0, t1, &first, &last);
    const std::size_t pointsPerBucket = s.RecordsPerBucket() > 1 ? 2 : 1;
    const std::size_t points = (last - first) * pointsPerBucket;
    if (points <= drawAllUpTo) {
        out.x.reserve(points);
        out.y.reserve(points);
        for (std::size_t i = first; i < last; ++i) {
            const BucketPoints p = PointsOf(*level, slot, i);
            for (int k = 0; k < p.count; ++k) {
                out.x.push_back(p.x[k]);
                out.y.push_back(p.y[k]);
            }
        }
        return out;
    }
    // Where a column spans two coarse buckets or more, those give the same lowest and highest
    // per column at a fraction of the reading; each lies within half a column of its place.
    if (sorted && (last - first) >= 2 * RecordSeries::kCoarseFactor * std::size_t(columns)) {
        level = &s.Coarse();
        // The range held indices of the fine level, which mean nothing in the coarse one, so it is
        // looked up again.
        BucketsInView(*level, t0, t1, &first, &last);
    }
    const double perColumn = (t1 - t0) / columns;
    Column column;
    std::size_t order = 0;
    out.x.reserve(2 * static_cast<std::size_t>(columns) + 4);
    out.y.reserve(2 * static_cast<std::size_t>(columns) + 4);
    // The current column's time bounds: most points fall into the column of the point before.
    double columnLow = 0, columnHigh = -1;
    for (std::size_t i = first; i < last; ++i) {
        const BucketPoints p = PointsOf(*level, slot, i);
        for (int k = 0; k < p.count; ++k) {
            const double x = p.x[k];
            if (!(x >= columnLow && x < columnHigh)) {
                // Points beyond either edge gather in one column past it.
                const double c =
                    std::clamp(std::floor((x - t0) / perColumn), -1.0, double(columns));
                // The clamp comes before this cast because a time far outside the view could give
                // a number too large for long long.
                const long long index = static_cast<long long>(c);
                if (!column.empty && index != column.index) column.FlushInto(out);
                column.index = index;
                // With t0 10, t1 20 and 5 columns, a time of 13 falls into column 1, bounds 12 to
                // 14. A time of 25 is clamped to column 5, whose upper bound is infinite.
                columnLow = index <= -1 ? -HUGE_VAL : t0 + perColumn * c;
                columnHigh = index >= columns ? HUGE_VAL : t0 + perColumn * (c + 1);
            }
            column.Take(x, p.y[k], order++);
        }
    }
    // A column is flushed only when another begins, so the last one is still held here.
    column.FlushInto(out);
    return out;
}

Polyline DecimatePointsForDrawing(const std::vector<double>& times,
                                  const std::vector<double>& values, double t0, double t1,
                                  int columns, std::size_t drawAllUpTo) {
    Polyline out;
    const std::size_t n = std::min(times.size(), values.size());
    if (n == 0 || !(t1 > t0) || columns < 1) return out;
    std::size_t first = 0, last = n;
    // This check reads all n times on each call; only the drawing work is bounded by the view.
    if (std::is_sorted(times.begin(), times.begin() + static_cast<long>(n))) {
        const auto end = times.begin() + static_cast<long>(n);
        const std::size_t i =
            static_cast<std::size_t>(std::lower_bound(times.begin(), end, t0) - times.begin());
        const std::size_t j =
            static_cast<std::size_t>(std::upper_bound(times.begin(), end, t1) - times.begin());
        // For times 1 to 5 and a view from 2.5 to 3.5, i is 2 and j is 3, so the points at 2, 3
        // and 4 are kept.
        first = i > 0 ? i - 1 : 0;
        last = std::min(n, j + 1);
    }
    const auto usable = [&](std::size_t i) {
        return std::isfinite(times[i]) && std::isfinite(values[i]);
    };
    if (last - first <= drawAllUpTo) {
        for (std::size_t i = first; i < last; ++i) {
            if (!usable(i)) continue;
            out.x.push_back(times[i]);
            out.y.push_back(values[i]);
        }
        return out;
    }
    const double perColumn = (t1 - t0) / columns;
    Column column;
    out.x.reserve(2 * static_cast<std::size_t>(columns) + 4);
    out.y.reserve(2 * static_cast<std::size_t>(columns) + 4);
    for (std::size_t i = first; i < last; ++i) {
        if (!usable(i)) continue;
        // Points beyond either edge gather in one column past it.
        const long long index = static_cast<long long>(
            std::clamp(std::floor((times[i] - t0) / perColumn), -1.0, double(columns)));
        if (!column.empty && index != column.index) column.FlushInto(out);
        column.index = index;
        // The array index serves as the order, as it rises with every point taken.
        column.Take(times[i], values[i], i);
    }
    column.FlushInto(out);
    return out;
}
