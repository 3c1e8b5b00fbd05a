#pragma once

#include "platform/PixelFormat.h"

struct PaletteEntry {
    unsigned char red, green, blue, flags;
};

struct LogicalPalette {
    unsigned short version;
    unsigned short numEntries;
    PaletteEntry entries[256];
};

// One 8-bit colour component of palette index i for a channel of the given bits and shift.
unsigned char PaletteComponent(int i, int bits, int shift);

// Fills out with the ramps (and the system colours on the 3-3-2 layout).
// False, leaving out untouched, when the format needs no palette.
bool BuildLogicalPalette(const PixelFormatDescription& format, LogicalPalette& out);

// The view's logical palette; on true-colour visuals none is ever made.
class CPalette {
public:
    explicit CPalette(const LogicalPalette& table) : m_table(table) {}
    const LogicalPalette& Table() const { return m_table; }

private:
    LogicalPalette m_table;
};
