// The replay's cursor on the player's stream against reading the file from its start: seeks,
// reading on and peeking give what sequential reads give; a file being written shows complete
// records only; a file cut short starts over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "playback/ReplayStart.h"
#include "playback/SimFileCursor.h"
#include "support/ReadingRuleFixtures.h"
#include "support/RecordReading.h"
#include "support/WorkDirTest.h"

using testing_support::ReadInOrder;
using testing_support::Same;

namespace {

// Compares the bits, not the numbers: a NaN equals the same NaN, and 0 differs from -0. With ==
// both would come out the other way round.
bool SameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// BuildSome is asked for 7 records at a time until it adds none, so the index grows over many
// calls, in steps that do not line up with the 4, 2 or 16 most cursors here are given. On a
// followed file this stops at the last complete record and has to be run again once the file has
// grown.
void IndexAll(SimFileCursor& cursor) {
    while (cursor.Index().BuildSome(7) > 0) {
    }
}

class SimFileCursorTest : public WorkDirTest {};

// Starting needs no time.
class FakeFreeClock : public ReplayClock {
public:
    // A time that stands still, with a SleepFor that returns at once, keeps the tests from waiting
    // and from depending on the real clock.
    double Now() override { return 0; }
    void SleepFor(double) override {}
};

}  // namespace

TEST_F(SimFileCursorTest, SeeksReadingOnAndPeeksGiveWhatReadingFromTheStartGives) {
    for (const reading_rules::Fixture& fixture : reading_rules::Fixtures()) {
        SCOPED_TRACE(fixture.name);
        WriteSimFile(fixture.text);
        // The frame is a global that outlives each round; cleared, it cannot pass a check with
        // values left over from the fixture before.
        g_simFrame = {};
        OpenSimFile();
        SimFileCursor cursor(false, 4);
        IndexAll(cursor);
        ASSERT_TRUE(cursor.CountFinal());
        const long long n = cursor.Count();
        // Indexed by record number, from 1: expected[k] is what the frame must hold once record k
        // has been read.
        const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, n + 1);

        // Forward one by one, backwards, then in a shuffled order.
        std::vector<long long> order;
        // For n = 3 the order starts 1 2 3 3 2 1. Each step also reads one record on, so the
        // forward run seeks to the record the cursor is already on, and the backward run seeks two
        // back, from k + 1 to k - 1.
        for (long long k = 1; k <= n; ++k) order.push_back(k);
        for (long long k = n; k >= 1; --k) order.push_back(k);
        // Copies the first n entries, the ascending run, so that every record comes up once more;
        // the fixed seed repeats the same order on every run.
        std::vector<long long> shuffled(order.begin(), order.begin() + n);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        order.insert(order.end(), shuffled.begin(), shuffled.end());
        for (long long k : order) {
            ASSERT_TRUE(cursor.SeekTo(k)) << k;
            ASSERT_EQ(cursor.Current(), k);
            ASSERT_TRUE(Same(g_simFrame, expected[k])) << "record " << k;
            // After the last record neither a peek nor a read finds anything, and expected has no
            // record n + 1 to compare with.
            if (k == n) {
                EXPECT_FALSE(cursor.PeekNextTime().has_value());
                EXPECT_FALSE(cursor.ReadNext());
                continue;
            }
            // Narrowed to float because the frame holds value 0 as a float; the cursor itself
            // gives the time as a double.
            const std::optional<float> next = cursor.PeekNextTime();
            ASSERT_TRUE(next.has_value());
            EXPECT_TRUE(SameFloat(*next, expected[k + 1].value[0])) << "peek after " << k;
            ASSERT_TRUE(Same(g_simFrame, expected[k])) << "a peek shows nothing";
            // A second peek has to give the same time, and the read after it has to land on k + 1:
            // peeking must not use up a record.
            EXPECT_TRUE(SameFloat(cursor.PeekNextTime().value_or(-1), *next)) << "peek again";
            ASSERT_TRUE(cursor.ReadNext());
            ASSERT_TRUE(Same(g_simFrame, expected[k + 1])) << "the read after record " << k;
        }
        // Records count from 1 to n, so the numbers just outside that range are refused.
        EXPECT_FALSE(cursor.SeekTo(0));
        EXPECT_FALSE(cursor.SeekTo(n + 1));
        CloseSimFile();
    }
}

