// The record scanner against the C library's formatted input on the same bytes: every read ends
// where the library's read ends, converts as many values, meets the end of the data alike and
// leaves bit-for-bit the same record; value 0 as a double is what the library's "%lf" makes of
// the same text. On the reading-rule fixtures, on edge cases of the number syntax and on random
// bytes, over memory and over a file read in windows of every small size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "playback/RecordScanner.h"
#include "support/ReadingRuleFixtures.h"
#include "support/RecordReading.h"

using testing_support::Same;

namespace {

// What one library read did.
struct LibraryRead {
    int result;
    long offset;
    bool ranOut;
    SimFrame values;
    double time;  // value 0 read again with "%lf" from the same place
    int timeResult;
};

// Every read of the library on `bytes` until one takes nothing, and that one.
std::vector<LibraryRead> ReadWithTheLibrary(const std::string& bytes) {
    std::vector<LibraryRead> reads;
    if (bytes.empty()) {
        reads.push_back({EOF, 0, true, SimFrame{}, 0.0, EOF});
        return reads;
    }
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    FILE* g = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    SimFrame values = {};
    double time = 0.0;
    long at = 0;
    for (;;) {
        LibraryRead read{};
        read.result = ReadSimRecord(f, values);
        read.offset = std::ftell(f);
        read.ranOut = std::feof(f) != 0;
        read.values = values;
        // The same read with value 0 as a double: the same characters, converted by strtod.
        std::fseek(g, at, SEEK_SET);
        std::clearerr(g);
        float rest[kSimFrameValueCount];
        read.timeResult =
            std::fscanf(g, "%lf %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n",
                        &time, &rest[1], &rest[2], &rest[3], &rest[4], &rest[5], &rest[6], &rest[7],
                        &rest[8], &rest[9], &rest[10], &rest[11], &rest[12], &rest[13], &rest[14],
                        &rest[15], &rest[16], &rest[17], &rest[18], &rest[19], &rest[20]);
        read.time = time;
        reads.push_back(read);
        if (read.offset <= at || read.ranOut) break;
        at = read.offset;
    }
    std::fclose(f);
    std::fclose(g);
    return reads;
}

// The same reads by the scanner; ScanInput decides where the bytes come from.
void ExpectSameReads(const std::string& bytes, ScanInput& input, const std::string& label) {
    const std::vector<LibraryRead> library = ReadWithTheLibrary(bytes);
    RecordScanner scanner(input);
    scanner.SeekTo(0);
    SimFrame values = {};
    double time = 0.0;
    for (std::size_t r = 0; r < library.size(); ++r) {
        const LibraryRead& want = library[r];
        const ScannedRead got = scanner.Next();
        const std::string where = label + ", read " + std::to_string(r + 1);
        ASSERT_EQ(got.Result(), want.result) << where;
        ASSERT_EQ(got.next, want.offset) << where;
        ASSERT_EQ(got.ranOut, want.ranOut) << where;
        scanner.Accept();
        scanner.ConvertInto(values, time);
        ASSERT_TRUE(Same(values, want.values)) << where;
        // %lf stops where %f stops, so both reads convert value 0 or neither does.
        ASSERT_EQ(want.timeResult > 0, want.result > 0) << where;
        ASSERT_EQ(std::memcmp(&time, &want.time, sizeof time), 0)
            << where << ": " << time << " against " << want.time;
    }
}

void ExpectSameReads(const std::string& bytes, const std::string& label) {
    ScanInput memory(bytes.data(), bytes.size());
    ExpectSameReads(bytes, memory, label + " (in memory)");
}

class RecordScannerTest : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(RecordScannerTest, ReadsEveryReadingRuleFixtureAsTheLibraryDoes) {
    for (const reading_rules::Fixture& fixture : reading_rules::Fixtures())
        ExpectSameReads(fixture.text, fixture.name);
}

TEST_F(RecordScannerTest, ReadsFilesInAnyWindowAsInMemory) {
    char name[] = "/tmp/tactilo-scanner-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    for (const reading_rules::Fixture& fixture : reading_rules::Fixtures()) {
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        ASSERT_EQ(::pwrite(fd, fixture.text.data(), fixture.text.size(), 0),
                  static_cast<ssize_t>(fixture.text.size()));
        // Windows of one byte upwards put every token across a refill somewhere.
        for (std::size_t window : {1, 2, 3, 5, 7, 16, 61, 4096}) {
            ScanInput file(fd, window);
            ExpectSameReads(fixture.text, file,
                            std::string(fixture.name) + ", window " + std::to_string(window));
        }
    }
    ::close(fd);
}

