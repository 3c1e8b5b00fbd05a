// The index's exact times: value 0 as the double its text says, beside the single-precision
// record, for every record, checkpoint, seek and lookup; where single precision cannot tell
// the times apart (epoch seconds) and where a read leaves value 0 as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "playback/RecordIndex.h"
#include "support/RecordReading.h"
#include "support/WorkDirTest.h"

using testing_support::ReadInOrder;
using testing_support::Same;

namespace {

constexpr int kRecords = 3000;

// The sample's layout with epoch times: value 0 written "%.6f", the rest small numbers.
std::string EpochFile(std::vector<double>* times) {
    std::string s;
    char time[64];
    for (int i = 0; i < kRecords; ++i) {
        std::snprintf(time, sizeof time, "%.6f", 1700000000.0 + i * 0.01);
        // What the text says, worked out by the library's own double conversion.
        times->push_back(std::strtod(time, nullptr));
        s += time;
        for (int k = 1; k < kSimFrameValueCount; ++k) s += " " + std::to_string(i % 97 + k);
        s += "\n";
    }
    return s;
}

class RecordIndexTimes : public WorkDirTest {};

TEST_F(RecordIndexTimes, EveryRecordCarriesTheTimeItsTextSays) {
    std::vector<double> times{0.0};
    WriteSimFile(EpochFile(&times));
    const std::vector<SimFrame> records = ReadInOrder(kSimFileName, kRecords);
    // A float cannot tell these times apart; the doubles are all different.
    ASSERT_EQ(std::set<float>({records[1].value[0], records[kRecords].value[0]}).size(), 1u);
    ASSERT_EQ(std::set<double>(times.begin(), times.end()).size(), times.size());

    for (long long spacing : {1LL, 7LL, RecordIndex::kDefaultSpacing}) {
        SCOPED_TRACE("spacing " + std::to_string(spacing));
        RecordIndex index(kSimFileName, spacing);
        std::vector<double> seen{0.0};
        index.SetRecordCallback([&](long long k, const SimFrame& values, double time) {
            ASSERT_EQ(k, static_cast<long long>(seen.size()));
            ASSERT_TRUE(Same(values, records[k])) << k;
            seen.push_back(time);
        });
        while (index.BuildSome(100) > 0) {
        }
        ASSERT_EQ(index.RecordCount(), kRecords);
        EXPECT_EQ(seen, times);

        for (long long k = 0; k <= kRecords; k += spacing) {
            const std::optional<RecordPosition> at = index.Checkpoint(k);
            ASSERT_TRUE(at.has_value());
            EXPECT_EQ(at->time, times[k]) << k;
            EXPECT_EQ(ExactTime(*at), times[k]) << k;
            EXPECT_TRUE(Same(at->values, records[k])) << k;
        }
        FILE* player = std::fopen(kSimFileName, "r");
        for (long long k : {0LL, 1LL, 2LL, 1023LL, 1024LL, 1025LL, 2999LL, 3000LL, 5LL}) {
            const std::optional<RecordPosition> located = index.Locate(k);
            ASSERT_TRUE(located.has_value());
            EXPECT_EQ(located->time, times[k]) << k;
            EXPECT_TRUE(Same(located->values, records[k])) << k;
            const std::optional<RecordPosition> sought = index.Seek(k, player);
            ASSERT_TRUE(sought.has_value());
            EXPECT_EQ(sought->time, times[k]) << k;
        }
        std::fclose(player);
        // In order (each read once), backwards and at random: always the same answer.
        for (long long k = 0; k <= kRecords; ++k) ASSERT_EQ(index.TimeOf(k), times[k]) << k;
        for (long long k = kRecords; k >= 0; k -= 37) ASSERT_EQ(index.TimeOf(k), times[k]) << k;
        for (long long k : {17LL, 2048LL, 3LL, 2999LL, 1024LL})
            EXPECT_EQ(index.TimeOf(k), times[k]) << k;
        EXPECT_FALSE(index.TimeOf(kRecords + 1).has_value());
        EXPECT_FALSE(index.TimeOf(-1).has_value());
    }
}

TEST_F(RecordIndexTimes, ReadsThatLeaveValueZeroKeepItsTime) {
    const std::string rest = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n";
    // Record 2 converts nothing ("- "); the line of record 4 has 20 values, so "1700000002.75"
    // becomes its value 20 and record 5 starts at the "1" after it, taking "0x1p-2" as its value
    // 20; record 6, cut short by the end, starts at a "1" too.
    WriteSimFile("1700000000.5" + rest + "- 1700000001.25" + rest +
                 "1700000002.125 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n"
                 "1700000002.75" +
                 rest + "0x1p-2" + rest);
    RecordIndex index(kSimFileName, 1);
    while (index.BuildSome(10) > 0) {
    }
    ASSERT_EQ(index.RecordCount(), 6);
    const double expected[] = {0.0, 1700000000.5, 1700000000.5, 1700000001.25, 1700000002.125,
                               1.0, 1.0};
    const std::vector<SimFrame> records = ReadInOrder(kSimFileName, 6);
    for (long long k = 0; k <= 6; ++k) {
        const std::optional<RecordPosition> at = index.Locate(k);
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->time, expected[k]) << k;
        EXPECT_EQ(index.Checkpoint(k)->time, expected[k]) << k;
        // Beside it, the record stays what the player reads.
        EXPECT_TRUE(Same(at->values, records[k])) << k;
        EXPECT_EQ(at->values.value[0], static_cast<float>(expected[k])) << k;
    }
}

}  // namespace
