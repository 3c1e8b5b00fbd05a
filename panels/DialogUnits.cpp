/*
 * Converts dialog units to pixels with rounding integer arithmetic: a horizontal unit is a quarter
 * of the base width, a vertical one an eighth of the base height.
 */
#include "panels/DialogUnits.h"

#include <algorithm>
#include <cstdint>

int MulDivRound(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // In 64 bits the product of two ints cannot overflow.
    std::int64_t product = std::int64_t{number} * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Halves round away from zero: 5 × 6 / 4 gives 8, and −5 × 6 / 4 gives −8.
    const std::int64_t half = divisor / 2;
    const std::int64_t quotient =
        product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
    return static_cast<int>(quotient);
}

DialogBaseUnits BaseUnitsFromAlphabet(int alphabetExtent, int charHeight) {
    // The extent covers 52 letters, so dividing by 26 gives twice the average width: 338 gives 13,
    // then 7.
    return {(alphabetExtent / 26 + 1) / 2, charHeight};
}

int DluToPixelsX(int dlu, DialogBaseUnits units) {
    return MulDivRound(dlu, units.cx, 4);
}
int DluToPixelsY(int dlu, DialogBaseUnits units) {
    return MulDivRound(dlu, units.cy, 8);
}

PixelRect MapDialogRect(DlgRect rect, DialogBaseUnits units) {
    const int left = DluToPixelsX(rect.x, units);
    const int top = DluToPixelsY(rect.y, units);
    // Mapping edges rather than sizes makes adjoining rectangles meet without gaps.
    const int right = DluToPixelsX(rect.x + rect.w, units);
    const int bottom = DluToPixelsY(rect.y + rect.h, units);
    return {left, top, right - left, bottom - top};
}

PixelRect FitLabelRect(PixelRect rect, bool centred, int widestWord, int wrappedHeight) {
    if (centred && widestWord > rect.w) {
        // Growth is split to keep the centre: 5 extra pixels move the left edge by 2.
        const int grow = widestWord - rect.w;
        rect.x -= grow / 2;
        rect.w = widestWord;
    }
    rect.h = std::max(rect.h, wrappedHeight);
    return rect;
}
