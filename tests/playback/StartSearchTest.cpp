// The start record or time, gone to once the index knows where it is: not before the index has
// reached it, at once when it has, and told as missing as soon as the whole file is read. The
// time is compared as the double its text says.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "playback/ReplayStart.h"
#include "playback/SimFileCursor.h"
#include "support/RecordReading.h"
#include "support/WorkDirTest.h"

namespace {

class FreeClock : public ReplayClock {
public:
    double Now() override { return 0; }
    void SleepFor(double) override {}
};

// Record k has value 0 = k / 10 written with one decimal ("0.7"), value 1 = k.
std::string Tenths(int n) {
    std::string s;
    char time[32];
    for (int k = 1; k <= n; ++k) {
        std::snprintf(time, sizeof time, "%d.%d", k / 10, k % 10);
        s += std::string(time) + " " + std::to_string(k);
        for (int v = 2; v < kSimFrameValueCount; ++v) s += " 1";
        s += "\n";
    }
    return s;
}

class StartSearchTest : public WorkDirTest {};

TEST_F(StartSearchTest, GoesThereOnceTheIndexHasReachedIt) {
    constexpr int kRecords = 6000;
    WriteSimFile(Tenths(kRecords));
    struct Case {
        const char* what;
        std::optional<long long> record;
        std::optional<double> time;
        float shown;  // value 1 of the record gone to
        const char* told;
    };
    const Case cases[] = {
        {"record 5000", 5000, {}, 5000, ""},
        {"the last record", kRecords, {}, kRecords, ""},
        {"a record past the end",
         9999999,
         {},
         kRecords,
         "there is no record 9999999: the last record, 6000, is at 600 s"},
        // 0.7 as a float is below 0.7: the text's own value is what counts.
        {"time 0.7", {}, 0.7, 7, ""},
        {"time 543.2", {}, 543.2, 5432, ""},
        {"time 543.25", {}, 543.25, 5433, ""},
        {"a time past the end",
         {},
         1e300,
         kRecords,
         "no record has a time of 1e+300 s or later: the last record, 6000, is at 600 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_simFrame = {};
        OpenSimFile();
        SimFileCursor cursor(false, 64);
        FreeClock clock;
        ReplayController controller(cursor, clock, {});
        ReplayStart start;
        start.startRecord = c.record;
        start.startTime = c.time;
        StartSearch search(start, cursor.Index());
        StartOutcome told;
        told.message = "unchanged";
        // The index has read only the first records: a start further on waits, and nothing is
        // read; one among them is gone to at once.
        cursor.Index().BuildSome(100);
        if (c.shown <= 100) {
            ASSERT_TRUE(search.TryNow(cursor, controller, &told));
            EXPECT_EQ(g_simFrame.value[1], c.shown);
            CloseSimFile();
            continue;
        }
        ASSERT_FALSE(search.TryNow(cursor, controller, &told));
        EXPECT_EQ(cursor.Current(), 0);
        EXPECT_NE(search.Progress(cursor.Index()).find("100 records read so far"),
                  std::string::npos)
            << search.Progress(cursor.Index());
        // Built on its own thread, as the window's is, until the search is done.
        cursor.Index().StartBuilding();
        cursor.Index().Wait();
        ASSERT_TRUE(search.TryNow(cursor, controller, &told));
        EXPECT_EQ(told.message, c.told);
        // Past the end is no start at all.
        EXPECT_EQ(told.refused, c.told[0] != '\0');
        EXPECT_EQ(g_simFrame.value[1], c.shown);
        EXPECT_TRUE(controller.SeekPending()) << "the next frame shows it without reading";
        CloseSimFile();
    }
}

TEST_F(StartSearchTest, ATimeIsFoundAsSoonAsItsRecordIsIndexed) {
    WriteSimFile(Tenths(3000));
    OpenSimFile();
    SimFileCursor cursor(false, 64);
    FreeClock clock;
    ReplayController controller(cursor, clock, {});
    ReplayStart start;
    start.startTime = 20.05;  // record 201
    StartSearch search(start, cursor.Index());
    StartOutcome told;
    cursor.Index().BuildSome(200);
    EXPECT_FALSE(search.TryNow(cursor, controller, &told));
    cursor.Index().BuildSome(1);
    EXPECT_TRUE(search.TryNow(cursor, controller, &told));
    EXPECT_EQ(told.message, "");
    EXPECT_FALSE(told.refused);
    EXPECT_EQ(g_simFrame.value[1], 201.0f);
    EXPECT_FALSE(cursor.Index().IsComplete());
}

}  // namespace