TEST_F(SimFileCursorTest, AFollowedFileShowsARecordOnlyOnceItIsComplete) {
    const std::string first = reading_rules::Records(3);
    const std::string last = reading_rules::Record(900);
    // Three whole records and the first 20 characters of a fourth, as a writer caught in the
    // middle of a line leaves them.
    WriteSimFile(first + last.substr(0, 20));
    OpenSimFile();
    SimFileCursor cursor(true, 2);
    IndexAll(cursor);
    EXPECT_FALSE(cursor.CountFinal()) << "a followed file may always grow";
    ASSERT_EQ(cursor.Count(), 3);
    // Ends at record 3: the read that meets the half record returns false and leaves the position
    // where it was.
    while (cursor.ReadNext()) {
    }
    EXPECT_EQ(cursor.Current(), 3);
    EXPECT_FALSE(cursor.PeekNextTime().has_value()) << "the half record is not there yet";

    WriteSimFile(last.substr(20), std::ios::app);
    // CheckFile notices the growth and indexing then adds the fourth record. The cursor keeps its
    // place, so a plain ReadNext goes on from 3 to 4.
    EXPECT_EQ(cursor.Index().CheckFile(), FileChange::kGrew);
    IndexAll(cursor);
    ASSERT_EQ(cursor.Count(), 4);
    ASSERT_TRUE(cursor.ReadNext());
    EXPECT_TRUE(Same(g_simFrame, ReadInOrder(kSimFileName, 4)[4]));
    // The last of the 21 values, 900 + 20. It cannot lie within the first 20 characters, so it
    // shows that the record was read whole across both writes.
    EXPECT_EQ(g_simFrame.value[20], 920.0f);
}

TEST_F(SimFileCursorTest, AFileCutShortStartsOverFromItsFirstRecord) {
    WriteSimFile(reading_rules::Records(10));
    OpenSimFile();
    SimFileCursor cursor(true, 4);
    IndexAll(cursor);
    ASSERT_TRUE(cursor.SeekTo(10));
    // Writes over the same file, leaving one record where the cursor stands on the tenth.
    WriteSimFile(reading_rules::Record(7000));
    EXPECT_EQ(cursor.Index().CheckFile(), FileChange::kShrunk);
    // Puts the cursor before the first record, position 0. The index is built again after it, and
    // the next read gives the new record 1.
    cursor.StartOver();
    EXPECT_EQ(cursor.Current(), 0);
    IndexAll(cursor);
    ASSERT_EQ(cursor.Count(), 1);
    ASSERT_TRUE(cursor.ReadNext());
    EXPECT_EQ(g_simFrame.value[0], 7000.0f);
}

TEST_F(SimFileCursorTest, ReopeningTheStreamOnAReplacedFileIndexesItAnew) {
    WriteSimFile(reading_rules::Records(10));
    OpenSimFile();
    SimFileCursor cursor(false, 4);
    IndexAll(cursor);
    // Position 8 lies beyond the four records of the file that comes next, so keeping it would
    // point at nothing.
    ASSERT_TRUE(cursor.SeekTo(8));
    // Another file takes the name, as a simulation that writes a new run does.
    std::ofstream("new.dat") << reading_rules::Records(3) << reading_rules::Record(5000);
    std::filesystem::rename("new.dat", kSimFileName);
    // The open stream still belongs to the old file after the rename; only closing and opening by
    // name reaches the new one. Reopened comes after that, when the stream is on the file to be
    // indexed.
    CloseSimFile();
    OpenSimFile();
    cursor.Reopened();
    IndexAll(cursor);
    EXPECT_EQ(cursor.Current(), 0);
    ASSERT_EQ(cursor.Count(), 4);
    ASSERT_TRUE(cursor.SeekTo(4));
    EXPECT_EQ(g_simFrame.value[0], 5000.0f);

    // Unchanged, the index is kept: its records are there without building again.
    CloseSimFile();
    OpenSimFile();
    cursor.Reopened();
    EXPECT_EQ(cursor.Count(), 4);
}

