#pragma once

// What the view learns of the pixel format actually set on its window.
struct PixelFormatDescription {
    unsigned flags;
    int colorBits;
    int redBits, redShift;
    int greenBits, greenShift;
    int blueBits, blueShift;
};

inline constexpr unsigned kPfdNeedPalette = 0x80;
