// Runs and run sets: names, times and problems of a run, and which record of each run a cursor
// shows, held against the records read as the player reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "playback/RunSet.h"
#include "playback/RunTimeline.h"
#include "support/RecordReading.h"
#include "support/RunFixtures.h"
#include "support/WorkDirTest.h"

using testing_support::MakeRecording;
using testing_support::ReadAll;
using testing_support::Same;
using testing_support::TextTimes;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// The record playing from the start shows at time t: reading on while the next record's time
// is not later than t.
long long ShownByPlaying(const std::vector<double>& times, double t) {
    long long shown = 0;
    while (shown < static_cast<long long>(times.size()) &&
           !(times[static_cast<std::size_t>(shown)] > t))
        ++shown;
    return shown;
}

class RunSetTest : public WorkDirTest {
protected:
    // Two recordings of different steps and lengths: 0.01 s × 40 and 0.025 s × 10.
    void SetUp() override {
        WorkDirTest::SetUp();
        fs::create_directories("fine");
        fs::create_directories("coarse");
        WriteFile("fine/gl.dat", MakeRecording(40, 0.01));
        WriteFile("coarse/gl.dat", MakeRecording(10, 0.025, 25));
    }
    RunSet MakeSet(RunSync sync) {
        RunSet set(sync);
        EXPECT_TRUE(set.Add(std::make_unique<::Run>("fine/gl.dat")));
        EXPECT_TRUE(set.Add(std::make_unique<::Run>("coarse/gl.dat")));
        return set;
    }
};

}  // namespace