// Each where the grammar of "%f" takes a turn: signs, the point, exponents, hexadecimal
// numbers and prefixes, nan, inf and infinity and the character that breaks them off, and the
// end of the data at each of those places.
TEST_F(RecordScannerTest, NumberSyntaxEdgesReadAsTheLibraryReadsThem) {
    const char* tokens[] = {
        "0",
        "-0",
        "+0",
        "00x1",
        "0x",
        "0X",
        "-0x",
        "+0xg",
        "0x.",
        "0x.p",
        "0x1p",
        "0x1p-",
        "0x1p+3",
        "0X1P-2",
        "0x1.e",
        "0x1pe",
        "0x1e2",
        "0xfffffffffp99",
        "1e",
        "1e+",
        "1e+x",
        "1e-5",
        "1E5",
        ".e5",
        ".5",
        "5.",
        ".",
        "-.",
        "+.",
        "1.2.3",
        "1e5.3",
        "1.5-2",
        "--1",
        "-+1",
        "+-1",
        "-",
        "+",
        "n",
        "na",
        "nan",
        "NaN",
        "nanx",
        "nx",
        "-nan(12)",
        "nan(",
        "i",
        "in",
        "inx",
        "inf",
        "infx",
        "infi",
        "infix",
        "infin",
        "infinx",
        "infinit",
        "infinity",
        "INFINITY",
        "infinityx",
        "-inf",
        "+Inf",
        "e5",
        "x",
        ",5",
        "1,5",
        "3.4028235e38",
        "3.4028236e38",
        "1e39",
        "1e-46",
        "1e-40",
        "1.00000005960464477539062500000000000000000001",
        "0.1000000000000000055511151231257827",
        "1700000000.010000",
        "123456789012345678901234567890",
        "0000000000000000000000001",
    };
    const char* afters[] = {"", " ", "\n", "x", "e", ".", "-", "5", "\t7"};
    for (const char* token : tokens)
        for (const char* after : afters) {
            const std::string text = std::string(token) + after;
            ExpectSameReads(text + " 1 2", "\"" + text + " 1 2\"");
            ExpectSameReads("1 2 3 " + text, "\"1 2 3 " + text + "\"");
            ExpectSameReads(reading_rules::Record(7, 20) + text, "20 values and \"" + text + "\"");
        }
}

TEST_F(RecordScannerTest, RandomBytesReadAsTheLibraryReadsThem) {
    // Mostly the characters numbers are made of, so reads get far; any byte now and then.
    const std::string common = "0123456789.+-eEpPxXnNaAiIfFtTyY \t\n\r\v\f";
    std::mt19937 rng(20270103);
    std::uniform_int_distribution<int> length(0, 260), pick(0, 99), anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> fromCommon(0, common.size() - 1);
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        const int size = length(rng);
        for (int i = 0; i < size; ++i) {
            const int p = pick(rng);
            if (p < 55)
                bytes += "0123456789"[pick(rng) % 10];
            else if (p < 75)
                bytes += ' ';
            else if (p < 97)
                bytes += common[fromCommon(rng)];
            else
                bytes += static_cast<char>(anyByte(rng));
        }
        ExpectSameReads(bytes, "random string " + std::to_string(n));
        if (HasFatalFailure()) {
            ADD_FAILURE() << "bytes: " << testing::PrintToString(bytes);
            return;
        }
    }
}

}  // namespace
