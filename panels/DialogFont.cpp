#include "panels/DialogFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "panels/FontChoice.h"

namespace {

// Katakana "a" and half-width katakana "re": the framework's texts use both.
constexpr char32_t kJapaneseProbe[] = {U'\u30A2', U'\uFF9A'};

std::vector<std::string> Names(const QStringList& families) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(families.size()));
    for (const QString& f : families) out.push_back(f.toStdString());
    return out;
}

QStringList Chosen(std::span<const char* const> chain, const QStringList& others) {
    const std::string family = ChooseFamily(chain, Names(QFontDatabase::families()), Names(others));
    return {family.empty() ? QStringLiteral("sans-serif") : QString::fromStdString(family)};
}

// Whether text in the font shows the glyphs, from its own face or the font system's fallback.
bool ShowsJapanese(const QFont& font) {
    const QFontMetrics metrics(font);
    return std::all_of(std::begin(kJapaneseProbe), std::end(kJapaneseProbe),
                       [&metrics](char32_t c) { return metrics.inFontUcs4(c); });
}

}  // namespace

// The installed fonts stay as they are while the program runs: each choice is made once.

QFont DialogFont() {
    static const QStringList families =
        Chosen(DialogFontChain(), QFontDatabase::families(QFontDatabase::Japanese));
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

QFont ValueFont(int cellHeight) {
    static const QStringList families = Chosen(ValueFontChain(), {});
    return CellHeightFont(families, cellHeight);
}

QFont WithJapaneseGlyphs(const QFont& font) {
    if (ShowsJapanese(font)) return font;
    const QFont gothic = DialogFont();
    if (!ShowsJapanese(gothic)) return font;  // no font on this desktop has them
    const QStringList japanese = gothic.families();
    QFont out = font;
    QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    if (families.contains(japanese.front())) return font;
    families.append(japanese.front());
    out.setFamilies(families);
    return out;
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
    font.setStyleHint(QFont::SansSerif);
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
