#pragma once

class QFont;
class QRect;

// Dialog templates give positions in dialog units: a quarter of the dialog font's average
// character width across, an eighth of its height down.
struct DialogBaseUnits {
    int x;
    int y;
};

// Average width of the 52 letters, rounded as the classic dialog manager does, and the height.
DialogBaseUnits BaseUnitsFromMetrics(int widthOf52Letters, int fontHeight);
DialogBaseUnits BaseUnitsOfFont(const QFont& font);

// Rounded to the nearest pixel, halves away from zero.
int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base);
int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base);
QRect DialogRect(int x, int y, int width, int height, const DialogBaseUnits& base);

// The Japanese proportional Gothic the dialog templates ask for, 9 point.
QFont DialogFont();