TEST(RunNameTest, FileNameOrTheFolderOfAGlDat) {
    const std::string here = fs::current_path().filename().string();
    const struct {
        std::string path, name;
    } cases[] = {
        {"runs/a/gl.dat", "a"},     {"/tmp/x/before.dat", "before.dat"},
        {"after.txt", "after.txt"}, {"gl.dat", here},
        {"./gl.dat", here},         {"/gl.dat", "gl.dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunNameFor(c.path), c.name) << c.path;
}

TEST_F(RunSetTest, ARunHoldsItsRecordsTimesAndName) {
    ::Run run("fine/gl.dat");
    EXPECT_TRUE(run.Readable()) << run.Problem();
    EXPECT_EQ(run.Name(), "fine");
    const std::vector<SimFrame> records = ReadAll("fine/gl.dat");
    const std::vector<double> times = TextTimes("fine/gl.dat");  // 0.01 as a double, not a float
    ASSERT_EQ(run.Count(), static_cast<long long>(records.size()));
    for (long long k = 1; k <= run.Count(); ++k) {
        const SimFrame& expected = records[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(run.TimeOf(k), times[static_cast<std::size_t>(k - 1)]) << k;
        const std::optional<SimFrame> got = run.Record(k);
        ASSERT_TRUE(got) << k;
        EXPECT_TRUE(Same(*got, expected)) << k;
    }
    EXPECT_FALSE(run.Record(0));
    EXPECT_FALSE(run.Record(run.Count() + 1));
    EXPECT_EQ(::Run("fine/gl.dat", "before").Name(), "before");
}

TEST_F(RunSetTest, AFileThatCannotBeReadIsTheRunsProblem) {
    fs::create_directories("folder");
    for (const char* path : {"missing.dat", "folder"}) {
        const ::Run run(path);
        EXPECT_FALSE(run.Readable()) << path;
        EXPECT_NE(run.Problem().find(path), std::string::npos) << run.Problem();
        EXPECT_EQ(run.Count(), 0);
    }
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const ::Run fifo("pipe");  // refused unread: no open may wait for a writer
    EXPECT_NE(fifo.Problem().find("named pipe"), std::string::npos) << fifo.Problem();
}

TEST_F(RunSetTest, EachRunShowsItsLastRecordAtOrBeforeTheCursor) {
    RunSet set = MakeSet(RunSync::kTime);
    const std::vector<double> fine = TextTimes("fine/gl.dat");
    const std::vector<double> coarse = TextTimes("coarse/gl.dat");
    // Between, on and around the records of both, and past the end of each.
    for (double t = 0; t <= 0.5; t += 0.0035) {
        set.SetCursorTime(t);
        const long long a = ShownByPlaying(fine, t), b = ShownByPlaying(coarse, t);
        EXPECT_EQ(set.Shown(0).record, std::max(1LL, a)) << t;
        EXPECT_EQ(set.Shown(1).record, std::max(1LL, b)) << t;
        EXPECT_EQ(set.Shown(0).ended, t > fine.back()) << t;
        EXPECT_EQ(set.Shown(1).ended, t > coarse.back()) << t;
        EXPECT_EQ(set.AllEnded(), t > fine.back()) << t;
    }
    // 0.1 s: the coarse run ended at 0.225 s, but not yet; at 0.3 s it holds record 10.
    set.SetCursorTime(0.3);
    EXPECT_EQ(set.Shown(1).record, 10);
    EXPECT_TRUE(set.Shown(1).ended);
    EXPECT_FALSE(set.Shown(0).ended);
}

TEST_F(RunSetTest, ARunThatStartsLaterWaitsOnItsFirstRecord) {
    WriteFile("late.dat", MakeRecording(5, 0.05, 40, 0.2));
    RunSet set;
    set.Add(std::make_unique<::Run>("fine/gl.dat"));
    set.Add(std::make_unique<::Run>("late.dat"));
    EXPECT_DOUBLE_EQ(set.FirstTime(), 0);
    EXPECT_NEAR(set.LastTime(), 0.4, 1e-6);
    set.SetCursorTime(0.1);
    EXPECT_EQ(set.Shown(1).record, 1);
    EXPECT_TRUE(set.Shown(1).waiting);
    set.SetCursorTime(0.26);
    EXPECT_EQ(set.Shown(1).record, 2);
    EXPECT_FALSE(set.Shown(1).waiting);
}

TEST_F(RunSetTest, StepsVisitEveryTimeOfEitherRunOnceInOrder) {
    RunSet set = MakeSet(RunSync::kTime);
    std::set<double> times;
    for (std::size_t i = 0; i < set.Size(); ++i)
        for (double t : set.At(i).Times()) times.insert(t);
    std::vector<double> forward{set.CursorTime()};
    while (set.StepForward()) forward.push_back(set.CursorTime());
    EXPECT_EQ(forward, std::vector<double>(times.begin(), times.end()));
    EXPECT_TRUE(set.AtEnd());
    std::vector<double> back{set.CursorTime()};
    while (set.StepBack()) back.push_back(set.CursorTime());
    EXPECT_EQ(back, std::vector<double>(times.rbegin(), times.rend()));

    // From between two records a step back shows the record before the one shown.
    set.SetCursorTime(0.033);
    ASSERT_EQ(set.Shown(0).record, 4);
    ASSERT_TRUE(set.StepBack());
    EXPECT_EQ(set.Shown(0).record, 3);
}

TEST_F(RunSetTest, ByRecordEveryRunShowsTheSameNumberUntilItEnds) {
    RunSet set = MakeSet(RunSync::kRecord);
    EXPECT_EQ(set.MostRecords(), 40);
    long long k = 1;
    do {
        EXPECT_EQ(set.CursorRecord(), k);
        EXPECT_EQ(set.Shown(0).record, k);
        EXPECT_EQ(set.Shown(1).record, std::min(k, 10LL));
        EXPECT_EQ(set.Shown(1).ended, k > 10);
        ++k;
    } while (set.StepForward());
    EXPECT_EQ(k, 41);
    set.ShowRecordOf(1, 7);
    EXPECT_EQ(set.Shown(0).record, 7);
    set.SetCursorRecord(1000);
    EXPECT_EQ(set.CursorRecord(), 40);
}

TEST_F(RunSetTest, ARecordOfOneRunPutsTheCursorAtItsTime) {
    RunSet set = MakeSet(RunSync::kTime);
    set.ShowRecordOf(1, 4);  // 0.075 s
    EXPECT_EQ(set.CursorTime(), set.At(1).TimeOf(4));
    EXPECT_EQ(set.Shown(1).record, 4);
    EXPECT_EQ(set.Shown(0).record, ShownByPlaying(TextTimes("fine/gl.dat"), set.CursorTime()));
    set.ShowRecordOf(0, 12);
    EXPECT_EQ(set.Shown(0).record, 12);
    EXPECT_EQ(set.CursorRecord(), 12);
}

// The places a replay plays over are the steps of the set: the same times, numbered, whichever
// way the cursor gets there; a run added later adds its own.
TEST_F(RunSetTest, TheTimelineNumbersEveryTimeEitherRunChangesAt) {
    WriteFile("long.dat", MakeRecording(24, 0.025, 25));
    RunSet set(RunSync::kTime);
    ASSERT_TRUE(set.Add(std::make_unique<::Run>("fine/gl.dat")));
    ASSERT_TRUE(set.Add(std::make_unique<::Run>("coarse/gl.dat")));
    RunTimeline timeline(set);
    std::set<double> times;
    for (const char* path : {"fine/gl.dat", "coarse/gl.dat"})
        for (double t : TextTimes(path)) times.insert(t);
    const std::vector<double> places(times.begin(), times.end());
    ASSERT_EQ(timeline.Count(), static_cast<long long>(places.size()));
    EXPECT_TRUE(timeline.CountFinal());
    EXPECT_EQ(timeline.Current(), 1);
    for (std::size_t p = 1; p < places.size(); ++p) {
        ASSERT_EQ(timeline.PeekNextTime(), places[p]);
        ASSERT_TRUE(timeline.ReadNext());
        EXPECT_EQ(timeline.Current(), static_cast<long long>(p + 1));
        EXPECT_EQ(timeline.Time(), places[p]);
        EXPECT_EQ(set.CursorTime(), places[p]);
    }
    EXPECT_FALSE(timeline.ReadNext());
    EXPECT_FALSE(timeline.PeekNextTime());
    EXPECT_TRUE(set.AtEnd());

    // A seek is a place; the first run's record put on leaves the cursor on that record.
    ASSERT_TRUE(timeline.SeekTo(3));
    EXPECT_EQ(set.CursorTime(), places[2]);
    EXPECT_FALSE(timeline.SeekTo(0));
    EXPECT_FALSE(timeline.SeekTo(timeline.Count() + 1));
    set.ShowRecordOf(0, 7);
    const long long at = timeline.Current();
    EXPECT_EQ(places[static_cast<std::size_t>(at - 1)], set.At(0).TimeOf(7));
    ASSERT_TRUE(timeline.SeekTo(at));
    EXPECT_EQ(set.Shown(0).record, 7);
    EXPECT_TRUE(Same(timeline.Values(), ReadAll("fine/gl.dat")[6]));

    // A longer run: its times past the others' ends are places too.
    ASSERT_TRUE(set.Add(std::make_unique<::Run>("long.dat")));
    timeline.Rebuild();
    EXPECT_EQ(timeline.Current(), at);
    for (double t : TextTimes("long.dat")) times.insert(t);
    EXPECT_EQ(timeline.Count(), static_cast<long long>(times.size()));
    ASSERT_TRUE(timeline.SeekTo(timeline.Count()));
    EXPECT_EQ(set.CursorTime(), TextTimes("long.dat").back());
    EXPECT_TRUE(set.Shown(0).ended);
    EXPECT_EQ(set.Shown(0).record, 40);
    EXPECT_FALSE(set.Shown(2).ended);
}

// By record the places are the record numbers up to the longest run's, timed by that run.
TEST_F(RunSetTest, ByRecordTheTimelineRunsOverTheLongestRun) {
    RunSet set(RunSync::kRecord);
    ASSERT_TRUE(set.Add(std::make_unique<::Run>("coarse/gl.dat")));
    ASSERT_TRUE(set.Add(std::make_unique<::Run>("fine/gl.dat")));
    RunTimeline timeline(set);
    EXPECT_EQ(timeline.Count(), 40);
    const std::vector<double> fine = TextTimes("fine/gl.dat");
    for (long long k = 2; k <= 40; ++k) {
        ASSERT_EQ(timeline.PeekNextTime(), fine[static_cast<std::size_t>(k - 1)]);
        ASSERT_TRUE(timeline.ReadNext());
        EXPECT_EQ(timeline.Current(), k);
        EXPECT_EQ(set.Shown(0).record, std::min(k, 10LL));
        EXPECT_EQ(set.Shown(0).ended, k > 10);
        EXPECT_EQ(set.Shown(1).record, k);
    }
    EXPECT_FALSE(timeline.ReadNext());
}

TEST_F(RunSetTest, AtMostFourRunsWithNamesToldApart) {
    RunSet set;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(set.Add(std::make_unique<::Run>("fine/gl.dat")));
    EXPECT_FALSE(set.Add(std::make_unique<::Run>("coarse/gl.dat")));
    EXPECT_EQ(set.Size(), 4u);
    set.At(3).SetName("fine (2)");
    set.MakeNamesDistinct();
    const std::vector<std::string> names = {set.At(0).Name(), set.At(1).Name(), set.At(2).Name(),
                                            set.At(3).Name()};
    EXPECT_EQ(names, (std::vector<std::string>{"fine", "fine (2)", "fine (3)", "fine (2) (2)"}));
}
