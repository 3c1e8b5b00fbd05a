// The gl.dat reader on small files, by the rules of formatted input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "playback/SimFrame.h"
#include "support/WorkDirTest.h"

namespace fs = std::filesystem;

namespace {

// The tests write small data files and check how formatted reading fills a record of 21 values.
// Most go through the shared stream: write the file, open it, read into g_simFrame, compare with
// numbers that count up from a base, so a shifted or lost value shows at once. g_simFrame outlives
// closing and reopening and keeps each value a read does not convert, which many expectations rest
// on. One test calls ReadSimRecord with a stream and frame of its own to see the return values.
class SimFileReader : public WorkDirTest {
protected:
    // A record whose value k is base + k, written on one line.
    static std::string Record(int base, int count = kSimFrameValueCount, const char* end = "\n") {
        std::string s;
        // The separator goes before each number but the first, so what follows the last number is
        // decided by end alone.
        for (int k = 0; k < count; ++k) s += (k ? " " : "") + std::to_string(base + k);
        return s + end;
    }
    static std::vector<float> Current() {
        return std::vector<float>(g_simFrame.value, g_simFrame.value + kSimFrameValueCount);
    }
    static std::vector<float> Expected(int base) {
        std::vector<float> v;
        for (int k = 0; k < kSimFrameValueCount; ++k) v.push_back(static_cast<float>(base + k));
        return v;
    }
};

TEST_F(SimFileReader, ReadsOneRecordPerCallInFileOrder) {
    WriteSimFile(Record(0) + Record(100) + Record(200));
    OpenSimFile();
    ASSERT_NE(g_pSimFile, nullptr);
    EXPECT_EQ(SimFileOpenError(), 0);
    for (int base : {0, 100, 200}) {
        ReadSimFrame();
        EXPECT_EQ(Current(), Expected(base)) << "record starting at " << base;
    }
}

TEST_F(SimFileReader, EmptyFileLeavesEveryValueZero) {
    WriteSimFile("");
    OpenSimFile();
    // Reads that convert nothing leave the frame as it is, so the zeros are those it held before.
    for (int i = 0; i < 3; ++i) ReadSimFrame();
    EXPECT_EQ(Current(), std::vector<float>(kSimFrameValueCount, 0.0f));
}

TEST_F(SimFileReader, LineStructureCarriesNoMeaning) {
    // Two records on one line, then one record spread over several lines with blank lines
    // and tabs, then CR LF line ends: all read as the one-line layout.
    std::string spread;
    // Values 4, 9, 14 and 19 are followed by a blank line and the others by a tab, including value
    // 20, whose line is ended by the newline added below.
    for (int k = 0; k < kSimFrameValueCount; ++k)
        spread += std::to_string(200 + k) + (k % 5 == 4 ? "\n\n" : "\t");
    // The carriage return counts as white space, like the newline, and so only separates numbers.
    std::string crlf =
        Record(300, kSimFrameValueCount, "\r\n") + Record(400, kSimFrameValueCount, "\r\n");
    WriteSimFile(Record(0, kSimFrameValueCount, " ") + Record(100) + spread + "\n" + crlf);
    OpenSimFile();
    for (int base : {0, 100, 200, 300, 400}) {
        ReadSimFrame();
        EXPECT_EQ(Current(), Expected(base)) << "record starting at " << base;
    }
}

TEST_F(SimFileReader, ShortAndLongLinesShiftTheFollowingRecords) {
    // 20 numbers: the 21st value comes from the next line. 22 numbers: the last one becomes
    // value 0 of the next record.
    WriteSimFile(Record(0, 20) + Record(1000) + Record(2000, 22) + Record(3000));
    OpenSimFile();
    ReadSimFrame();
    std::vector<float> first = Expected(0);
    first[20] = 1000;
    EXPECT_EQ(Current(), first);
    ReadSimFrame();
    EXPECT_EQ(Current()[0], 1001);
    EXPECT_EQ(Current()[19], 1020);
    EXPECT_EQ(Current()[20], 2000);
}

TEST_F(SimFileReader, LongLineMakesItsLastNumberValueZeroOfTheNext) {
    // The first read takes 0 to 20. The 21 left on the line opens the second record, and 100
    // follows as its value 1.
    WriteSimFile(Record(0, 22) + Record(100));
    OpenSimFile();
    ReadSimFrame();
    EXPECT_EQ(Current(), Expected(0));
    ReadSimFrame();
    EXPECT_EQ(Current()[0], 21);
    EXPECT_EQ(Current()[1], 100);
}

TEST_F(SimFileReader, ReadsAfterTheEndKeepTheLastRecord) {
    WriteSimFile(Record(0) + Record(100));
    OpenSimFile();
    // Two reads use up the file; the other three meet its end and must change nothing.
    for (int i = 0; i < 5; ++i) ReadSimFrame();
    EXPECT_EQ(Current(), Expected(100));
}

TEST_F(SimFileReader, FileEndingInsideARecordStoresWhatWasRead) {
    WriteSimFile(Record(0) + "7 8 9");
    OpenSimFile();
    ReadSimFrame();
    ReadSimFrame();
    // The second read converts three numbers, so values 3 to 20 are still those of the first
    // record.
    std::vector<float> v = Expected(0);
    v[0] = 7, v[1] = 8, v[2] = 9;
    EXPECT_EQ(Current(), v);
}

TEST_F(SimFileReader, LetterStopsAllFurtherReading) {
    // The conversion stops at the x without consuming it, so neither the 4 and 5 behind it nor the
    // record starting at 100 is ever reached.
    WriteSimFile(Record(0) + "1 2 x 4 5\n" + Record(100));
    OpenSimFile();
    ReadSimFrame();
    ReadSimFrame();
    std::vector<float> v = Expected(0);
    v[0] = 1, v[1] = 2;
    EXPECT_EQ(Current(), v);
    for (int i = 0; i < 3; ++i) ReadSimFrame();
    EXPECT_EQ(Current(), v) << "every later read fails at the same character";
}

TEST_F(SimFileReader, NumberSyntaxOfFormattedInput) {
    struct Case {
        const char* text;
        float value0;
        float value1;
    };
    // In "1.5-2" the minus sign ends one number and begins the next without a space between them.
    // The long fraction is rounded to the nearest float.
    const Case cases[] = {
        {"-2.5e1 +3", -25.0f, 3.0f},           {"1.5-2", 1.5f, -2.0f},     {"1E2 .5", 100.0f, 0.5f},
        {"0.1234567891 2", 0.12345679f, 2.0f}, {"-0 1e-3", -0.0f, 0.001f},
    };
    for (const Case& c : cases) {
        // The zeros fill up the record, so that the read does not meet the end of the file.
        WriteSimFile(std::string(c.text) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
        OpenSimFile();
        ReadSimFrame();
        CloseSimFile();
        EXPECT_FLOAT_EQ(g_simFrame.value[0], c.value0) << c.text;
        EXPECT_FLOAT_EQ(g_simFrame.value[1], c.value1) << c.text;
    }
}

TEST_F(SimFileReader, ReopeningReadsTheFirstRecordAgain) {
    WriteSimFile(Record(0) + Record(100) + Record(200));
    OpenSimFile();
    ReadSimFrame();
    ReadSimFrame();
    CloseSimFile();
    OpenSimFile();
    // Neither closing nor opening touches g_simFrame; only the read after them replaces record 100
    // by record 0.
    EXPECT_EQ(Current(), Expected(100)) << "the record survives until the next read";
    ReadSimFrame();
    EXPECT_EQ(Current(), Expected(0));
}

TEST_F(SimFileReader, FailedOpenIsReportedAndNeverReadOrClosed) {
    struct Case {
        const char* what;
        std::function<void()> make;
        int error;
    };
    // On Linux a directory can be opened for reading and fails only when it is read, yet the error
    // is expected from the open itself.
    const Case cases[] = {
        {"missing", [] {}, ENOENT},
        {"a directory", [] { fs::create_directory(kSimFileName); }, EISDIR},
    };
    for (const Case& c : cases) {
        // Clears what an earlier case left under the name. remove_all also takes a directory and
        // accepts a name that does not exist.
        fs::remove_all(kSimFileName);
        c.make();
        // A marker: if the read after the failed open stored anything in this value, the 42 would
        // be gone.
        g_simFrame.value[3] = 42.0f;
        OpenSimFile();
        EXPECT_EQ(g_pSimFile, nullptr) << c.what;
        EXPECT_EQ(SimFileOpenError(), c.error) << c.what;
        // The message has to name the full path, although the file was opened by its relative
        // name, and the system's text for the error.
        const std::string message = SimFileOpenErrorMessage();
        EXPECT_NE(message.find((fs::current_path() / kSimFileName).string()), std::string::npos)
            << message;
        EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
        // With no stream open, both calls must return without doing anything.
        ReadSimFrame();
        CloseSimFile();
        EXPECT_EQ(g_simFrame.value[3], 42.0f) << c.what;
    }
    // The last case left a directory under the name, which would keep the file from being written.
    fs::remove_all(kSimFileName);
    WriteSimFile(Record(0));
    OpenSimFile();
    // A successful open resets the error left by the failed one before it.
    EXPECT_EQ(SimFileOpenError(), 0);
    ReadSimFrame();
    EXPECT_EQ(Current(), Expected(0));
}

TEST_F(SimFileReader, ReadSimRecordReportsWhatEachReadConverted) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> returns;  // of successive reads
    };
    // A read returns how many values it converted: 21 for a whole record, 3 for "7 8 9" at the
    // end. With nothing converted it returns EOF at the end of the file, but 0 at a character that
    // begins no number, and 0 again on each further try.
    const Case cases[] = {
        {"whole records, then the end", Record(0) + Record(100), {21, 21, EOF, EOF}},
        {"truncated last record", Record(0) + "7 8 9", {21, 3, EOF}},
        {"letter", Record(0) + "1 2 x 4\n", {21, 2, 0, 0}},
        {"empty", "", {EOF, EOF}},
    };
    for (const Case& c : cases) {
        WriteSimFile(c.text);
        // This stream belongs to the test and not to g_pSimFile, so the shared record must stay
        // zero.
        FILE* f = std::fopen(kSimFileName, "r");
        ASSERT_NE(f, nullptr);
        SimFrame mine = {};
        std::vector<int> got;
        for (size_t i = 0; i < c.returns.size(); ++i) got.push_back(ReadSimRecord(f, mine));
        std::fclose(f);
        EXPECT_EQ(got, c.returns) << c.what;
        EXPECT_EQ(Current(), std::vector<float>(kSimFrameValueCount, 0.0f))
            << c.what << ": the shared record is not touched";
    }
    // The values a read does not convert keep what the frame held.
    WriteSimFile("7 8 9");
    FILE* f = std::fopen(kSimFileName, "r");
    SimFrame mine;
    // Each value gets its own number, 50 to 70, so one that was overwritten or moved can be told
    // from one that was kept.
    for (int k = 0; k < kSimFrameValueCount; ++k) mine.value[k] = 50.0f + k;
    EXPECT_EQ(ReadSimRecord(f, mine), 3);
    std::fclose(f);
    std::vector<float> expected = Expected(50);
    expected[0] = 7, expected[1] = 8, expected[2] = 9;
    EXPECT_EQ(std::vector<float>(mine.value, mine.value + kSimFrameValueCount), expected);
}

