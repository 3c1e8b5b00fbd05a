// The record index against reading the same file from its start, on files that exercise each
// rule of formatted input, on a large generated file, while building in the background and
// while the file grows or changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "playback/RecordIndex.h"
#include "support/RecordReading.h"
#include "support/WorkDirTest.h"

using testing_support::ReadInOrder;
using testing_support::Same;
namespace fs = std::filesystem;

namespace {

constexpr int kValues = kSimFrameValueCount;

// A record whose value k is base + k, on one line.
std::string Record(int base, int count = kValues, const char* end = "\n") {
    // The count may differ from 21, so that lines and records fall out of step. Record(100, 3)
    // gives "100 101 102" and a newline; an empty end leaves the last number touching whatever
    // follows.
    std::string s;
    for (int k = 0; k < count; ++k) s += (k ? " " : "") + std::to_string(base + k);
    return s + end;
}

std::string Repeat(int times, const std::function<std::string(int)>& piece) {
    std::string s;
    // The piece gets its number from 0 up, so a caller can make each record different and a mix-up
    // between two of them shows.
    for (int i = 0; i < times; ++i) s += piece(i);
    return s;
}

std::string Show(const SimFrame& f) {
    std::ostringstream s;
    for (float v : f.value) s << v << ' ';
    return s.str();
}

// Builds in small steps, as a caller interleaving it with playing would.
void BuildAll(RecordIndex& index, long long step = 5) {
    // BuildSome returns the number of records it read, and 0 means there is nothing more to read
    // for now.
    while (index.BuildSome(step) > 0) {
    }
}

// A file's text together with the number of records that each way of counting must find in it.
struct Fixture {
    const char* name;
    std::string text;
    long long asRead;    // records under RecordCounting::kAsRead
    long long complete;  // records under RecordCounting::kCompleteOnly
};

std::string Spread(int base) {
    std::string s;
    // Values 0 to 19 stand in four rows of five with blank lines between, and value 20 has a row
    // to itself: line ends must count as plain whitespace.
    for (int k = 0; k < kValues; ++k)
        s += std::to_string(base + k) + (k == kValues - 1 ? "\n\n" : k % 5 == 4 ? "\n\n" : "\t");
    return s;
}

// Fourteen fixed numbers, then i, then six more make the 21 of one record; i is what tells the
// records apart.
std::string SpecialNumbers(int i) {
    // NaNs, infinities, signed zero, a subnormal, hexadecimal, out of range and rounding.
    return "nan -nan inf -inf -0 0x1.8p3 1e-40 1e39 -1e39 3.4028235e38 1.17549435e-38 "
           "0.1 0.3333333333 -7.25e-3 " +
           std::to_string(i) + " 1E2 .5 5. +3 1.5e+2 -0.0\n";
}

// "1 2 --": a record of two values that ends at the second sign, which starts the next;
// "- " and "in ": reads that take characters and convert nothing. Seven records.
std::string LoneSigns(int i) {
    // The second sign of "--" belongs to the number after it, so with i = 0 the record that
    // follows "1 2 -" starts with -100 instead of 100.
    return Record(i * 1000) + "1 2 --" + Record(i * 1000 + 100) + "- " + Record(i * 1000 + 200) +
           "in " + Record(i * 1000 + 300);
}

const std::vector<Fixture>& Fixtures() {
    // Built on the first call and shared afterwards. A record cut off by the end of the file
    // counts under kAsRead only, since more text could still complete it. One cut off by a letter
    // is final and counts both ways: 25 whole records and "1 2" make 26, and the ten after the
    // letter are never reached.
    static const std::vector<Fixture> fixtures = {
        {"one record a line", Repeat(40, [](int i) { return Record(i * 100); }), 40, 40},
        {"two records a line",
         Repeat(20, [](int i) { return Record(i * 200, kValues, " ") + Record(i * 200 + 100); }),
         40, 40},
        {"one record over lines with blank lines and tabs",
         Repeat(30, [](int i) { return Spread(i * 100); }), 30, 30},
        // 600 numbers: 28 whole records and 12 values of a 29th that the end cuts short.
        {"20 numbers a line", Repeat(30, [](int i) { return Record(i * 100, 20); }), 29, 28},
        // 660 numbers: 31 whole records and 9 values of a 32nd.
        {"22 numbers a line", Repeat(30, [](int i) { return Record(i * 100, 22); }), 32, 31},
        {"a letter in the middle",
         Repeat(25, [](int i) { return Record(i * 100); }) + "1 2 x 4 5\n" +
             Repeat(10, [](int i) { return Record(9000 + i * 100); }),
         26, 26},
        {"a truncated last record", Repeat(30, [](int i) { return Record(i * 100); }) + "7 8 9", 31,
         30},
        {"no newline after the last record",
         Repeat(29, [](int i) { return Record(i * 100); }) + Record(5000, kValues, ""), 30, 29},
        {"CR LF", Repeat(40, [](int i) { return Record(i * 100, kValues, "\r\n"); }), 40, 40},
        {"empty", "", 0, 0},
        {"only whitespace", " \n\t\r\n\n", 0, 0},
        {"lone signs between records", Repeat(12, LoneSigns), 84, 84},
        {"number syntax", Repeat(10, SpecialNumbers), 10, 10},
        {"a sign at the end", Repeat(5, [](int i) { return Record(i * 100); }) + "-", 5, 5},
        {"the end inside a number", Repeat(5, [](int i) { return Record(i * 100); }) + "1 2 3.", 6,
         5},
    };
    return fixtures;
}

// Records 0, 1, 2, N/2, N-1 and N where they exist, then `random` more drawn with a fixed seed.
std::vector<long long> RecordsToCheck(long long n, int random, unsigned seed = 7) {
    std::vector<long long> ks;
    // For small files some of these coincide or fall outside the range. The test below drops the
    // latter, and checking a record twice does no harm.
    for (long long k : {0LL, 1LL, 2LL, n / 2, n - 1, n})
        if (k >= 0 && k <= n) ks.push_back(k);
    std::mt19937_64 rng(seed);
    // Both ends are included; 0 stands for the state before the first record.
    std::uniform_int_distribution<long long> pick(0, n);
    for (int i = 0; i < random; ++i) ks.push_back(pick(rng));
    return ks;
}

class RecordIndexTest : public WorkDirTest {
protected:
    using Seen = std::vector<std::pair<long long, SimFrame>>;
    static RecordIndex::RecordCallback Collect(Seen& seen) {
        // The vector is captured by reference and filled by whichever thread builds, so it has to
        // stay alive, and be left alone, as long as the index may still report.
        return [&seen](long long k, const SimFrame& v) { seen.emplace_back(k, v); };
    }
};

TEST_F(RecordIndexTest, EveryRecordMatchesReadingFromTheStart) {
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        WriteSimFile(fixture.text);
        const long long past = fixture.asRead + 3;
        // expected[k] holds the values after k reads, and expected[0] the state before the first.
        // The three reads past the end must change nothing.
        const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, past);
        for (long long r = fixture.asRead + 1; r <= past; ++r)
            ASSERT_TRUE(Same(expected[r], expected[fixture.asRead]))
                << "reads past the last change";

