// gl.dat as it may arrive: binary bytes, extreme numbers, endless lines, a file that changes
// while it plays. Each gives a defined record and no crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "playback/SimFrame.h"
#include "support/WorkDirTest.h"

namespace fs = std::filesystem;

namespace {

// Writes gl.dat with awkward content, reads it back through OpenSimFile and ReadSimFrame, and
// checks what lands in the shared global g_simFrame. A record is 21 numbers, so texts are padded
// to that length to keep the next read on a record boundary. The file must be written before it is
// opened, and a test that wants to start again from the first record closes and reopens it.
class HostileSimFile : public WorkDirTest {
protected:
    // Each zero brings its own leading space, so the result can follow a number directly: "9" +
    // Zeros(20) is one full record.
    static std::string Zeros(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += " 0";
        return s + "\n";
    }
};

TEST_F(HostileSimFile, ExtremeNumbersReadAsFloatsOrInfinities) {
    struct Case {
        const char* text;
        float expected;
    };
    // The last text is FLT_MAX in plain digits and must stay finite, while 1e39 is just beyond it.
    // 1e-50 lies far below the smallest denormal and rounds to zero.
    const Case cases[] = {
        {"1e38", 1e38f},
        {"-1e38", -1e38f},
        {"1e-45", 1e-45f},   // the smallest denormal
        {"1e39", INFINITY},  // too large for a float
        {"-1e39", -INFINITY},
        {"1e-50", 0.0f},
        {"inf", INFINITY},
        {"-Infinity", -INFINITY},
        {"340282346638528859811704183484516925440", 3.4028235e38f},
    };
    for (const Case& c : cases) {
        WriteSimFile(std::string(c.text) + Zeros(20));
        OpenSimFile();
        ReadSimFrame();
        CloseSimFile();
        EXPECT_EQ(g_simFrame.value[0], c.expected) << c.text;
        EXPECT_EQ(g_simFrame.value[1], 0.0f) << c.text;
    }
}

TEST_F(HostileSimFile, NanTextReadsAsNan) {
    WriteSimFile("nan -nan NAN" + Zeros(18));
    OpenSimFile();
    ReadSimFrame();
    // NaN compares unequal even to itself, so isnan is the only usable check here.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(g_simFrame.value[i])) << i;
    EXPECT_EQ(g_simFrame.value[3], 0.0f);
}

TEST_F(HostileSimFile, BinaryBytesStopReadingWhereTheyStand) {
    // A NUL byte and other binary bytes cannot begin a number: reading stops there for good.
    std::string bytes = "1 2 3";
    // Appended as a char, because a NUL inside a literal would end the text there.
    bytes += '\0';
    bytes += "4 5\xff\xfe\x01 6" + Zeros(21);
    WriteSimFile(bytes);
    OpenSimFile();
    for (int i = 0; i < 4; ++i) ReadSimFrame();
    EXPECT_EQ(g_simFrame.value[0], 1.0f);
    EXPECT_EQ(g_simFrame.value[2], 3.0f);
    // Had the NUL been skipped like a space, the 4 behind it would stand here.
    EXPECT_EQ(g_simFrame.value[3], 0.0f);
}

TEST_F(HostileSimFile, ALineOfThousandsOfNumbersIsReadAsConsecutiveRecords) {
    std::string line;
    // The values run from 0 to 10499, all exact as floats. Record 2, for example, starts at 42 and
    // ends at 62.
    for (int i = 0; i < 21 * 500; ++i) line += std::to_string(i) + " ";
    WriteSimFile(line + "\n");
    OpenSimFile();
    for (int r = 0; r < 500; ++r) {
        ReadSimFrame();
        ASSERT_EQ(g_simFrame.value[0], 21.0f * r) << "record " << r;
        ASSERT_EQ(g_simFrame.value[20], 21.0f * r + 20) << "record " << r;
    }
}

TEST_F(HostileSimFile, AVeryLongNumberIsOneValue) {
    WriteSimFile("1" + std::string(5000, '0') + Zeros(20));
    OpenSimFile();
    ReadSimFrame();
    EXPECT_EQ(g_simFrame.value[0], INFINITY);
    EXPECT_EQ(g_simFrame.value[1], 0.0f);
}

TEST_F(HostileSimFile, FileTruncatedWhilePlayingKeepsTheLastRecord) {
    std::string text;
    for (int r = 1; r <= 1000; ++r) text += std::to_string(r) + Zeros(20);
    WriteSimFile(text);
    OpenSimFile();
    ReadSimFrame();
    fs::resize_file(kSimFileName, 0);
    // More reads than the 1000 records written, so the end is passed however much was buffered.
    for (int i = 0; i < 2000; ++i) ReadSimFrame();
    // What was already buffered may still be read; past it the last record stays.
    EXPECT_GE(g_simFrame.value[0], 1.0f);
    EXPECT_LE(g_simFrame.value[0], 1000.0f);
    const float last = g_simFrame.value[0];
    ReadSimFrame();
    EXPECT_EQ(g_simFrame.value[0], last);
}

TEST_F(HostileSimFile, FileReplacedWhilePlayingPlaysOnFromTheOpenFile) {
    WriteSimFile("1" + Zeros(20) + "2" + Zeros(20));
    OpenSimFile();
    ReadSimFrame();
    // Renaming changes only the name; the open stream stays with the old file, whose second record
    // is still to come.
    fs::rename(kSimFileName, "old.dat");
    WriteSimFile("9" + Zeros(20));
    ReadSimFrame();
    EXPECT_EQ(g_simFrame.value[0], 2.0f);
    CloseSimFile();
    OpenSimFile();  // Restart takes the new file
    ReadSimFrame();
    EXPECT_EQ(g_simFrame.value[0], 9.0f);
}

TEST_F(HostileSimFile, FileAppendedWhilePlayingIsReadAtTheLatestOnRestart) {
    WriteSimFile("1" + Zeros(20));
    OpenSimFile();
    ReadSimFrame();
    ReadSimFrame();
    WriteSimFile("2" + Zeros(20), std::ios::app);
    ReadSimFrame();
    // Whether a stream that has met the end of the file sees later data depends on its buffering
    // and end-of-file state, so both results pass.
    EXPECT_TRUE(g_simFrame.value[0] == 1.0f || g_simFrame.value[0] == 2.0f);
    CloseSimFile();
    OpenSimFile();
    ReadSimFrame();
    ReadSimFrame();
    EXPECT_EQ(g_simFrame.value[0], 2.0f);
}

}  // namespace