TEST_F(SimFileCursorTest, TheStartIsTheRecordOrTheFirstOfThatTimeInFileOrder) {
    // Value 0 goes back once: 0.1 0.2 0.5 0.3 0.6; value 1 is the record's number.
    std::string text;
    // The first record in file order at or after the wanted time is the start, not the nearest.
    // Time 0.4 gives record 3 (0.5), and so does 0.3, although record 4 has exactly that time: 0.5
    // is already late enough and comes first.
    const double times[] = {0.1, 0.2, 0.5, 0.3, 0.6};
    for (int k = 1; k <= 5; ++k) {
        text += std::to_string(times[k - 1]) + " " + std::to_string(k);
        for (int v = 2; v < kSimFrameValueCount; ++v) text += " 0";
        text += "\n";
    }
    struct Case {
        const char* what;
        std::optional<long long> record;
        std::optional<double> time;
        bool follow;
        std::optional<double> until;
        float shown;  // value 1 of the record shown; 0: none
        // A refused start still shows a record: the last one when the start lies past the end, or
        // the start itself when the stop time is too early. Following turns a start past the end
        // into a message without a refusal, since the record may yet come.
        bool refused;
        const char* told;
    };
    const Case cases[] = {
        {"record 3", 3, {}, false, {}, 3, false, ""},
        {"record 5", 5, {}, false, {}, 5, false, ""},
        {"record 9",
         9,
         {},
         false,
         {},
         5,
         true,
         "there is no record 9: the last record, 5, is at 0.6 s"},
        {"record 9 followed",
         9,
         {},
         true,
         {},
         5,
         false,
         "There is no record 9: the last one, 5, is shown"},
        {"time 0.4", {}, 0.4, false, {}, 3, false, ""},
        {"time 0.55", {}, 0.55, false, {}, 5, false, ""},
        {"time 0.3", {}, 0.3, false, {}, 3, false, ""},
        {"time -1", {}, -1.0, false, {}, 1, false, ""},
        {"time 2.5",
         {},
         2.5,
         false,
         {},
         5,
         true,
         "no record has a time of 2.5 s or later: the last record, 5, is at 0.6 s"},
        {"time 2.5 followed",
         {},
         2.5,
         true,
         {},
         5,
         false,
         "No record has a time of 2.5 s or later: the last one is shown"},
        // A stop time at or before the start's: playing would stop where it starts.
        {"until the first",
         {},
         {},
         false,
         0.1,
         1,
         true,
         "--until 0.1 is at or before the start: record 1 at 0.1 s"},
        {"until before record 3",
         3,
         {},
         false,
         0.5,
         3,
         true,
         "--until 0.5 is at or before the start: record 3 at 0.5 s"},
        {"until after record 3", 3, {}, false, 0.55, 3, false, ""},
        {"until after the first", {}, {}, false, 0.15, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSimFile(text);
        g_simFrame = {};
        OpenSimFile();
        SimFileCursor cursor(c.follow, 2);
        FakeFreeClock clock;
        ReplayController controller(cursor, clock, {});
        ReplayStart start;
        start.startRecord = c.record;
        start.startTime = c.time;
        start.settings.follow = c.follow;
        start.settings.until = c.until;
        // No IndexAll comes before this: the start is found without the test building the index.
        const StartOutcome out = GoToStart(start, cursor, controller);
        EXPECT_EQ(out.message, c.told);
        EXPECT_EQ(out.refused, c.refused);
        EXPECT_EQ(g_simFrame.value[1], c.shown);
        EXPECT_TRUE(controller.SeekPending()) << "the first frame shows it without reading";
        EXPECT_FALSE(controller.Advance(false).changed);
        // Had the first frame read on, value 1 would have gone up by one, say from 3 to 4.
        EXPECT_EQ(g_simFrame.value[1], c.shown);
        CloseSimFile();
    }
    // Nothing to start at.
    WriteSimFile("");
    OpenSimFile();
    SimFileCursor cursor(false);
    FakeFreeClock clock;
    ReplayController controller(cursor, clock, {});
    ReplayStart start;
    start.startRecord = 2;
    StartOutcome out = GoToStart(start, cursor, controller);
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(out.message, "there is no record 2: the data file holds no records");
    // The same start is used again, so the record is taken out before a time is set; each request
    // is meant to stand alone.
    start.startRecord.reset();
    start.startTime = 1;
    out = GoToStart(start, cursor, controller);
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(out.message, "no record has a time of 1 s or later: the data file holds no records");
    // A stop time with no record to compare it with is no mistake: none may ever come.
    start.startTime.reset();
    start.settings.until = 1;
    EXPECT_FALSE(GoToStart(start, cursor, controller).refused);
}

TEST_F(SimFileCursorTest, TimesAreAsTheTextSaysThemWhicheverWayARecordIsReached) {
    // Epoch seconds 10 ms apart: as floats they are all 1700000000.
    std::string text;
    std::vector<double> times;
    for (int k = 0; k < 300; ++k) {
        char time[32];
        std::snprintf(time, sizeof time, "%.6f", 1700000000 + k * 0.01);
        // Read back from the printed text, because six decimals need not give the same double as
        // the sum they were printed from.
        times.push_back(std::strtod(time, nullptr));
        text += time;
        // With all times equal as floats, these values are what tells neighbouring records apart
        // in the frame.
        for (int v = 1; v < kSimFrameValueCount; ++v) text += " " + std::to_string(k % 7);
        text += "\n";
    }
    WriteSimFile(text);
    g_simFrame = {};
    OpenSimFile();
    SimFileCursor cursor(false, 16);
    IndexAll(cursor);
    ASSERT_EQ(cursor.Count(), 300);
    const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, 301);
    // Read on with a peek before each read, then seeks back and forth.
    for (long long k = 1; k <= 300; ++k) {
        if (k > 1) {
            ASSERT_EQ(cursor.PeekNextTime(), times[k - 1]) << "peek at " << k;
        }
        ASSERT_TRUE(cursor.ReadNext());
        ASSERT_EQ(cursor.Time(), times[k - 1]) << "read " << k;
        ASSERT_TRUE(Same(g_simFrame, expected[k])) << "the record stays what the reader gives";
    }
    EXPECT_FALSE(cursor.PeekNextTime().has_value());
    // Both ends of the file, and records on either side of multiples of the 16 given to the
    // cursor: 16 and 17, then 33. The times count from 0, so record k has times[k - 1].
    for (long long k : {299LL, 1LL, 150LL, 17LL, 16LL, 300LL, 33LL}) {
        ASSERT_TRUE(cursor.SeekTo(k));
        EXPECT_EQ(cursor.Time(), times[k - 1]) << "seek to " << k;
        EXPECT_TRUE(Same(g_simFrame, expected[k]));
        // A target is a record number with its time. There may be none, and then there is nothing
        // to compare.
        const auto jump = cursor.JumpTargetAfter(k);
        if (jump) {
            EXPECT_EQ(jump->second, times[jump->first - 1]) << "jump after " << k;
        }
    }
    CloseSimFile();
}

