#pragma once

#include <QFont>
#include <QStringList>

#include "panels/DialogUnits.h"

// The fonts of the dialog templates, and what stands in for them on a desktop without them.

// The templates' dialog font, MS PGothic at 9 points; where it is missing, the first Japanese
// Gothic the desktop has, else any font with Japanese glyphs, else the desktop's sans-serif.
QFont DialogFont();

// The value fields' font: Arial, or a font with its metrics, else the desktop's sans-serif, with
// a cell (ascent plus descent) of cellHeight pixels.
QFont ValueFont(int cellHeight);

// font as it is where its text shows Japanese (from the font or the desktop's fallback for it);
// otherwise font with a Japanese family after its own, so Japanese texts show in a Gothic rather
// than in empty boxes.
QFont WithJapaneseGlyphs(const QFont& font);

// The base units that lay out a template in this font.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A font whose cell (ascent plus descent) is cellHeight pixels, as a positive font height asks.
QFont CellHeightFont(const QStringList& families, int cellHeight);