        for (RecordCounting counting : {RecordCounting::kAsRead, RecordCounting::kCompleteOnly}) {
            const long long n =
                counting == RecordCounting::kAsRead ? fixture.asRead : fixture.complete;
            // With spacing 1 each record has a checkpoint; with 3 and 7 most have to be read on
            // from an earlier one. The default spacing is longer than these files, so there the
            // reading starts at the beginning of the file.
            for (long long spacing : {1LL, 3LL, 7LL, RecordIndex::kDefaultSpacing}) {
                SCOPED_TRACE("spacing " + std::to_string(spacing) + ", counting " +
                             std::to_string(static_cast<int>(counting)));
                RecordIndex index(kSimFileName, spacing, counting);
                ASSERT_EQ(index.OpenError(), 0);
                Seen seen;
                index.SetRecordCallback(Collect(seen));
                BuildAll(index);
                EXPECT_TRUE(index.IsComplete());
                ASSERT_EQ(index.RecordCount(), n);

                ASSERT_EQ(seen.size(), static_cast<size_t>(n));
                // Reports are numbered from 1 without gaps, so report k - 1 is record k.
                for (long long k = 1; k <= n; ++k) {
                    EXPECT_EQ(seen[k - 1].first, k);
                    EXPECT_TRUE(Same(seen[k - 1].second, expected[k])) << "reported record " << k;
                }

                FILE* other = std::fopen(kSimFileName, "r");
                // The random picks are for the small spacings; at the default one the named
                // records are enough.
                const int random = spacing < RecordIndex::kDefaultSpacing ? 1000 : 0;
                for (long long k : RecordsToCheck(n, random)) {
                    const std::optional<RecordPosition> at = index.Locate(k);
                    ASSERT_TRUE(at.has_value()) << k;
                    EXPECT_EQ(at->record, k);
                    ASSERT_TRUE(Same(at->values, expected[k]))
                        << "record " << k << ": " << Show(at->values) << "\nwanted "
                        << Show(expected[k]);
                    // The same on another stream, whose next read is record k + 1.
                    const std::optional<RecordPosition> there = index.Seek(k, other);
                    ASSERT_TRUE(there.has_value()) << k;
                    EXPECT_EQ(there->offset, at->offset) << k;
                    // A record that is cut short leaves its remaining values as they were, so
                    // reading on must start from the located values and not from zeros.
                    SimFrame next = there->values;
                    (void)ReadSimRecord(other, next);
                    ASSERT_TRUE(Same(next, expected[k + 1])) << "the read after record " << k;
                }
                std::fclose(other);
                // Record n + 1 does not exist and neither does -1, while 0 is a valid place: the
                // start of the file.
                EXPECT_FALSE(index.Locate(n + 1).has_value());
                EXPECT_FALSE(index.Locate(-1).has_value());
            }
        }
    }
}

