// The logical palette built for indexed-colour pixel formats.
#include <gtest/gtest.h>

#include "view/Palette.h"

namespace {

TEST(PaletteComponent, RampsByChannelWidth) {
    struct Case {
        int bits;
        std::vector<int> ramp;
    };
    // A channel's steps are spread evenly over 0 to 255 and rounded: with 3 bits, step 2 is 2 *
    // 255 / 7 = 72.9, so 73.
    const Case cases[] = {
        {1, {0, 255}},
        {2, {0, 85, 170, 255}},
        {3, {0, 36, 73, 109, 146, 182, 219, 255}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < static_cast<int>(c.ramp.size()); ++k) {
            // The first call passes a bare index, the second surrounds it with set bits. For k = 1
            // and 2 bits that index is 0x1fef, whose bits 3 and 4 still hold 1, so both calls give
            // 85.
            EXPECT_EQ(PaletteComponent(k, c.bits, 0), c.ramp[k]) << c.bits << " bits, " << k;
            // The shift selects the channel's bits; higher bits are masked off.
            EXPECT_EQ(PaletteComponent((k << 3) | 0x7 | (0xff << (3 + c.bits)), c.bits, 3),
                      c.ramp[k]);
        }
    }
    // Widths without a ramp give 0 whatever the index, so such a channel comes out black.
    for (int bits : {0, 4, 5, 8})
        for (int i : {0, 1, 77, 255}) EXPECT_EQ(PaletteComponent(i, bits, 0), 0) << bits << " bits";
}

// After the colour depth come width and shift for each channel: red in bits 0 to 2, green in 3 to
// 5, blue in 6 and 7.
PixelFormatDescription Format332() {
    return {kPfdNeedPalette, 8, 3, 0, 3, 3, 2, 6};
}

TEST(LogicalPalette, TrueColourNeedsNone) {
    LogicalPalette table = {};
    // A marker value: it survives only if the table is not filled before the flag is checked.
    table.numEntries = 7;
    PixelFormatDescription f = Format332();
    f.flags = 0;
    EXPECT_FALSE(BuildLogicalPalette(f, table));
    EXPECT_EQ(table.numEntries, 7) << "left untouched";
}

TEST(LogicalPalette, ThreeThreeTwoGetsRampsAndTheSystemColours) {
    LogicalPalette table;
    ASSERT_TRUE(BuildLogicalPalette(Format332(), table));
    EXPECT_EQ(table.version, 0x300);
    EXPECT_EQ(table.numEntries, 256);
    // Index, then red, green and blue. By the ramps entry 3 would be (109, 0, 0), but the system
    // colour (128, 0, 0) takes its place.
    const int fixed[12][4] = {{3, 128, 0, 0},       {24, 0, 128, 0},      {27, 128, 128, 0},
                              {64, 0, 0, 128},      {67, 128, 0, 128},    {88, 0, 128, 128},
                              {173, 192, 192, 192}, {181, 192, 220, 192}, {236, 166, 202, 240},
                              {247, 255, 251, 240}, {164, 160, 160, 164}, {91, 128, 128, 128}};
    for (const auto& f : fixed) {
        const PaletteEntry& e = table.entries[f[0]];
        EXPECT_EQ(e.red, f[1]) << "entry " << f[0];
        EXPECT_EQ(e.green, f[2]) << "entry " << f[0];
        EXPECT_EQ(e.blue, f[3]) << "entry " << f[0];
        EXPECT_EQ(e.flags, 0);
    }
    // Every other entry is the ramp colour of its index.
    for (int i : {0, 1, 2, 4, 100, 200, 255}) {
        // Index 100 holds red 4, green 4 and blue 1, which gives (146, 146, 85).
        EXPECT_EQ(table.entries[i].red, PaletteComponent(i, 3, 0)) << i;
        EXPECT_EQ(table.entries[i].green, PaletteComponent(i, 3, 3)) << i;
        EXPECT_EQ(table.entries[i].blue, PaletteComponent(i, 2, 6)) << i;
    }
    EXPECT_EQ(table.entries[255].red, 255);
    EXPECT_EQ(table.entries[255].blue, 255);
}

TEST(LogicalPalette, OtherEightBitLayoutsKeepTheirRamps) {
    // 2-3-3 with blue lowest: no entry is replaced.
    const PixelFormatDescription f = {kPfdNeedPalette, 8, 2, 6, 3, 3, 3, 0};
    LogicalPalette table;
    ASSERT_TRUE(BuildLogicalPalette(f, table));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(table.entries[i].red, PaletteComponent(i, 2, 6)) << i;
        ASSERT_EQ(table.entries[i].green, PaletteComponent(i, 3, 3)) << i;
        ASSERT_EQ(table.entries[i].blue, PaletteComponent(i, 3, 0)) << i;
    }
    // The replacement depends on the channel layout, not on the depth of 8 bits: here index 3 lies
    // in the blue bits alone and stays (0, 0, 109).
    EXPECT_EQ(table.entries[3].red, 0) << "entry 3 is no system colour here";
}

TEST(LogicalPalette, ChannelsOfZeroOrFourBitsAreBlack) {
    const PixelFormatDescription f = {kPfdNeedPalette, 8, 0, 0, 4, 0, 4, 4};
    LogicalPalette table;
    // Unsupported widths are no reason to refuse: the call succeeds with a black table.
    ASSERT_TRUE(BuildLogicalPalette(f, table));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(table.entries[i].red, 0);
        ASSERT_EQ(table.entries[i].green, 0);
        ASSERT_EQ(table.entries[i].blue, 0);
    }
}

TEST(LogicalPalette, FewerColourBitsFillOnlyTheirEntries) {
    const PixelFormatDescription f = {kPfdNeedPalette, 4, 1, 0, 2, 1, 1, 3};
    LogicalPalette table;
    ASSERT_TRUE(BuildLogicalPalette(f, table));
    EXPECT_EQ(table.numEntries, 256);
    // Four colour bits give 2^4 = 16 ramp entries, though numEntries stays 256. Index 15 sets each
    // channel to its maximum.
    EXPECT_EQ(table.entries[15].red, 255);
    EXPECT_EQ(table.entries[15].green, 255);
    EXPECT_EQ(table.entries[15].blue, 255);
    for (int i = 16; i < 256; ++i)
        ASSERT_EQ(table.entries[i].red + table.entries[i].green + table.entries[i].blue, 0);
}

}  // namespace
