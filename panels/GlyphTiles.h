#pragma once

#include <QRgb>
#include <array>
#include <vector>

class FieldLettering;

// Pictures of the single glyphs of a field's lettering as the field draws them over its
// background: a field's picture is put together from them by copying pixels, exactly as
// drawing the glyphs one after another would paint them where no two of them overlap.
class GlyphTiles {
public:
    // The ink of one glyph: columns from `left` (relative to the whole pixel the pen stands in)
    // on, `width` of them, each as high as a line of the lettering; row after row.
    struct Tile {
        int fraction = 0;  // of the pen position past its whole pixel, in 64ths
        int left = 0;
        int width = 0;
        std::vector<QRgb> pixels;
    };

    // The tile of printable character c, with the pen `fraction` 64ths of a pixel past a whole
    // pixel, in this lettering and these colours; drawn the first time it is asked for. Null for
    // a character the lettering has no glyph for.
    const Tile* Find(const FieldLettering& lettering, char c, int fraction, QRgb background,
                     QRgb text);

private:
    void Reset(const FieldLettering& lettering, QRgb background, QRgb text);
    static void Draw(Tile& tile, const FieldLettering& lettering, quint32 glyph, QRgb background,
                     QRgb text);

    const FieldLettering* m_lettering = nullptr;
    QRgb m_background = 0;
    QRgb m_text = 0;
    // Per character, the pen fractions seen so far: most characters only ever stand on whole
    // pixels.
    std::array<std::vector<Tile>, 0x7f - 0x20> m_tiles{};
};
