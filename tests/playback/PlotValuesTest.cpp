// The plain parts behind the Plot and Values docks: value names, the bounded series of a whole
// recording, decimation for drawing, the background pass and the CSV export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "playback/Decimation.h"
#include "playback/RecordSeries.h"
#include "playback/RecordValues.h"
#include "playback/ValuePass.h"
#include "playback/ValuesCsv.h"
#include "support/RecordReading.h"
#include "support/WorkDirTest.h"

using testing_support::ReadAll;

namespace {

// Builds a record with only values 0, 3 and 4 set and the rest zero. The time is narrowed to
// float, so tests that compare times exactly use ones a float holds exactly, such as k * 0.5 or
// whole numbers.
SimFrame Frame(double t, float v3, float v4 = 0) {
    SimFrame f = {};
    f.value[0] = static_cast<float>(t);
    f.value[3] = v3;
    f.value[4] = v4;
    return f;
}

}  // namespace

// Each value must be found both by its name and by its index written as text. Two values sharing a
// name would fail here, since the look-up can return only one of them.
TEST(RecordValues, EveryValueHasANameAMeaningAndAUnit) {
    for (int v = 0; v < kSimFrameValueCount; ++v) {
        const RecordValueInfo& info = RecordValue(v);
        EXPECT_EQ(FindRecordValue(info.name), v) << info.name;
        EXPECT_EQ(FindRecordValue(std::to_string(v)), v);
        EXPECT_GT(std::string(info.meaning).size(), 3u) << v;
        EXPECT_FALSE(std::string(info.unit).empty()) << v;
    }
    EXPECT_STREQ(RecordValue(0).unit, "sec");
    EXPECT_STREQ(RecordValue(1).unit, "mm");
    EXPECT_STREQ(RecordValue(3).unit, "deg");
    EXPECT_STREQ(RecordValue(8).unit, "deg");
    EXPECT_STREQ(RecordValue(18).unit, "mm");  // the object's side, a length like the rest
    EXPECT_EQ(FindRecordValue("TIME"), 0);
    EXPECT_EQ(FindRecordValue("Xobj"), 1);
    EXPECT_EQ(FindRecordValue("orientation"), 3);
    // The whole text has to match: "3.0" and " 3" are refused although a lenient number parser
    // would read 3 from both.
    for (const char* bad : {"", "21", "-1", "3.0", " 3", "x1", "desired"})
        EXPECT_FALSE(FindRecordValue(bad)) << bad;
}

TEST(RecordValues, ChoosingKeepsTheOrderAndTakesEachOnce) {
    std::string error;
    // "angle" and "3" are the same value, so four requests give three results. They stay in the
    // order of first mention, 8, 3, 0, and are not sorted.
    EXPECT_EQ(ChooseRecordValues({"8", "angle", "3", "time"}, &error), (std::vector<int>{8, 3, 0}));
    // One unknown name fails the whole choice, and the error quotes that name.
    EXPECT_FALSE(ChooseRecordValues({"3", "nope"}, &error));
    EXPECT_NE(error.find("'nope'"), std::string::npos) << error;
}

