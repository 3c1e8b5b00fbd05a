// The data problems the index tells: where each one is (line, column, the text) and what the
// reading rules make of it, while the records stay exactly what the player reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "playback/RecordIndex.h"
#include "support/ReadingRuleFixtures.h"
#include "support/RecordReading.h"
#include "support/WorkDirTest.h"

using reading_rules::Record;
using reading_rules::Records;
using testing_support::ReadInOrder;
using testing_support::Same;

namespace {

// Binary mode hands the bytes over untouched, so the columns the tests expect count the characters
// really in the file.
std::string Sample() {
    std::ifstream in(TACTILO_SAMPLE_DATA, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sample with line `line` replaced, as awk 'NR==line{print text}1' would (the replaced
// line is kept after it).
std::string WithLine(const std::string& data, int line, const std::string& text) {
    // The text goes in ahead of the numbered line, so later lines move down by one. A number past
    // the last line inserts nothing, and a last line without a newline gains one.
    std::istringstream in(data);
    std::string out, l;
    for (int n = 1; std::getline(in, l); ++n) {
        if (n == line) out += text + "\n";
        out += l + "\n";
    }
    return out;
}

// What one problem must say. Lines and columns count from 1. The record is the one being read or,
// where a read takes nothing at the very end, the last one before it: "x 1 2" after three records
// tells record 3.
struct Told {
    long long line, column, record;
    std::string text, what;
};

struct Case {
    const char* name;
    std::string data;
    std::vector<Told> told;  // the first problems, in order
    // May exceed the size of told: 20 numbers a line gives three problems, of which two are
    // spelled out.
    long long count;         // how many in all
};

class RecordIndexProblems : public WorkDirTest {
protected:
    // Builds in steps until one has nothing left to do; counts and problems are final for the file
    // only after that.
    static void BuildAll(RecordIndex& index) {
        while (index.BuildSome(500) > 0) {
        }
    }
};

TEST_F(RecordIndexProblems, EachProblemIsToldWhereItIsAndWhatReadingMadeOfIt) {
    const std::string sample = Sample();
    const std::vector<Case> cases = {
        {"the sample", sample, {}, 0},
        {"CR LF", Records(10, 21, "\r\n"), {}, 0},
        {"no newline after the last record", Records(3) + Record(7, 21, ""), {}, 0},
        {"number syntax",
         "nan -inf -0 0x1.8p3 1e-40 1e39 3.4028235e38 0.1 1 1E2 .5 5. +3 1.5e+2 -0.0 -2.5e1 1 2 "
         "3 4 5\n",
         {},
         0},
        {"empty", "", {}, 0},
        {"a malformed line in the sample",
         WithLine(sample, 1500, "1.0 2.0 garbage"),
         {{1500, 9, 1500, "garbage",
           "record 1500 takes 2 values and carries 19 over; reading ends here"}},
         1},
        {"a letter at the start of a record",
         Records(3) + "x 1 2\n",
         {{4, 1, 3, "x 1 2", "reading ends here, after record 3"}},
         1},
        {"lone signs",
         Record(0) + "1 2 --" + Record(100) + "- " + Record(200),
         {{2, 5, 2, "--100 101 102 103 104 105 106 107 108 10",
           "record 2 takes 2 values and carries 19 over; \"-\" converts nothing"},
          {3, 1, 4, "- 200 201 202 203 204 205 206 207 208 20",
           "record 4 takes no value and carries all 21 over; \"-\" converts nothing"}},
         2},
        {"a truncated last record",
         Records(2) + "7 8 9",
         {{3, 1, 3, "7 8 9",
           "record 3 takes 3 values and carries 18 over; the file ends inside it"}},
         1},
        {"a sign at the end",
         Records(2) + "-",
         {{3, 1, 2, "-", "the file ends in \"-\", which converts nothing, after record 2"}},
         1},
        {"20 numbers a line",
         Records(3, 20),
         {{1, 1, 1, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
           "record 1 takes its 21 values from lines 1 to 2"},
          {2, 5, 2, "101 102 103 104 105 106 107 108 109 110 ",
           "record 2 takes its 21 values from lines 2 to 3"}},
         3},
        {"22 numbers a line",
         Records(2, 22),
         {{1, 54, 2, "21", "record 2 takes its 21 values from lines 1 to 2"},
          {2, 81, 3, "120 121",
           "record 3 takes 2 values and carries 19 over; the file ends inside it"}},
         2},
        {"a control character",
         Records(1) + "1 \x1b[2J\n",
         {{2, 3, 2, "\\x1b[2J", "record 2 takes 1 value and carries 20 over; reading ends here"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSimFile(c.data);
        RecordIndex index(kSimFileName, 64);
        BuildAll(index);
        ASSERT_TRUE(index.IsComplete());
        const std::vector<DataProblem> problems = index.Problems();
        EXPECT_EQ(index.ProblemCount(), c.count);
        // Must stop the test here, because the loop below indexes problems by the size of told.
        ASSERT_GE(problems.size(), c.told.size());
        for (std::size_t i = 0; i < c.told.size(); ++i) {
            SCOPED_TRACE(DescribeProblem(problems[i]));
            EXPECT_EQ(problems[i].line, c.told[i].line);
            EXPECT_EQ(problems[i].column, c.told[i].column);
            EXPECT_EQ(problems[i].record, c.told[i].record);
            EXPECT_EQ(problems[i].text, c.told[i].text);
            EXPECT_EQ(problems[i].what, c.told[i].what);
        }
        // Telling changes nothing of what is read.
        const long long n = index.RecordCount();
        const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, n);
        for (long long k = 0; k <= n; ++k) ASSERT_TRUE(Same(index.Locate(k)->values, expected[k]));
        // The message line must be empty exactly when there is no problem.
        EXPECT_EQ(DataProblemsLine("x.dat", index).empty(), c.count == 0);
    }
}

TEST_F(RecordIndexProblems, TheMalformedSampleLineIsOneMessageLine) {
    WriteSimFile(WithLine(Sample(), 1500, "1.0 2.0 garbage"));
    RecordIndex index(kSimFileName);
    BuildAll(index);
    // 1499 whole records and the one that stops after two values, which still counts.
    EXPECT_EQ(index.RecordCount(), 1500);
    EXPECT_EQ(DataProblemsLine("bad.dat", index),
              "bad.dat, line 1500, column 9 (\"garbage\"): record 1500 takes 2 values and "
              "carries 19 over; reading ends here");
}

TEST_F(RecordIndexProblems, TheFirstOnesAreKeptAndTheRestCounted) {
    // Every line one value short: each record takes its last value from the next line.
    WriteSimFile(Records(1000, 20));
    RecordIndex index(kSimFileName);
    BuildAll(index);
    // 952 records use 19992 values, and the remaining 8 make a short record 953.
    EXPECT_EQ(index.RecordCount(), 953);  // 20000 values
    // Records 1 to 952 each run over a line end and the last is cut short by the end of the file,
    // so each has one problem.
    EXPECT_EQ(index.ProblemCount(), 953);
    const std::vector<DataProblem> problems = index.Problems();
    ASSERT_EQ(problems.size(), RecordIndex::kMaxProblems);
    // The ones kept are the earliest, in record order without gaps.
    for (std::size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i].record, i + 1);
    // Only the first problem is spelled out; the total in brackets is added when there are more.
    EXPECT_EQ(DataProblemsLine("f", index),
              "f, line 1, column 1 (\"0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\"): record 1 "
              "takes its 21 values from lines 1 to 2 (953 problems in all)");
}

TEST_F(RecordIndexProblems, ARecordCutShortIsToldAgainOnlyWhenStillShortAfterGrowing) {
    WriteSimFile(Records(2) + "1 2 3");
    // The file ends right after "3". The text appended later starts with a space, so "3" and "4"
    // stay two numbers and the record gets exactly 21 values.
    RecordIndex index(kSimFileName, 1);
    BuildAll(index);
    ASSERT_EQ(index.ProblemCount(), 1);
    EXPECT_EQ(index.Problems()[0].what,
              "record 3 takes 3 values and carries 18 over; the file ends inside it");
    // The rest of the record arrives: it is whole now, and nothing is wrong.
    WriteSimFile(" 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n", std::ios::app);
    // The growth has to be noticed before building goes on.
    ASSERT_EQ(index.CheckFile(), FileChange::kGrew);
    BuildAll(index);
    // Record 3 was already counted while short, so completing it leaves the count at 3 and takes
    // its problem back.
    EXPECT_EQ(index.RecordCount(), 3);
    EXPECT_EQ(index.ProblemCount(), 0);
    EXPECT_TRUE(index.Problems().empty());
    // Followed, a record still being written is no problem at all.
    WriteSimFile("7 8", std::ios::app);
    // In this mode the unfinished "7 8" is neither counted as record 4 nor told as cut short.
    RecordIndex following(kSimFileName, 1, RecordCounting::kCompleteOnly);
    BuildAll(following);
    EXPECT_EQ(following.RecordCount(), 3);
    EXPECT_EQ(following.ProblemCount(), 0);
}

}  // namespace
