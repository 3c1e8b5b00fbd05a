/*
 * Builds the 256-entry colour table for pixel formats that ask for a palette. BuildLogicalPalette
 * has PaletteComponent cut each channel's bits out of the index and look them up in a ramp from 0
 * to 255. On the 8-bit 3-3-2 layout, fixed colours then replace some of the ramp entries.
 */
#include "view/Palette.h"

unsigned char PaletteComponent(int i, int bits, int shift) {
    static const unsigned char oneBit[2] = {0, 255};
    static const unsigned char twoBits[4] = {0, 85, 170, 255};
    static const unsigned char threeBits[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    // The shift drops the lower channels and the masks below drop the higher ones: index 173 with
    // 3 bits at shift 3 gives 21, then 5, so 182.
    const int v = i >> shift;
    switch (bits) {
        case 1:
            return oneBit[v & 1];
        case 2:
            return twoBits[v & 3];
        case 3:
            return threeBits[v & 7];
        default:
            return 0;
    }
}

namespace {
struct SystemColour {
    int entry;
    unsigned char red, green, blue;
};

// The fixed colours that keep the classic 3-3-2 desktop legible.
constexpr SystemColour kSystemColours[12] = {
    {3, 128, 0, 0},       {24, 0, 128, 0},      {27, 128, 128, 0},    {64, 0, 0, 128},
    {67, 128, 0, 128},    {88, 0, 128, 128},    {173, 192, 192, 192}, {181, 192, 220, 192},
    {236, 166, 202, 240}, {247, 255, 251, 240}, {164, 160, 160, 164}, {91, 128, 128, 128},
};
}  // namespace

bool BuildLogicalPalette(const PixelFormatDescription& f, LogicalPalette& out) {
    if ((f.flags & kPfdNeedPalette) == 0) return false;
    // Entries past count stay black: with 4 colour bits, 16 are filled while numEntries is still
    // 256.
    out = {};
    out.version = 0x300;
    out.numEntries = 256;
    // A palette format has at most 8 colour bits; never index past the table.
    const int bits = f.colorBits < 0 ? 0 : (f.colorBits > 8 ? 8 : f.colorBits);
    const int count = 1 << bits;
    for (int i = 0; i < count; ++i) {
        out.entries[i] = {PaletteComponent(i, f.redBits, f.redShift),
                          PaletteComponent(i, f.greenBits, f.greenShift),
                          PaletteComponent(i, f.blueBits, f.blueShift), 0};
    }
    // Must follow the ramps, which would overwrite it: entry 173 goes from 182, 182, 170 to 192,
    // 192, 192.
    if (f.colorBits == 8 && f.redBits == 3 && f.redShift == 0 && f.greenBits == 3 &&
        f.greenShift == 3 && f.blueBits == 2 && f.blueShift == 6) {
        for (const auto& c : kSystemColours) out.entries[c.entry] = {c.red, c.green, c.blue, 0};
    }
    return true;
}