TEST_F(SimFileReader, OpensTheDataFileAtTheSetPath) {
    // Until a path is set, the default name is in force.
    EXPECT_EQ(SimFilePath(), kSimFileName);
    fs::create_directory("runs");
    std::ofstream("runs/long.dat") << Record(500);
    // The default file holds other numbers, so reading it by mistake would give 0 where 500 is
    // expected.
    WriteSimFile(Record(0));
    // The same file is opened by a path relative to the working directory and by its absolute
    // path; SimFilePath must return either just as it was set.
    const std::string absolute = (fs::current_path() / "runs" / "long.dat").string();
    for (const std::string& path : {std::string("runs/long.dat"), absolute}) {
        SetSimFilePath(path);
        EXPECT_EQ(SimFilePath(), path);
        OpenSimFile();
        ASSERT_NE(g_pSimFile, nullptr) << path;
        ReadSimFrame();
        CloseSimFile();
        EXPECT_EQ(Current(), Expected(500)) << path;
    }
    SetSimFilePath("runs/missing.dat");
    OpenSimFile();
    EXPECT_EQ(g_pSimFile, nullptr);
    EXPECT_EQ(SimFileOpenError(), ENOENT);
    const std::string message = SimFileOpenErrorMessage();
    EXPECT_NE(message.find((fs::current_path() / "runs" / "missing.dat").string()),
              std::string::npos)
        << message;
    // A set path stays in force until the next call, even after a failed open, so the default name
    // is put back before its file is read.
    SetSimFilePath(kSimFileName);
    OpenSimFile();
    ReadSimFrame();
    EXPECT_EQ(Current(), Expected(0));
}

TEST_F(SimFileReader, UnreadableFileIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    WriteSimFile(Record(0));
    // The file exists but its owner may not read it, so the error must be EACCES and not ENOENT.
    // Removing it later needs rights on the folder, not on the file.
    fs::permissions(kSimFileName, fs::perms::none);
    OpenSimFile();
    EXPECT_EQ(g_pSimFile, nullptr);
    EXPECT_EQ(SimFileOpenError(), EACCES);
}

}  // namespace
