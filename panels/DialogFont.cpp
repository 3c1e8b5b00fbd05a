#include "panels/DialogFont.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    font.setPointSize(9);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnitsFromAlphabet(extent, metrics.height());
}

QFont CellHeightFont(const QStringList& families, int cellHeight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(std::max(1, cellHeight));
    const int cell = QFontMetrics(font).height();
    if (cell <= cellHeight) return font;
    // The em is smaller than the cell by the font's own ratio; step down if rounding overshoots.
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(double(cellHeight) * cellHeight / cell))));
    while (font.pixelSize() > 1 && QFontMetrics(font).height() > cellHeight) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}
