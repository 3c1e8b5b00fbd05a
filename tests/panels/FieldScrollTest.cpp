/*
 * Checks, row by row, the scroll that ScrollForTextEnd picks from the two widths and the previous
 * scroll.
 */
#include <gtest/gtest.h>

#include "panels/FieldScroll.h"

namespace {

struct ScrollCase {
    const char* what;
    int textWidth;
    int lineWidth;
    int previous;
    int expected;
};

// Keeping the text's end and a one-pixel cursor in view takes at least textWidth + 1 - lineWidth:
// 85 + 1 - 41 = 45. A larger previous scroll closes up only to one more than that, so 75 gives 36,
// not 35.
constexpr ScrollCase kCases[] = {
    {"a text that fits stands at the start", 30, 41, 0, 0},
    {"a text and cursor that just fit", 40, 41, 7, 0},
    {"one pixel more scrolls its end to the last pixel", 41, 41, 0, 1},
    {"a text that grew past the line", 85, 41, 0, 45},
    {"the same width again stays where it was", 85, 41, 45, 45},
    {"a shorter text closes up to the end", 75, 41, 45, 36},
    {"and then stays", 75, 41, 36, 36},
    {"one pixel wider stays put", 76, 41, 36, 36},
    {"two pixels wider scrolls on", 77, 41, 36, 37},
    {"from far out, a text just too wide", 45, 41, 365, 6},
    {"a scroll below zero is not kept", 50, 41, -3, 10},
};

TEST(FieldScroll, FollowsTheTextEndAsAnEditFieldDoes) {
    for (const ScrollCase& c : kCases)
        EXPECT_EQ(ScrollForTextEnd(c.textWidth, c.lineWidth, c.previous), c.expected) << c.what;
}

}  // namespace
