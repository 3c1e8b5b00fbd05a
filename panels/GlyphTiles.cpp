/*
 * Caches small pictures of single glyphs, so that a text can be put together by copying pixels.
 * Find looks a tile up by character and pen fraction and has Draw make it on a miss. The whole
 * cache belongs to one lettering and one pair of colours; asking with others empties it through
 * Reset.
 */
#include "panels/GlyphTiles.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "panels/ValueField.h"

// Tiles handed out earlier are destroyed here, so pointers to them must not be kept across a
// change of lettering or colours.
void GlyphTiles::Reset(const FieldLettering& lettering, QRgb background, QRgb text) {
    m_lettering = &lettering;
    m_background = background;
    m_text = text;
    for (std::vector<Tile>& tiles : m_tiles) tiles.clear();
}

const GlyphTiles::Tile* GlyphTiles::Find(const FieldLettering& lettering, char c, int fraction,
                                         QRgb background, QRgb text) {
    // Slots run from the space at 0 to the tilde at 94; 'A', 0x41, lands in 33.
    const int index = static_cast<unsigned char>(c) - 0x20;
    if (index < 0 || index >= static_cast<int>(m_tiles.size())) return nullptr;
    const quint32 glyph = lettering.Glyph(c);
    if (glyph == 0) return nullptr;
    if (m_lettering != &lettering || m_background != background || m_text != text)
        Reset(lettering, background, text);
    std::vector<Tile>& tiles = m_tiles[static_cast<std::size_t>(index)];
    for (const Tile& tile : tiles) {
        if (tile.fraction == fraction) return &tile;
    }
    // Growing the vector may move this character's other tiles, which ends the life of pointers to
    // them.
    tiles.emplace_back();
    tiles.back().fraction = fraction;
    Draw(tiles.back(), lettering, glyph, background, text);
    return &tiles.back();
}

void GlyphTiles::Draw(Tile& tile, const FieldLettering& lettering, quint32 glyph, QRgb background,
                      QRgb text) {
    // The glyph alone, drawn as a field draws its text, with room for ink left of the pen.
    const QRectF ink = lettering.RawFont().boundingRect(glyph);
    // Ink from -1.3 to 8.6 gives a margin of 2 + 2 = 4 and a span of 4 + 9 + 3 = 16, leaving spare
    // columns on both sides for smoothed edges.
    const int margin = static_cast<int>(std::ceil(std::max(0.0, -ink.left()))) + 2;
    const int span = margin + static_cast<int>(std::ceil(std::max(0.0, ink.right()))) + 3;
    const int height = lettering.Height();
    QImage picture(span, height, QImage::Format_RGB32);
    picture.fill(background);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&picture);
        painter.setPen(QColor::fromRgb(text));
        QGlyphRun run;
        run.setRawFont(lettering.RawFont());
        const QPointF origin(0, 0);
        run.setRawData(&glyph, &origin, 1);
        painter.drawGlyphRun(QPointF(margin + tile.fraction / 64.0, lettering.Ascent()), run);
    }
    // The columns the glyph inked.
    const QRgb blank = 0xff000000u | background;
    int first = span, last = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < span; ++x) {
            if (row[x] == blank) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    // Left is counted from the pen's whole pixel and may be negative: margin 4 with first ink in
    // column 3 gives -1. A glyph without ink, such as the space, keeps a tile of width 0, so it is
    // not drawn again.
    tile.left = last < 0 ? 0 : first - margin;
    tile.width = last < 0 ? 0 : last - first + 1;
    tile.pixels.resize(static_cast<std::size_t>(tile.width) * height);
    for (int y = 0; y < height && tile.width > 0; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        std::copy(row + first, row + first + tile.width,
                  tile.pixels.begin() + static_cast<std::ptrdiff_t>(y) * tile.width);
    }
}