TEST_F(RecordIndexTest, ThePlayersStreamReadsOnFromASeek) {
    const Fixture& signs = Fixtures()[11];
    // Guards the index 11 above against a change in the order of the table.
    ASSERT_STREQ(signs.name, "lone signs between records");
    WriteSimFile(signs.text);
    // The last seek goes to record 84 and two reads follow it, so two entries past the end are
    // needed.
    const std::vector<SimFrame> expected = ReadInOrder(kSimFileName, signs.asRead + 2);
    RecordIndex index(kSimFileName, 4);
    BuildAll(index);
    OpenSimFile();
    // The player is already in the middle of the file, so a seek has to leave its present position
    // and whatever the stream has buffered.
    for (int i = 0; i < 3; ++i) ReadSimFrame();
    // Forward, back to the start, to the last record and back again. The two reads after record 84
    // meet the end of the file, so the seek to 8 also has to clear that state.
    for (long long k : {40LL, 0LL, 1LL, 2LL, 3LL, 9LL, 83LL, 84LL, 8LL}) {
        const std::optional<RecordPosition> at = index.Seek(k, g_pSimFile);
        ASSERT_TRUE(at.has_value()) << k;
        // The values come with the position, and the caller has to copy them. Without this the
        // next short record would keep numbers from before the seek.
        g_simFrame = at->values;
        for (long long r = k + 1; r <= k + 2; ++r) {
            ReadSimFrame();
            EXPECT_TRUE(Same(g_simFrame, expected[r])) << "record " << r << " after seeking " << k;
        }
    }
}

TEST_F(RecordIndexTest, UnopenableFileHoldsNoRecords) {
    struct Case {
        const char* what;
        std::function<void()> make;
        int error;
    };
    const Case cases[] = {
        {"missing", [] {}, ENOENT},
        {"a directory", [] { fs::create_directory(kSimFileName); }, EISDIR},
        // With no writer, opening a pipe the usual way would never return.
        {"a named pipe", [] { ASSERT_EQ(::mkfifo(kSimFileName, 0600), 0); }, kSimFileNotRegular},
    };
    for (const Case& c : cases) {
        // Clears what the case before left behind, be it a directory or a pipe.
        fs::remove_all(kSimFileName);
        c.make();
        RecordIndex index(kSimFileName, 4);
        EXPECT_EQ(index.OpenError(), c.error) << c.what;
        EXPECT_EQ(index.BuildSome(100), 0) << c.what;
        index.StartBuilding();
        // A builder with no file to read must still finish, or this would wait forever.
        index.Wait();
        EXPECT_EQ(index.RecordCount(), 0) << c.what;
        EXPECT_TRUE(index.IsComplete()) << c.what;
        // Even record 0, valid in an empty file, is not found when the file could not be opened.
        EXPECT_FALSE(index.Locate(0).has_value()) << c.what;
    }
}

