#pragma once

#include <QFont>
#include <QStringList>

#include "panels/DialogUnits.h"

// The fonts of the dialog templates.

// The templates' dialog font, MS PGothic at 9 points; IPA P Gothic stands in where it is missing.
QFont DialogFont();

// The base units that lay out a template in this font.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A font whose cell (ascent plus descent) is cellHeight pixels, as a positive font height asks.
QFont CellHeightFont(const QStringList& families, int cellHeight);
