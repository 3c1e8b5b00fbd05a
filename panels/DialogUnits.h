#pragma once

// Dialog templates are laid out in dialog units: a quarter of the dialog font's average character
// width across, an eighth of its height down. These turn them into pixels.

struct DlgRect {
    int x;
    int y;
    int w;
    int h;
};

struct PixelRect {
    int x;
    int y;
    int w;
    int h;
};

// Average character width and character height of a dialog font, in pixels.
struct DialogBaseUnits {
    int cx;
    int cy;
};

// number * numerator / denominator, rounded half away from zero, as the window system rounds.
int MulDivRound(int number, int numerator, int denominator);

// Base units from the extent of "A".."Z" "a".."z" and the font's height, as the window system
// derives them: the average width of the 52 letters rounded to the nearest pixel.
DialogBaseUnits BaseUnitsFromAlphabet(int alphabetExtent, int charHeight);

int DluToPixelsX(int dlu, DialogBaseUnits units);
int DluToPixelsY(int dlu, DialogBaseUnits units);

// Each edge is converted on its own, so neighbouring rectangles stay flush after rounding.
PixelRect MapDialogRect(DlgRect rect, DialogBaseUnits units);

// A centred label whose longest word is wider than its rectangle grows evenly to both sides, so
// the substitute font never cuts a word; any label grows down to the height its wrapped text needs.
PixelRect FitLabelRect(PixelRect rect, bool centred, int widestWord, int wrappedHeight);