// Writes a file of exactly `records` records with a fixed seed: numbers of one to five
// characters, mostly 21 to a line but now and then 20 or 22, and now and then a record of two
// values cut short by a sign that starts the next. Fast enough for a million records.
void WriteGenerated(const char* path, long long records, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    out.reserve(1 << 20);
    FILE* f = std::fopen(path, "wb");
    long long count = 0;
    // Position in the record and position in the line are counted apart, so after the first line
    // of 20 or 22 numbers the records no longer start at line starts.
    int inRecord = 0, onLine = 0, lineLength = kValues;
    bool negateNext = false;
    char digits[16];
    while (count < records) {
        const unsigned r = rng();
        // Chosen only between records, so that the two values and the sign are a record of their
        // own and count as one.
        if (inRecord == 0 && r % 5000 == 0) {
            out += "1 2 -";
            // Forces a sign on the next number. The two signs then stand together, which is what
            // ends the short record.
            negateNext = true;
            ++count;
            continue;
        }
        if (negateNext || r % 7 == 0) out += '-';
        negateNext = false;
        // One or two digits, from 0 to 99. With a sign and a decimal place the longest number has
        // five characters, as in -99.9.
        out.append(digits, std::to_chars(digits, digits + sizeof digits, (r >> 8) % 100).ptr);
        if (r % 8 == 0) {
            out += '.';
            out += static_cast<char>('0' + (r >> 20) % 10);
        }
        if (++inRecord == kValues) inRecord = 0, ++count;
        // The last record also ends its line, so the end of the file does not touch its last
        // number.
        if (++onLine == lineLength || count == records) {
            out += '\n';
            onLine = 0;
            // Different bits of the same draw decide the sign, the digits and the line length, so
            // one random number per value is enough. About one line in a thousand gets 20 numbers
            // and as many get 22.
            const unsigned shape = (r >> 24) % 1000;
            lineLength = shape == 0 ? 20 : shape == 1 ? 22 : kValues;
        } else {
            out += ' ';
        }
        // Written out shortly before the reserved size is reached, so the string does not have to
        // grow; the 64 bytes are more than one turn of the loop adds.
        if (out.size() > (1 << 20) - 64) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// The values after each record in `ks`, from one pass from the start of the file.
std::vector<SimFrame> ReadAt(const char* path, std::vector<long long> ks) {
    // Sorted so that one pass forward through the file serves all the wanted records.
    std::vector<long long> sorted = ks;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<long long, SimFrame>> at;
    FILE* f = std::fopen(path, "r");
    SimFrame state = {};
    long long read = 0;
    for (long long k : sorted) {
        // The count carries over from one wanted record to the next. For 5, 5, 9 it reads five
        // records, then none, then four.
        for (; read < k; ++read) (void)ReadSimRecord(f, state);
        at.emplace_back(k, state);
    }
    std::fclose(f);
    std::vector<SimFrame> result;
    // Answers in the order of the request. The search compares record numbers alone, so the empty
    // frame in the key plays no part, and each number is found because the loop above stored it.
    for (long long k : ks)
        result.push_back(
            std::lower_bound(at.begin(), at.end(), std::make_pair(k, SimFrame{}),
                             [](const auto& a, const auto& b) { return a.first < b.first; })
                ->second);
    return result;
}

TEST_F(RecordIndexTest, MillionRecordsWithTheDefaultSpacing) {
    constexpr long long kRecords = 1000000;
    WriteGenerated(kSimFileName, kRecords, 2024);
    // A million records at the default spacing need about 977 checkpoints, so the memory limit
    // below allows a little under 270 bytes for each.
    RecordIndex index(kSimFileName);
    // Asking for ten more than there are makes this one call run into the end of the file, which
    // is what makes the index complete.
    index.BuildSome(kRecords + 10);
    EXPECT_TRUE(index.IsComplete());
    ASSERT_EQ(index.RecordCount(), kRecords);
    // A checkpoint every 1024 records, not an offset per record (8 MB here).
    EXPECT_LT(index.MemoryBytes(), 256u * 1024u);

    const std::vector<long long> ks = RecordsToCheck(kRecords, 300, 99);
    // A single forward pass collects the expected values; reading from the start for each of the
    // 300 and more records would be far too slow.
    const std::vector<SimFrame> expected = ReadAt(kSimFileName, ks);
    for (size_t i = 0; i < ks.size(); ++i) {
        const std::optional<RecordPosition> at = index.Locate(ks[i]);
        ASSERT_TRUE(at.has_value()) << ks[i];
        ASSERT_TRUE(Same(at->values, expected[i]))
            << "record " << ks[i] << ": " << Show(at->values) << "\nwanted " << Show(expected[i]);
    }
}

TEST_F(RecordIndexTest, BackgroundBuildEqualsBuildingInSteps) {
    constexpr long long kRecords = 40000, kSpacing = 64;
    WriteGenerated(kSimFileName, kRecords, 5);
    RecordIndex steps(kSimFileName, kSpacing);
    Seen stepsSeen;
    steps.SetRecordCallback(Collect(stepsSeen));
    // Built to the end first, so it can serve as the reference while the other index is still
    // growing.
    BuildAll(steps, 1000);
    ASSERT_EQ(steps.RecordCount(), kRecords);

    RecordIndex background(kSimFileName, kSpacing);
    Seen backgroundSeen;
    background.SetRecordCallback(Collect(backgroundSeen));
    background.StartBuilding();
    // Whatever the builder has published so far is found, and found right.
    std::mt19937_64 rng(3);
    long long lastCount = 0;
    // How often this loop runs depends on timing, and it may not run at all if the builder is
    // quick; the checks after Wait() cover the finished index in any case.
    while (!background.IsComplete()) {
        const long long count = background.RecordCount();
        EXPECT_GE(count, lastCount) << "the count only grows";
        lastCount = count;
        // Drawn from the count just read, so the record has been published and must be found even
        // though the builder moves on meanwhile.
        const long long k = std::uniform_int_distribution<long long>(0, count)(rng);
        const std::optional<RecordPosition> at = background.Locate(k);
        ASSERT_TRUE(at.has_value()) << k << " of " << count;
        ASSERT_TRUE(Same(at->values, steps.Locate(k)->values)) << k;
    }
    background.Wait();
    ASSERT_EQ(background.RecordCount(), kRecords);
    // Checkpoints lie at multiples of the spacing, with 0 for the start of the file. Both indexes
    // must agree on the byte offset as well as on the values.
    for (long long k = 0; k <= kRecords; k += kSpacing) {
        const std::optional<RecordPosition> a = background.Checkpoint(k), b = steps.Checkpoint(k);
        ASSERT_TRUE(a && b) << k;
        EXPECT_EQ(a->offset, b->offset) << k;
        EXPECT_TRUE(Same(a->values, b->values)) << k;
    }
    // The builder appends to this vector from its own thread, so it is not read before Wait() has
    // returned.
    ASSERT_EQ(backgroundSeen.size(), stepsSeen.size());
    for (size_t i = 0; i < stepsSeen.size(); ++i) {
        ASSERT_EQ(backgroundSeen[i].first, stepsSeen[i].first);
        ASSERT_TRUE(Same(backgroundSeen[i].second, stepsSeen[i].second)) << i;
    }
}

TEST_F(RecordIndexTest, CancelledBuildKeepsItsRecordsAndResumes) {
    constexpr long long kRecords = 40000, kSpacing = 100;
    WriteGenerated(kSimFileName, kRecords, 11);
    RecordIndex reference(kSimFileName, kSpacing);
    BuildAll(reference, 5000);

    // Declared outside the block because it is filled until the index in there has been destroyed.
    Seen seen;
    {
        // Destroyed while it builds: it stops, and what it reported is right.
        RecordIndex dropped(kSimFileName, kSpacing);
        dropped.SetRecordCallback(Collect(seen));
        dropped.StartBuilding();
    }
    // There may be no reports at all if the index went away quickly, but those that came must run
    // from 1 without a gap.
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i].first, static_cast<long long>(i) + 1);
        ASSERT_TRUE(Same(seen[i].second, reference.Locate(seen[i].first)->values));
    }

    RecordIndex index(kSimFileName, kSpacing);
    index.StartBuilding();
    index.Cancel();
    // After Cancel() the count stands still. Its value depends on timing, anything from 0 to
    // 40000, so the checks below are worked out from it.
    const long long kept = index.RecordCount();
    for (long long k : RecordsToCheck(kept, 50))
        ASSERT_TRUE(Same(index.Locate(k)->values, reference.Locate(k)->values)) << k;
    // Resumed in steps on this thread, then on the builder again.
    index.BuildSome(777);
    // Resuming adds exactly 777 records to the ones kept, or fewer when the end of the file comes
    // first.
    EXPECT_EQ(index.RecordCount(), std::min(kept + 777, kRecords));
    // The builder carries on from where the steps on this thread stopped, and the comparison below
    // shows that no record was skipped or read twice.
    index.StartBuilding();
    index.Wait();
    EXPECT_TRUE(index.IsComplete());
    ASSERT_EQ(index.RecordCount(), kRecords);
    for (long long k : RecordsToCheck(kRecords, 200))
        ASSERT_TRUE(Same(index.Locate(k)->values, reference.Locate(k)->values)) << k;
}