TEST(RecordValues, FormatsReadBackAsTheSameFloatWithAPoint) {
    // If the locale is not installed, setlocale returns null and changes nothing; the checks below
    // then run under the locale already in force and hold just the same.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where present: a comma locale changes nothing
    // The list includes the largest finite float and the smallest subnormal one, where a fixed
    // number of decimals would lose the value.
    const float cases[] = {0.0f,          20.0f,   -0.25f,
                           7.26f,         0.1f,    1e-7f,
                           3.4028235e38f, -49.06f, std::numeric_limits<float>::denorm_min()};
    for (float v : cases) {
        const std::string text = FormatRecordValue(v);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        float back = 0;
        // from_chars ignores the locale and accepts only a point, so reading the text back does
        // not depend on the setting made above.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
    // The locale belongs to the whole process. It is put back because later tests read numbers
    // with strtod and strtof, which would stop at the point under a comma locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(FormatRecordValue(20.0f), "20");
    EXPECT_EQ(FormatRecordValue(-0.25f), "-0.25");
    EXPECT_EQ(FormatRecordValue(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(FormatRecordValue(std::nanf("")), "nan");
}

// Sixteen records exactly fill a limit of 16, so nothing merges yet and each bucket's low and high
// are the same single value. Slot 0 holds value 3 and slot 1 value 4, the order given to the
// constructor.
TEST(RecordSeries, HoldsOnePointPerRecordUpToItsLimit) {
    RecordSeries s({3, 4}, 16);
    for (int k = 1; k <= 16; ++k) s.Add(k, Frame(k * 0.5, float(k), float(-k)));
    EXPECT_EQ(s.Size(), 16u);
    EXPECT_EQ(s.RecordsPerBucket(), 1);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(s.FirstRecord(i), long(i) + 1);
        EXPECT_EQ(s.LastRecord(i), long(i) + 1);
        EXPECT_EQ(s.Low(0, i), float(i + 1));
        EXPECT_EQ(s.High(1, i), -float(i + 1));
    }
    // The value range spans all slots: -16 comes from slot 1 and 16 from slot 0.
    EXPECT_EQ(s.ValueLow(), -16);
    EXPECT_EQ(s.ValueHigh(), 16);
    EXPECT_EQ(s.TimeLow(), 0.5);
    EXPECT_EQ(s.TimeHigh(), 8.0);
}

TEST(RecordSeries, PastTheLimitPairsMergeKeepingEveryPeak) {
    // Merging pairs doubles the records per bucket. With 40 records and a limit of 8 buckets, 4
    // records each would need 10 buckets, so it ends at 8 records each in 5 buckets.
    RecordSeries s({3}, 8);
    // A spike down at record 5 and one up at record 22, within a slow ramp.
    for (int k = 1; k <= 40; ++k) {
        float v = float(k);
        if (k == 5) v = -100;
        if (k == 22) v = 100;
        s.Add(k, Frame(k, v));
    }
    EXPECT_LE(s.Size(), 8u);
    EXPECT_EQ(s.RecordCount(), 40);
    EXPECT_EQ(s.RecordsPerBucket(), 8);
    EXPECT_EQ(s.Size(), 5u);
    // The extremes start far outside the data, so the two spikes are found only if some bucket
    // still holds them after three rounds of merging.
    float lo = 1e9f, hi = -1e9f;
    long long next = 1;
    for (std::size_t i = 0; i < s.Size(); ++i) {
        EXPECT_EQ(s.FirstRecord(i), next);  // buckets cover every record once, in order
        next = s.LastRecord(i) + 1;
        lo = std::min(lo, s.Low(0, i));
        hi = std::max(hi, s.High(0, i));
        EXPECT_EQ(s.FirstTime(i), double(s.FirstRecord(i)));
        EXPECT_EQ(s.LastTime(i), double(s.LastRecord(i)));
    }
    EXPECT_EQ(next, 41);
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 100);
    // Records 1-8: the low (record 5) comes before the high (record 8); 17-24: the low of
    // record 17 before the high of record 22.
    EXPECT_TRUE(s.LowFirst(0, 0));
    EXPECT_EQ(s.High(0, 2), 100);
    EXPECT_EQ(s.Low(0, 2), 17);
    EXPECT_TRUE(s.LowFirst(0, 2));
    // Buckets whose high comes first: a falling line.
    RecordSeries falling({3}, 4);
    // The values fall from 9 to 2 and merge in pairs. Bucket 0 holds 9 and then 8, so its high
    // comes before its low.
    for (int k = 1; k <= 8; ++k) falling.Add(k, Frame(k, float(10 - k)));
    EXPECT_EQ(falling.RecordsPerBucket(), 2);
    EXPECT_FALSE(falling.LowFirst(0, 0));
    EXPECT_GT(falling.MemoryBytes(), 0u);
}

TEST(RecordSeries, TheCoarseLevelSumsUpItsBuckets) {
    // Through merges and a record read again: every coarse bucket is what its fine ones hold.
    RecordSeries s({3, 4}, 1000);
    // A fixed seed gives the same sequence on each run. The unsigned arithmetic wraps by
    // definition, and the shift drops the low bits, which repeat soonest in this kind of
    // generator.
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (long long k = 1; k <= 20000; ++k) {
        SimFrame f = Frame(k * 0.01, float(next() % 1000) - 500, float(next() % 7));
        // The values that are not numbers go into slot 1 only, and they are too far apart to leave
        // a merged bucket without a finite value.
        if (k % 997 == 0) f.value[4] = std::nanf("");
        s.Add(k, f);
        // At record 300 each bucket still holds one record, so its old values can be replaced
        // outright. The new value of 4000 lies beyond the generated range of -500 to 499, so it
        // can be told apart at the end.
        if (k == 300) s.Add(300, Frame(k * 0.01, 4000));  // read again, before any merge
    }
    ASSERT_GT(s.RecordsPerBucket(), 1);
    const RecordSeries::Level& fine = s.Fine();
    const RecordSeries::Level& coarse = s.Coarse();
    const std::size_t f = RecordSeries::kCoarseFactor;
    // The division rounds up because the last coarse bucket may cover fewer fine ones. The same
    // case is why b is capped at the fine level's size below.
    ASSERT_EQ(coarse.Size(), (fine.Size() + f - 1) / f);
    for (std::size_t c = 0; c < coarse.Size(); ++c) {
        const std::size_t a = c * f, b = std::min(fine.Size(), a + f);
        EXPECT_EQ(coarse.firstRecord[c], fine.firstRecord[a]);
        EXPECT_EQ(coarse.tFirst[c], fine.tFirst[a]);
        EXPECT_EQ(coarse.tLast[c], fine.tLast[b - 1]);
        for (std::size_t slot = 0; slot < 2; ++slot) {
            float lo = INFINITY, hi = -INFINITY;
            std::size_t loAt = 0, hiAt = 0;
            for (std::size_t i = a; i < b; ++i) {
                // The strict comparisons keep the first fine bucket among equal extremes.
                if (fine.low[slot][i] < lo) lo = fine.low[slot][i], loAt = i;
                if (fine.high[slot][i] > hi) hi = fine.high[slot][i], hiAt = i;
            }
            EXPECT_EQ(coarse.low[slot][c], lo) << c;
            EXPECT_EQ(coarse.high[slot][c], hi) << c;
            // When one fine bucket holds both extremes, their positions here are equal and say
            // nothing about which came first, so the order is checked only across different
            // buckets.
            if (loAt != hiAt) {
                EXPECT_EQ(coarse.lowFirst[slot][c] != 0, loAt < hiAt) << c;
            }
        }
    }
    // The record read again counts with its second values only.
    EXPECT_EQ(s.ValueHigh(), 4000);
    // The highest value is also worked out from the fine buckets, so the range the series reports
    // is checked against what it actually holds.
    float highest = -INFINITY;
    for (std::size_t i = 0; i < fine.Size(); ++i) highest = std::max(highest, fine.high[0][i]);
    EXPECT_EQ(highest, 4000);
}

TEST(RecordSeries, MemoryStaysBoundedForLongRecordings) {
    RecordSeries s({3, 4, 8}, 1024);
    // A million records need 1024 per bucket to fit the limit, which gives 977 buckets; at 512 per
    // bucket there would be 1954. Memory therefore follows the limit and the number of slots, not
    // the length of the recording.
    for (long long k = 1; k <= 1000000; ++k) s.Add(k, Frame(k * 1e-3, float(k % 97)));
    EXPECT_LE(s.Size(), 1024u);
    EXPECT_EQ(s.RecordCount(), 1000000);
    EXPECT_LT(s.MemoryBytes(), 200u * 1024);
}

TEST(RecordSeries, FindsTheRecordNearestATime) {
    RecordSeries s({3}, 64);
    // Record k is at (k - 1) * 0.01, so 0.2 belongs to record 21. The tests at 0.204 and 0.206
    // fall on either side of the midpoint to record 22.
    for (int k = 1; k <= 30; ++k) s.Add(k, Frame((k - 1) * 0.01, 0));
    EXPECT_EQ(s.RecordAtTime(0.0), 1);
    EXPECT_EQ(s.RecordAtTime(0.2), 21);
    EXPECT_EQ(s.RecordAtTime(0.204), 21);
    EXPECT_EQ(s.RecordAtTime(0.206), 22);
    // Times outside the recording give its first or last record. A time that is not a number gives
    // 0, which is no record, since they count from 1.
    EXPECT_EQ(s.RecordAtTime(-5), 1);
    EXPECT_EQ(s.RecordAtTime(99), 30);
    EXPECT_EQ(s.RecordAtTime(std::nan("")), 0);
    // Equal times: the first of them.
    RecordSeries equal({3}, 64);
    // The times are 1, 1, 2, 2, 2, so record 3 is the first at 2.0.
    for (int k = 1; k <= 5; ++k) equal.Add(k, Frame(k < 3 ? 1.0 : 2.0, 0));
    EXPECT_EQ(equal.RecordAtTime(2.0), 3);
    // Times that go back: nearest by a scan.
    RecordSeries back({3}, 64);
    // Record 4 goes back to 0.5. It is nearer to 0.6 than record 2 at 1.0, but a search relying on
    // rising times could miss it.
    for (double t : {0.0, 1.0, 2.0, 0.5, 3.0}) back.Add(long(back.RecordCount() + 1), Frame(t, 0));
    EXPECT_FALSE(back.TimeNonDecreasing());
    EXPECT_EQ(back.RecordAtTime(0.6), 4);
    EXPECT_EQ(back.RecordAtTime(2.9), 5);
    // Merged buckets: interpolated within the bucket.
    RecordSeries merged({3}, 4);
    // The first bucket covers times 1 to 4 and records 1 to 4. With even spacing, interpolation
    // puts time 3 two thirds of the way along, at record 3 exactly.
    for (int k = 1; k <= 16; ++k) merged.Add(k, Frame(k, 0));
    EXPECT_EQ(merged.RecordsPerBucket(), 4);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(merged.RecordAtTime(k), k);
}

TEST(RecordSeries, RecordsReadAgainReplaceWhatTheyWere) {
    RecordSeries s({3}, 64);
    s.Add(1, Frame(0, 1));
    s.Add(2, Frame(0.01f, 2));  // cut short by the end of the file
    // Adding the last record's number again replaces it instead of appending, so the size below is
    // 3 after four calls.
    s.Add(2, Frame(0.01f, 25));
    s.Add(3, Frame(0.02f, 3));
    ASSERT_EQ(s.Size(), 3u);
    EXPECT_EQ(s.Low(0, 1), 25);
    EXPECT_EQ(s.RecordCount(), 3);
    // Record 1 again: the file is read anew from its start.
    s.Add(1, Frame(0, 7));
    ASSERT_EQ(s.Size(), 1u);
    EXPECT_EQ(s.Low(0, 0), 7);
    EXPECT_EQ(s.RecordCount(), 1);
    EXPECT_EQ(s.ValueHigh(), 7);
}

TEST(RecordSeries, ValuesThatAreNotFiniteAreLeftOut) {
    RecordSeries s({3}, 64);
    s.Add(1, Frame(0, 1));
    s.Add(2, Frame(1, std::numeric_limits<float>::infinity()));
    s.Add(3, Frame(2, std::nanf("")));
    s.Add(4, Frame(3, -2));
    EXPECT_EQ(s.ValueLow(), -2);
    EXPECT_EQ(s.ValueHigh(), 1);
    // The infinity at time 1 and the NaN at time 2 give no points, so the line runs straight from
    // time 0 to time 3.
    const Polyline line = DecimateForDrawing(s, 0, 0, 3, 100, 1000);
    EXPECT_EQ(line.x, (std::vector<double>{0, 3}));
}

TEST(Decimation, FewPointsAreDrawnAsTheyAre) {
    RecordSeries s({3}, 1 << 12);
    for (int k = 1; k <= 3000; ++k) s.Add(k, Frame((k - 1) * 0.01, float(std::sin(k * 0.01))));
    // The 3000 points are below the last argument, 16384, so they come back one for one and the
    // 400 columns play no part.
    const Polyline all = DecimateForDrawing(s, 0, 0, 29.99, 400, 16384);
    ASSERT_EQ(all.x.size(), 3000u);
    for (std::size_t i = 0; i < 3000; ++i) {
        EXPECT_EQ(all.x[i], s.FirstTime(i));
        EXPECT_EQ(all.y[i], s.Low(0, i));
    }
    // A part of the run: the points in view and one either side.
    const Polyline part = DecimateForDrawing(s, 0, 10.0, 10.1, 400, 16384);
    ASSERT_FALSE(part.x.empty());
    EXPECT_LT(part.x.front(), 10.0);
    EXPECT_GT(part.x.back(), 10.1);
    EXPECT_LE(part.x.size(), 13u);
}

TEST(Decimation, ManyPointsBecomeTheLowestAndHighestPerColumn) {
    RecordSeries s({3}, 1 << 20);
    const int n = 1000000;
    for (int k = 1; k <= n; ++k) {
        // The sine stays within -1 and 1, so 9 and -9 can only come from the two single records
        // set below.
        float v = float(std::sin(k * 1e-4));
        if (k == 123499) v = 9;  // one record's peak must survive
        if (k == 777777) v = -9;
        s.Add(k, Frame(k * 1e-3, v));
    }
    const int columns = 500;
    const Polyline line = DecimateForDrawing(s, 0, 0, n * 1e-3, columns, 4096);
    // Two points per column, with room for one extra column's worth at either end: at most 1004
    // points for a million records.
    EXPECT_LE(line.x.size(), 2u * (columns + 2));
    EXPECT_GT(line.x.size(), std::size_t(columns));
    EXPECT_EQ(*std::max_element(line.y.begin(), line.y.end()), 9);
    EXPECT_EQ(*std::min_element(line.y.begin(), line.y.end()), -9);
    for (std::size_t i = 1; i < line.x.size(); ++i) EXPECT_LE(line.x[i - 1], line.x[i]);
    // The peak is drawn where it happened, within the coarse bucket that holds it (far less
    // than a column: 64 records against 2000).
    const auto peak = std::max_element(line.y.begin(), line.y.end()) - line.y.begin();
    EXPECT_NEAR(line.x[std::size_t(peak)], 123499 * 1e-3, RecordSeries::kCoarseFactor * 1e-3);
    // Already merged buckets decimate the same way.
    RecordSeries merged({3}, 1024);
    // Here the buckets have merged before drawing. The single 5 among zeros has to survive both
    // the merging and the reduction to 100 columns of 10000 records each.
    for (int k = 1; k <= n; ++k) merged.Add(k, Frame(k * 1e-3, k == 500000 ? 5.0f : 0.0f));
    const Polyline m = DecimateForDrawing(merged, 0, 0, n * 1e-3, 100, 256);
    EXPECT_LE(m.x.size(), 2u * 102);
    EXPECT_EQ(*std::max_element(m.y.begin(), m.y.end()), 5);
}

TEST(Decimation, EachPeakIsDrawnWithinHalfAColumnOfItsPlace) {
    // 64 to 128 records a column: the fine buckets, or at 128 the coarse ones of 64 records.
    for (int perColumn : {64, 65, 100, 127, 128}) {
        SCOPED_TRACE(perColumn);
        const int columns = 200;
        const int n = perColumn * columns;
        RecordSeries s({3}, 1 << 20);
        std::vector<int> peaks;
        // The peaks are 613 records apart, more than the widest column of 128, so no column holds
        // two of them. As 613 is not a multiple of these column widths, they fall at different
        // places within their columns.
        for (int k = 37; k <= n; k += 613) peaks.push_back(k);  // all over the columns
        for (int k = 1; k <= n; ++k) {
            const bool peak = std::find(peaks.begin(), peaks.end(), k) != peaks.end();
            // Heights run from 10 to 16, clear of the sine. Neighbouring peaks differ in height,
            // so a point drawn for one is not mistaken for the next.
            s.Add(k, Frame(k * 1e-3, peak ? float(10 + k % 7) : float(std::sin(k * 1e-2))));
        }
        // At 64 records a column, half a column is about 32 records, or 0.032 s.
        const double t0 = 1e-3, t1 = n * 1e-3, halfColumn = (t1 - t0) / columns / 2;
        const Polyline line = DecimateForDrawing(s, 0, t0, t1, columns, 1024);
        ASSERT_LE(line.x.size(), 2u * (columns + 2)) << "decimated";
        for (int k : peaks) {
            const float value = float(10 + k % 7);
            // The distance starts as infinite, so a peak missing from the line fails the check
            // below just as a misplaced one does.
            double nearest = HUGE_VAL;
            for (std::size_t i = 0; i < line.y.size(); ++i)
                if (line.y[i] == value) nearest = std::min(nearest, std::abs(line.x[i] - k * 1e-3));
            EXPECT_LE(nearest, halfColumn) << "the peak of record " << k;
        }
    }
}

TEST(Decimation, PlainPointsKeepEachColumnsLowestAndHighest) {
    // Another recording's curve as plain points: few as they are, many per column as the
    // column's lowest and highest (worked out here by looking at every point), in time order.
    std::vector<double> t, v;
    for (int k = 0; k < 200000; ++k) {
        t.push_back(k * 1e-3);
        // The spikes of 3 are single points, so a curve made by sampling or averaging the columns
        // would miss them.
        v.push_back(std::sin(k * 7e-4) + (k % 997 == 0 ? 3.0 : 0.0));
    }
    v[5000] = NAN;  // left out
    // Indexes 10000 to 10500 are in view. The neighbour at 9999 comes first in the result, which
    // is why few.y[1] is compared with v[10000].
    const Polyline few = DecimatePointsForDrawing(t, v, 10.0, 10.5, 300, 16384);
    ASSERT_EQ(few.x.size(), 503u);  // 501 in view and one either side
    EXPECT_EQ(few.x.front(), t[9999]);
    EXPECT_EQ(few.y[1], v[10000]);
    const int columns = 400;
    const double t0 = 0, t1 = 199.999;
    const Polyline line = DecimatePointsForDrawing(t, v, t0, t1, columns, 4096);
    ASSERT_LE(line.x.size(), 2u * (columns + 2));
    for (std::size_t i = 1; i < line.x.size(); ++i) EXPECT_LE(line.x[i - 1], line.x[i]);
    const double per = (t1 - t0) / columns;
    // Each column checked scans all 200000 points, so only every 37th is taken, 11 in all.
    for (int c = 0; c < columns; c += 37) {
        double lo = HUGE_VAL, hi = -HUGE_VAL, drawnLo = HUGE_VAL, drawnHi = -HUGE_VAL;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (std::isfinite(v[i]) && std::floor((t[i] - t0) / per) == c)
                lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
        for (std::size_t i = 0; i < line.x.size(); ++i)
            if (std::floor((line.x[i] - t0) / per) == c)
                drawnLo = std::min(drawnLo, line.y[i]), drawnHi = std::max(drawnHi, line.y[i]);
        EXPECT_EQ(drawnLo, lo) << "column " << c;
        EXPECT_EQ(drawnHi, hi) << "column " << c;
    }
    for (double y : line.y) EXPECT_TRUE(std::isfinite(y));
    EXPECT_TRUE(DecimatePointsForDrawing({}, {}, 0, 1, 10, 10).x.empty());
    // A range of no width has no columns to sort points into, so the result is empty even though
    // there is data.
    EXPECT_TRUE(DecimatePointsForDrawing(t, v, 1, 1, 10, 10).x.empty());
}

TEST(Decimation, NothingToDrawGivesNoPoints) {
    RecordSeries s({3}, 64);
    EXPECT_TRUE(DecimateForDrawing(s, 0, 0, 1, 100, 10).x.empty());
    s.Add(1, Frame(0, 1));
    // The series was built with one value, so slot 0 is the only one; asking for slot 1 gives an
    // empty line.
    EXPECT_TRUE(DecimateForDrawing(s, 1, 0, 1, 100, 10).x.empty());  // no such slot
    EXPECT_TRUE(DecimateForDrawing(s, 0, 1, 1, 100, 10).x.empty());  // empty range
    EXPECT_TRUE(DecimateForDrawing(s, 0, 0, 1, 0, 10).x.empty());
}

class ValuePassTest : public WorkDirTest {};

TEST_F(ValuePassTest, ReadsTheWholeFileOnItsOwnStream) {
    std::string text;
    for (int k = 0; k < 10000; ++k) {
        // The line has to hold 21 values to be one record: the time, two zeros, k % 7 as value 3,
        // -k as value 4, then sixteen zeros.
        text += std::to_string(k * 0.01) + " 0 0 " + std::to_string(k % 7) + " " +
                std::to_string(-k) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    }
    WriteSimFile(text);
    SharedRecordSeries series({3, 4});
    ValuePass pass(kSimFileName, series);
    pass.Start();
    // Start only sets the pass going. The counts and the series are final once Wait returns, so
    // every exact check comes after it.
    pass.Wait();
    EXPECT_TRUE(pass.Done());
    EXPECT_EQ(pass.OpenError(), 0);
    EXPECT_EQ(pass.RecordsRead(), 10000);
    EXPECT_GT(series.Version(), 0u);
    const std::vector<SimFrame> file = ReadAll(kSimFileName);
    series.Read([&](const RecordSeries& s) {
        // A failed ASSERT inside the lambda leaves only the lambda, which is enough to keep the
        // loop from indexing past the end.
        ASSERT_EQ(s.Size(), file.size());
        for (std::size_t i = 0; i < file.size(); ++i) {
            // The time as its text says, not as the float the record holds.
            EXPECT_EQ(s.FirstTime(i), std::strtod(std::to_string(i * 0.01).c_str(), nullptr));
            EXPECT_EQ(static_cast<float>(s.FirstTime(i)), file[i].value[0]);
            EXPECT_EQ(s.Low(0, i), file[i].value[3]);
            EXPECT_EQ(s.Low(1, i), file[i].value[4]);
        }
    });
    EXPECT_EQ(g_pSimFile, nullptr);  // the player's stream stays as it was
    EXPECT_EQ(g_simFrame.value[0], 0.0f);
}

TEST_F(ValuePassTest, AMissingFileEndsThePassWithTheReason) {
    SharedRecordSeries series({3});
    ValuePass pass("no-such.dat", series);
    pass.Start();
    pass.Wait();
    // Done is true after a failure as well. Whether the file was opened at all is told by
    // OpenError, which is 0 on success and an errno value here.
    EXPECT_TRUE(pass.Done());
    EXPECT_EQ(pass.OpenError(), ENOENT);
    series.Read([](const RecordSeries& s) { EXPECT_EQ(s.Size(), 0u); });
}

TEST_F(ValuePassTest, ANamedPipeIsRefusedUnread) {
    // With no writer, opening a pipe the usual way would never return, nor would the pass.
    ASSERT_EQ(::mkfifo(kSimFileName, 0600), 0);
    SharedRecordSeries series({3});
    ValuePass pass(kSimFileName, series);
    pass.Start();
    pass.Wait();
    EXPECT_TRUE(pass.Done());
    // OpenError also carries this code, which tells a file of the wrong kind from one that is
    // missing.
    EXPECT_EQ(pass.OpenError(), kSimFileNotRegular);
    series.Read([](const RecordSeries& s) { EXPECT_EQ(s.Size(), 0u); });
}

TEST_F(ValuePassTest, ALetterEndsThePassWhereThePlayerStops) {
    WriteSimFile(
        "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
        "1 1 2 3 x 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n");
    SharedRecordSeries series({3, 4});
    ValuePass pass(kSimFileName, series);
    pass.Start();
    pass.Wait();
    // The numbers after the letter are not used: the record counts with what was converted before
    // it, and the pass reads no further.
    series.Read([](const RecordSeries& s) {
        ASSERT_EQ(s.Size(), 2u);  // the second record converts up to the letter
        EXPECT_EQ(s.Low(0, 1), 3);
        EXPECT_EQ(s.Low(1, 1), 4);  // value 4 kept from the record before
    });
}

TEST_F(ValuePassTest, CancelStopsALongPass) {
    std::string line = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n";
    std::string text;
    for (int k = 0; k < 200000; ++k) text += line;
    WriteSimFile(text);
    SharedRecordSeries series({3});
    {
        ValuePass pass(kSimFileName, series);
        pass.Start();
        // Cancel races with the reading, which may have covered none, some or all of the file by
        // now. Only the upper bound can therefore be checked, here and in the series.
        pass.Cancel();
        EXPECT_LE(pass.RecordsRead(), 200000);
    }  // and the destructor of a cancelled pass returns
    series.Read([](const RecordSeries& s) { EXPECT_LE(s.Size(), 200000u); });
}

class ValuesCsvTest : public WorkDirTest {};

TEST_F(ValuesCsvTest, TheColumnsAreTheFilesValues) {
    const std::string sample = TACTILO_SAMPLE_DATA;
    std::string error;
    // The export puts the time in front of the three values asked for, so each line has four
    // columns, read below as values 0, 3, 4 and 8.
    ASSERT_TRUE(WriteValuesCsv(sample, {3, 4, 8}, "values.csv", &error)) << error;
    EXPECT_FALSE(std::filesystem::exists("values.csv.part"));
    const std::vector<SimFrame> file = ReadAll(sample.c_str());
    ASSERT_EQ(file.size(), 3000u);
    std::ifstream in("values.csv");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "time,angle,f1j1,f2j1");
    std::size_t row = 0;
    while (std::getline(in, line)) {
        // More lines than records must stop the test here, before file[row] is read out of range.
        ASSERT_LT(row, file.size());
        std::istringstream fields(line);
        std::string field;
        for (int column : {0, 3, 4, 8}) {
            ASSERT_TRUE(std::getline(fields, field, ',')) << line;
            // The comparison is exact because the text written for a float reads back as that same
            // float.
            EXPECT_EQ(std::strtof(field.c_str(), nullptr), file[row].value[column])
                << "record " << row + 1 << " value " << column;
        }
        EXPECT_FALSE(std::getline(fields, field, ',')) << line;
        ++row;
    }
    EXPECT_EQ(row, 3000u);
    // Time is already the leading column, so asking for value 0 again does not add a second one.
    EXPECT_EQ(CsvColumns({0, 3, 0}), (std::vector<int>{0, 3}));
}

