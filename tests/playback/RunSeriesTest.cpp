// Values of a run for plotting and the difference of one run to another: each series holds its
// file's values, a run against itself differs by nothing, a shifted copy by the shift, and
// between another run's records its value lies on the line joining them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "playback/Run.h"
#include "playback/RunSeries.h"
#include "support/RecordReading.h"
#include "support/RunFixtures.h"
#include "support/WorkDirTest.h"

using testing_support::MakeRecording;
using testing_support::ReadAll;
using testing_support::TextTimes;
using testing_support::WriteFile;

namespace {

// The recording with `add` added to value 3 of every record (its text otherwise the same).
std::string Shifted(const std::string& text, double add) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        std::size_t a = 0;
        for (int k = 0; k < 3; ++k) a = line.find(' ', a) + 1;
        const std::size_t b = line.find(' ', a);
        char number[64];
        std::snprintf(number, sizeof number, "%.9g", std::stod(line.substr(a, b - a)) + add);
        out += line.substr(0, a) + number + line.substr(b) + "\n";
        start = end + 1;
    }
    return out;
}

class RunSeriesTest : public WorkDirTest {};

}  // namespace

TEST_F(RunSeriesTest, EachSeriesHoldsItsFilesValues) {
    WriteFile("a.dat", MakeRecording(30, 0.01));
    ::Run run("a.dat");
    const std::vector<int> chosen = {3, 4, 8, 20};
    const std::optional<RunSeries> series = SeriesOf(run, chosen);
    ASSERT_TRUE(series);
    const std::vector<SimFrame> records = ReadAll("a.dat");
    EXPECT_EQ(series->times, TextTimes("a.dat"));
    ASSERT_EQ(series->values.size(), chosen.size());
    for (std::size_t s = 0; s < chosen.size(); ++s) {
        ASSERT_EQ(series->values[s].size(), records.size());
        for (std::size_t k = 0; k < records.size(); ++k)
            EXPECT_EQ(series->values[s][k], records[k].value[chosen[s]]) << s << " " << k;
    }
}

TEST_F(RunSeriesTest, ARunAgainstItselfDiffersByNothingAndAShiftedCopyByTheShift) {
    const std::string text = MakeRecording(40, 0.01);
    WriteFile("a.dat", text);
    WriteFile("shifted.dat", Shifted(text, 2.5));
    ::Run a("a.dat"), same("a.dat"), shifted("shifted.dat");
    const RunSeries sa = *SeriesOf(a, {3, 4}), ss = *SeriesOf(same, {3, 4});
    const RunSeries sh = *SeriesOf(shifted, {3, 4});
    for (std::size_t slot : {0u, 1u}) {
        const Difference zero = DifferenceOf(sa, ss, slot);
        EXPECT_EQ(zero.times, sa.times);
        for (double d : zero.values) EXPECT_EQ(d, 0);
        const Difference shift = DifferenceOf(sa, sh, slot);
        ASSERT_EQ(shift.times, sa.times);
        // Value 3 moved by 2.5 (as single precision reads it); value 4 not at all.
        for (double d : shift.values) EXPECT_NEAR(d, slot == 0 ? 2.5 : 0.0, 1e-5);
    }
}

TEST_F(RunSeriesTest, BetweenTheOthersRecordsItsValueIsOnTheLineAndOutsideItsSpanNone) {
    // Value 3 grows as 40 t in both; the other has a coarser step and starts later and ends
    // sooner: its line between records is the same line.
    WriteFile("fine.dat", MakeRecording(50, 0.01));
    WriteFile("coarse.dat", MakeRecording(8, 0.04, 40, 0.05));  // 0.05 s to 0.33 s
    ::Run fine("fine.dat"), coarse("coarse.dat");
    const RunSeries f = *SeriesOf(fine, {3}), c = *SeriesOf(coarse, {3});
    const Difference d = DifferenceOf(f, c, 0);
    std::vector<double> within;
    for (double t : f.times)
        if (t >= c.times.front() && t <= c.times.back()) within.push_back(t);
    EXPECT_EQ(d.times, within);
    ASSERT_FALSE(d.times.empty());
    EXPECT_GE(d.times.front(), 0.05 - 1e-12);
    EXPECT_LE(d.times.back(), 0.33 + 1e-12);
    for (double v : d.values) EXPECT_NEAR(v, 0, 1e-4);

    // Not the nearest record's value: with a step of its own the line tells them apart.
    WriteFile("steps.dat",
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "1 0 0 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    ::Run steps("steps.dat");
    const RunSeries s = *SeriesOf(steps, {3});
    RunSeries at;
    at.times = {0.25, 0.5, 1.0};
    at.values = {{0, 0, 0}};
    const Difference line = DifferenceOf(at, s, 0);
    EXPECT_EQ(line.values, (std::vector<double>{2.5, 5.0, 10.0}));
}