TEST_F(RecordIndexTest, GrowingFileIsFollowed) {
    // Pieces of every size cut records, numbers and signs anywhere.
    const std::string text = Repeat(3, LoneSigns) + Repeat(3, SpecialNumbers) +
                             Repeat(4, [](int i) { return Record(i * 10 + 3, 22); }) + "8 9";
    WriteSimFile(text);
    const std::vector<SimFrame> final = ReadInOrder(kSimFileName, 200);
    RecordIndex whole(kSimFileName);
    BuildAll(whole);
    // Three rounds of seven records, three of special numbers, and 4 * 22 + 2 = 90 loose numbers,
    // which are four records and six values of a fifth: 29 in all. Counting complete ones only
    // gives 28.
    const long long finalCount = whole.RecordCount();

    struct Case {
        const char* what;
        size_t largestPiece;
    };
    const Case cases[] = {
        {"a byte at a time", 1}, {"pieces up to 9 bytes", 9}, {"pieces up to 200 bytes", 200}};
    for (const Case& c : cases) {
        for (RecordCounting counting : {RecordCounting::kAsRead, RecordCounting::kCompleteOnly}) {
            SCOPED_TRACE(std::string(c.what) + ", counting " +
                         std::to_string(static_cast<int>(counting)));
            WriteSimFile("");
            RecordIndex index(kSimFileName, 3, counting);
            Seen seen;
            index.SetRecordCallback(Collect(seen));
            // Seeded from the piece size, so the cuts fall at the same bytes on every run.
            std::mt19937 rng(static_cast<unsigned>(c.largestPiece));
            size_t written = 0;
            while (written < text.size()) {
                const size_t piece =
                    std::min(text.size() - written,
                             std::uniform_int_distribution<size_t>(1, c.largestPiece)(rng));
                WriteSimFile(text.substr(written, piece), std::ios::app);
                written += piece;
                // Growth is news only to an index that had reached the end. One that had not will
                // come across the new bytes anyway, so kUnchanged is expected of it.
                ASSERT_EQ(index.CheckFile(),
                          index.IsComplete() ? FileChange::kGrew : FileChange::kUnchanged);
                BuildAll(index, 2);
                ASSERT_TRUE(index.IsComplete());
                // Having read the new bytes, the index must not report the same growth a second
                // time.
                EXPECT_EQ(index.CheckFile(), FileChange::kUnchanged);

                // Under kCompleteOnly no record counted yet changes as the file grows; under
                // kAsRead only the last may, and it is what reading this much gives.
                const long long count = index.RecordCount();
                // Reads the file as it stands now from the start, which gives the right answer for
                // a last record that is still unfinished.
                const std::vector<SimFrame> now = ReadInOrder(kSimFileName, count);
                for (long long k = 0; k <= count; ++k) {
                    const std::optional<RecordPosition> at = index.Locate(k);
                    ASSERT_TRUE(at.has_value()) << k;
                    ASSERT_TRUE(Same(at->values, now[k])) << k << " at byte " << written;
                    // The exception is the last record under kAsRead: "1 2" may become "1 25" with
                    // the next piece, so it is compared with the present file but not with the
                    // final one.
                    const bool settled = counting == RecordCounting::kCompleteOnly || k < count;
                    if (settled) {
                        ASSERT_TRUE(Same(at->values, final[k])) << k << " at byte " << written;
                    }
                }
            }
            EXPECT_EQ(index.RecordCount(),
                      counting == RecordCounting::kAsRead ? finalCount : finalCount - 1);
            // Each record reported once in order, but for a last one read again as it grew.
            long long next = 1;
            for (size_t i = 0; i < seen.size(); ++i) {
                // Steps back when the last record is reported again after growing. For the reports
                // 1, 2, 2, 3 the second 2 finds next at 3 and sets it back to 2.
                if (seen[i].first == next - 1 && counting == RecordCounting::kAsRead) --next;
                ASSERT_EQ(seen[i].first, next) << i;
                ++next;
                // A record reported more than once was first seen in part, so only its last report
                // has to match the finished file.
                const bool last = i + 1 == seen.size() || seen[i + 1].first != seen[i].first;
                if (last) {
                    ASSERT_TRUE(Same(seen[i].second, final[seen[i].first])) << i;
                }
            }
        }
    }
}