TEST_F(ValuesCsvTest, FailuresLeaveNothingBehindAndSayWhy) {
    WriteSimFile("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n");
    std::string error;
    EXPECT_FALSE(WriteValuesCsv("missing.dat", {3}, "a.csv", &error));
    EXPECT_NE(error.find("missing.dat"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists("a.csv"));
    // Here the source is readable and the target is not writable, so the error has to name the
    // output path rather than the recording.
    EXPECT_FALSE(WriteValuesCsv(kSimFileName, {3}, "no/such/dir/a.csv", &error));
    EXPECT_NE(error.find("no/such/dir"), std::string::npos) << error;
    ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
    EXPECT_FALSE(WriteValuesCsv("pipe.dat", {3}, "a.csv", &error));
    EXPECT_EQ(error, "cannot read pipe.dat: Not a regular file (a named pipe)");
    EXPECT_FALSE(std::filesystem::exists("a.csv"));
    // An existing file is kept as it was when the export is cancelled.
    std::ofstream("keep.csv") << "old";
    // The flag is set before the call, so the export is cancelled on every run, whatever its
    // speed.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(WriteValuesCsv(kSimFileName, {3}, "keep.csv", &error, &cancel));
    std::ifstream kept("keep.csv");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "old");
    EXPECT_FALSE(std::filesystem::exists("keep.csv.part"));
}
