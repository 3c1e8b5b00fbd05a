// The values export of compared recordings: a column per value and recording, named in the
// header, each line the first recording's record and the others' records at its time (or
// number), nothing outside a recording's span.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "playback/ComparedCsv.h"
#include "playback/RecordValues.h"
#include "support/RecordReading.h"
#include "support/RunFixtures.h"
#include "support/WorkDirTest.h"

using testing_support::MakeRecording;
using testing_support::ReadAll;
using testing_support::TextTimes;
using testing_support::WriteFile;

namespace {

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream s(line);
        while (std::getline(s, cell, ',')) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.push_back("");
        rows.push_back(cells);
    }
    return rows;
}

// The record playing shows at time t, 0 before the first.
std::size_t ShownAt(const std::vector<double>& times, double t) {
    std::size_t k = 0;
    while (k < times.size() && !(times[k] > t)) ++k;
    return k;
}

class ComparedCsvTest : public WorkDirTest {};

}  // namespace

TEST_F(ComparedCsvTest, AColumnPerValueAndRecordingAtTheFirstOnesTimes) {
    WriteFile("fine.dat", MakeRecording(30, 0.01));
    WriteFile("coarse.dat", MakeRecording(6, 0.025, -100, 0.05));  // 0.05 s to 0.175 s
    std::string error;
    ASSERT_TRUE(WriteComparedValuesCsv({{"fine.dat", "before"}, {"coarse.dat", "after"}}, {3},
                                       false, "out.csv", &error))
        << error;
    const auto rows = ReadCsv("out.csv");
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time (before)", "time (after)", "angle (before)",
                                                 "angle (after)"}));
    const std::vector<double> ft = TextTimes("fine.dat"), ct = TextTimes("coarse.dat");
    const std::vector<SimFrame> fine = ReadAll("fine.dat"), coarse = ReadAll("coarse.dat");
    int empty = 0;
    for (std::size_t k = 0; k < ft.size(); ++k) {
        const auto& row = rows[k + 1];
        ASSERT_EQ(row.size(), 4u) << k;
        EXPECT_EQ(row[0], FormatTime(ft[k]));
        EXPECT_EQ(row[2], FormatRecordValue(fine[k].value[3]));
        const bool within = ft[k] >= ct.front() && ft[k] <= ct.back();
        if (!within) {
            EXPECT_EQ(row[1], "") << k;
            EXPECT_EQ(row[3], "") << k;
            ++empty;
            continue;
        }
        const std::size_t b = ShownAt(ct, ft[k]);
        EXPECT_EQ(row[1], FormatTime(ct[b - 1])) << k;
        EXPECT_EQ(row[3], FormatRecordValue(coarse[b - 1].value[3])) << k;
    }
    EXPECT_EQ(empty, 5 + 12);  // before 0.05 s and after 0.175 s

    // By record number: the other's record k while it has one.
    ASSERT_TRUE(WriteComparedValuesCsv({{"fine.dat", "a"}, {"coarse.dat", "b"}}, {3}, true,
                                       "by-record.csv", &error))
        << error;
    const auto byRecord = ReadCsv("by-record.csv");
    for (std::size_t k = 0; k < ft.size(); ++k)
        EXPECT_EQ(byRecord[k + 1][3], k < 6 ? FormatRecordValue(coarse[k].value[3]) : "") << k;

    // A recording that cannot be read is the failure, and nothing is written.
    EXPECT_FALSE(WriteComparedValuesCsv({{"fine.dat", "a"}, {"gone.dat", "b"}}, {3}, false,
                                        "never.csv", &error));
    EXPECT_NE(error.find("gone.dat"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream("never.csv").good());
}