TEST_F(RecordIndexTest, ChangedFileIsReported) {
    const std::string text = Repeat(20, [](int i) { return Record(i * 100); });
    struct Case {
        const char* what;
        std::function<void()> change;
        FileChange reported;
    };
    // What counts is how long the file is and whether it is still the same one. A new modification
    // time alone is no change, while a file renamed into place is a replacement even though it
    // starts with the same text. A removed file counts as replaced too.
    const Case cases[] = {
        {"unchanged", [] {}, FileChange::kUnchanged},
        {"appended to", [] { std::ofstream(kSimFileName, std::ios::app) << Record(7); },
         FileChange::kGrew},
        {"touched without new bytes",
         [] { fs::last_write_time(kSimFileName, fs::file_time_type::clock::now()); },
         FileChange::kUnchanged},
        {"cut short", [&] { fs::resize_file(kSimFileName, text.size() - 10); },
         FileChange::kShrunk},
        {"emptied", [] { fs::resize_file(kSimFileName, 0); }, FileChange::kShrunk},
        {"replaced by a rename",
         [&] {
             std::ofstream("new.dat") << text << Record(7);
             fs::rename("new.dat", kSimFileName);
         },
         FileChange::kReplaced},
        {"removed", [] { fs::remove(kSimFileName); }, FileChange::kReplaced},
    };
    for (const Case& c : cases) {
        WriteSimFile(text);
        RecordIndex index(kSimFileName, 4);
        // The index has read the file to its end before the change, so appended text counts as
        // growth.
        BuildAll(index);
        ASSERT_EQ(index.RecordCount(), 20);
        c.change();
        EXPECT_EQ(index.CheckFile(), c.reported) << c.what;
    }

    // A cut-short file no longer gives the records it lost.
    WriteSimFile(text);
    RecordIndex index(kSimFileName, 4);
    BuildAll(index);
    // Half the text holds about ten records. Record 20 is a checkpoint at spacing 4 and record 19
    // is reached from 16, so both places now lie past the end, and a remembered checkpoint must
    // not be handed out.
    fs::resize_file(kSimFileName, text.size() / 2);
    EXPECT_FALSE(index.Locate(20).has_value()) << "from its checkpoint";
    EXPECT_FALSE(index.Locate(19).has_value()) << "read on from an earlier checkpoint";

    // A file stopped by a letter stays stopped whatever is appended.
    WriteSimFile(text + "1 x\n");
    RecordIndex stopped(kSimFileName, 4);
    BuildAll(stopped);
    // Twenty whole records and one that takes the 1 and stops at the letter.
    ASSERT_EQ(stopped.RecordCount(), 21);
    WriteSimFile(Record(5), std::ios::app);
    EXPECT_EQ(stopped.CheckFile(), FileChange::kUnchanged);
    // The appended record lies behind the letter, where reading in order would never get, so there
    // is nothing to build.
    EXPECT_EQ(stopped.BuildSome(100), 0);
    EXPECT_EQ(stopped.RecordCount(), 21);
}

}  // namespace
