// One of K equal parts of a run: the parts cover every item once, in order, with sizes that
// differ by at most one, for any count and any number of parts; and how "I/K" is read.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "playback/RunPart.h"

// Walks the parts in order with next as the first item not yet covered, so a gap, an overlap or a
// wrong order fails at the part where it starts. For 10 items in 3 parts the spans are 1-3, 4-6
// and 7-10, and next goes 1, 4, 7, 11.
TEST(RunPart, PartsCoverEveryItemOnceInOrder) {
    const struct {
        long long total;
        long long count;
    } cases[] = {{3000, 4}, {3000, 7}, {10, 10}, {10, 3}, {1, 1}, {7, 1}, {3, 8}, {0, 4}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.total) + " in " + std::to_string(c.count);
        // The extremes start reversed, at the total and at 0, so that the first part's size
        // replaces both.
        long long next = 1, smallest = c.total, largest = 0;
        for (long long i = 1; i <= c.count; ++i) {
            const PartSpan span = SpanOfPart({i, c.count}, c.total);
            // An empty part covers no item, so next stays put and the following non-empty part
            // must still begin there.
            if (span.Empty()) {
                EXPECT_EQ(span.Size(), 0) << name;
            } else {
                EXPECT_EQ(span.first, next) << name << ", part " << i;
                next = span.last + 1;
            }
            smallest = std::min(smallest, span.Size());
            largest = std::max(largest, span.Size());
        }
        EXPECT_EQ(next, c.total + 1) << name;  // nothing left out, nothing past the end
        EXPECT_LE(largest - smallest, 1) << name;
    }
}

// The expected spans follow first = (I - 1) × N / K + 1 and last = I × N / K, both rounded down.
// Part 2 of 3 over 10 items gives 10 / 3 + 1 = 4 and 20 / 3 = 6. An empty part comes out with last
// one below first.
TEST(RunPart, WorkedSpans) {
    const struct {
        RunPart part;
        long long total;
        long long first, last;
    } cases[] = {
        {{1, 4}, 3000, 1, 750},
        {{4, 4}, 3000, 2251, 3000},
        {{2, 3}, 10, 4, 6},  // 10 / 3: 3, 3, 4
        {{3, 3}, 10, 7, 10},
        {{1, 3}, 2, 1, 0},  // fewer items than parts: some parts are empty
        {{2, 3}, 2, 1, 1},
        {{3, 3}, 2, 2, 2},
        // No overflow where I × N exceeds 64 bits.
        {{3, 4},
         std::numeric_limits<long long>::max(),
         4611686018427387904LL,
         6917529027641081855LL},
    };
    for (const auto& c : cases) {
        const PartSpan span = SpanOfPart(c.part, c.total);
        EXPECT_EQ(span.first, c.first) << c.part.index << "/" << c.part.count << " of " << c.total;
        EXPECT_EQ(span.last, c.last) << c.part.index << "/" << c.part.count << " of " << c.total;
    }
}

// Accepted text is two plain digit runs around a single slash, with 1 <= I <= K and both within 64
// bits. Signs, spaces and fractions are refused.
TEST(RunPart, ReadsIOverK) {
    const struct {
        const char* text;
        bool good;
        // Compared only in good rows; the zeros in the others are filler.
        long long index, count;
    } cases[] = {
        {"1/4", true, 1, 4},
        {"4/4", true, 4, 4},
        {"1/1", true, 1, 1},
        {"17/100000", true, 17, 100000},
        {"0/4", false, 0, 0},
        {"5/4", false, 0, 0},
        {"1/0", false, 0, 0},
        {"-1/4", false, 0, 0},
        {"1/-4", false, 0, 0},
        {"+1/4", false, 0, 0},
        {"1.5/4", false, 0, 0},
        {"1/4/2", false, 0, 0},
        {"1", false, 0, 0},
        {"/4", false, 0, 0},
        {"1/", false, 0, 0},
        {"", false, 0, 0},
        {" 1/4", false, 0, 0},
        {"1/4 ", false, 0, 0},
        {"1/99999999999999999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        // No valid part holds -7, so any write to the output by a refused text shows up below.
        RunPart part{-7, -7};
        // The returned string is empty on success and otherwise holds the complaint.
        const std::string expected = ParseRunPart(c.text, &part);
        EXPECT_EQ(expected.empty(), c.good) << "'" << c.text << "': " << expected;
        if (c.good) {
            EXPECT_EQ(part.index, c.index) << c.text;
            EXPECT_EQ(part.count, c.count) << c.text;
        } else {
            EXPECT_EQ(part.index, -7) << c.text << ": left alone on a mistake";
        }
    }
}