TEST_F(SimFileCursorTest, AStartTimeEqualToARecordsTimeStartsAtThatRecord) {
    // Times whose float lies below the text (0.7 is 0.69999999 as a float) and above it.
    const char* times[] = {"0.1", "0.3", "0.7", "0.9", "1.3", "2.2", "1700000000.07"};
    std::string text;
    for (std::size_t k = 0; k < std::size(times); ++k) {
        text += std::string(times[k]) + " " + std::to_string(k + 1);
        for (int v = 2; v < kSimFrameValueCount; ++v) text += " 0";
        text += "\n";
    }
    for (std::size_t k = 0; k < std::size(times); ++k) {
        SCOPED_TRACE(times[k]);
        WriteSimFile(text);
        g_simFrame = {};
        OpenSimFile();
        SimFileCursor cursor(false, 2);
        FakeFreeClock clock;
        ReplayController controller(cursor, clock, {});
        ReplayStart start;
        // The same text read the same way gives the very double the record has. Compared as a
        // float, 0.7 in the file would be below the 0.7 asked for, and the search would pass
        // record 3 and stop at 0.9, record 4.
        start.startTime = std::strtod(times[k], nullptr);
        const StartOutcome out = GoToStart(start, cursor, controller);
        EXPECT_FALSE(out.refused) << out.message;
        EXPECT_EQ(cursor.Current(), static_cast<long long>(k + 1));
        EXPECT_EQ(g_simFrame.value[1], float(k + 1));
        CloseSimFile();
    }
}
