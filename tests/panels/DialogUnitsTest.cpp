/*
 * Pins the arithmetic that turns a dialog template's units into pixels. A rounding division
 * underlies the figures: base units come from the measured width of an alphabet, and rectangles
 * are scaled by those units, 4 across and 8 down to one base unit. The last test covers the step
 * after scaling, in which a label's rectangle is enlarged until its text fits. The cases are plain
 * numbers, so no window or font is needed.
 */
#include <gtest/gtest.h>

#include "panels/DialogUnits.h"

namespace {

TEST(MulDivRound, RoundsHalfAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {169, 6, 4, 254},   // 253.5
        {337, 12, 8, 506},  // 505.5
        {1, 12, 8, 2},      // 1.5
        {1, 13, 8, 2},      // 1.625
        {3, 7, 4, 5},       // 5.25
        {-3, 6, 4, -5},     // -4.5
        {3, 6, -4, -5},    {-3, -6, 4, 5},
        {0, 7, 4, 0},      {5, 7, 0, -1},  // no denominator: the window system's error value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDivRound(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(BaseUnits, AverageOfTheAlphabetRoundedToWholePixels) {
    EXPECT_EQ(BaseUnitsFromAlphabet(312, 12).cx, 6);  // exactly 6.0
    // The expected widths follow from dividing by 52 letters: 369 / 52 = 7.10, 339 / 52 = 6.52.
    EXPECT_EQ(BaseUnitsFromAlphabet(369, 13).cx, 7);  // 7.10
    EXPECT_EQ(BaseUnitsFromAlphabet(339, 13).cx, 7);  // 6.52 rounds up
    EXPECT_EQ(BaseUnitsFromAlphabet(336, 13).cx, 6);  // 6.46 rounds down
    EXPECT_EQ(BaseUnitsFromAlphabet(369, 13).cy, 13);
}

TEST(MapDialogRect, ConvertsEachEdgeSoNeighboursStayFlush) {
    const DialogBaseUnits gothic = {6, 12};  // a 9-point Gothic at 96 dpi: 1.5 pixels a unit
    const PixelRect panel = MapDialogRect({0, 0, 169, 337}, gothic);
    EXPECT_EQ(panel.w, 254);
    EXPECT_EQ(panel.h, 506);

    const DialogBaseUnits units = {7, 13};
    const PixelRect field = MapDialogRect({29, 91, 27, 18}, units);
    EXPECT_EQ(field.x, 51);   // 50.75
    EXPECT_EQ(field.y, 148);  // 147.875
    // The size is the difference of two rounded edges: the right edge is (29 + 27) * 7 / 4 = 98,
    // the bottom (91 + 18) * 13 / 8 = 177.125, so 177.
    EXPECT_EQ(field.w, 98 - 51);
    EXPECT_EQ(field.h, 177 - 148);

    // Rectangles that touch in dialog units touch in pixels, whatever the rounding.
    for (int x = 0; x < 40; ++x) {
        // Three units do not have one fixed pixel width: from x = 0 the edges are 0 and 5, from x
        // = 3 they are 5 and 11.
        const PixelRect left = MapDialogRect({x, x, 3, 3}, units);
        const PixelRect right = MapDialogRect({x + 3, x + 3, 5, 5}, units);
        EXPECT_EQ(left.x + left.w, right.x) << x;
        EXPECT_EQ(left.y + left.h, right.y) << x;
    }
    EXPECT_EQ(DluToPixelsX(4, units), 7);
    EXPECT_EQ(DluToPixelsY(8, units), 13);
}

TEST(FitLabelRect, GrowsOnlyWhereTheTextDoesNotFit) {
    struct Case {
        PixelRect rect;
        bool centred;
        int widestWord, wrappedHeight;
        PixelRect expected;
    };
    const Case cases[] = {
        {{46, 100, 59, 24}, true, 64, 26, {44, 100, 64, 26}},  // grows evenly, keeps its centre
        {{46, 100, 59, 24}, true, 63, 0, {44, 100, 63, 24}},
        {{46, 100, 59, 24}, true, 40, 13, {46, 100, 59, 24}},  // fits: unchanged
        {{10, 20, 30, 13}, false, 50, 26, {10, 20, 30, 26}},   // left-aligned: only down
    };
    for (const Case& c : cases) {
        // In the first case the width grows by 5, from 59 to 64, and x moves left by 2, the half
        // rounded down. A left-aligned label keeps its width even when a word is wider.
        const PixelRect r = FitLabelRect(c.rect, c.centred, c.widestWord, c.wrappedHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

}  // namespace
