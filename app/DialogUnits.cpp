/*
 * Converts dialog units to pixels. The base units come from measuring a font, and each coordinate
 * is then scaled by them, a quarter of base.x across and an eighth of base.y down.
 */
#include "app/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <cstdlib>

namespace {
// a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c) {
    const long long n = static_cast<long long>(a) * b;
    // Rounds the magnitude and restores the sign afterwards; c must be positive. For 3 * 6 / 4 =
    // 4.5 this is (36 + 4) / 8 = 5, and -18 gives -5.
    const long long q = (std::llabs(n) * 2 + c) / (2LL * c);
    return static_cast<int>(n < 0 ? -q : q);
}
}  // namespace

DialogBaseUnits BaseUnitsFromMetrics(int widthOf52Letters, int fontHeight) {
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 345
    // gives 13, then 7.
    return {(widthOf52Letters / 26 + 1) / 2, fontHeight};
}

DialogBaseUnits BaseUnitsOfFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnitsFromMetrics(letters, metrics.height());
}

int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base) {
    return MulDiv(units, base.x, 4);
}

int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base) {
    return MulDiv(units, base.y, 8);
}

QRect DialogRect(int x, int y, int width, int height, const DialogBaseUnits& base) {
    return {DialogUnitsToPixelsX(x, base), DialogUnitsToPixelsY(y, base),
            DialogUnitsToPixelsX(width, base), DialogUnitsToPixelsY(height, base)};
}

QFont DialogFont() {
    // The template's "ＭＳ Ｐゴシック" has the same proportional metrics as IPA P Gothic.
    QFont font(QStringLiteral("IPAPGothic"), 9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
