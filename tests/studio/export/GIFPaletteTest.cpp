#include "studio/export/GIFPalette.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using studio::GIFPalette;

struct Pixels {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> changed;

    Pixels& add(int r, int g, int b, bool isChanged = true) {
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                               static_cast<std::uint8_t>(b)});
        changed.push_back(isChanged ? 1 : 0);
        return *this;
    }
};

TEST(GIFPaletteTest, FewBinsGiveTheirExactMeansInBinOrder) {
    Pixels pixels;
    pixels.add(200, 10, 10).add(202, 12, 14)  // one bin, mean (201, 11, 12)
        .add(0, 0, 9)                          // a lower bin number comes first
        .add(99, 99, 99, false);               // unchanged: not counted
    const GIFPalette palette(pixels.rgb, pixels.changed, 256);
    EXPECT_EQ(palette.colors(), (std::vector<float>{0, 0, 9, 201, 11, 12}));

    Pixels single;
    for (int i = 0; i < 50; ++i) single.add(17, 130, 250);
    EXPECT_EQ(GIFPalette(single.rgb, single.changed, 255).colors(), (std::vector<float>{17, 130, 250}));
}

TEST(GIFPaletteTest, MedianCutStopsAtMaxColors) {
    Pixels pixels;
    for (int i = 0; i < 300; ++i) pixels.add((i % 20) * 8, (i / 20) * 8, 128);
    const GIFPalette palette(pixels.rgb, pixels.changed, 255);
    EXPECT_EQ(palette.colorCount(), 255);
    // Every pixel finds an entry of its own colour within a bin's width.
    GIFPalette lookup = palette;
    for (std::size_t i = 0; i < pixels.changed.size(); ++i) {
        const int index = lookup.nearestIndex(pixels.rgb[i * 3], pixels.rgb[i * 3 + 1], pixels.rgb[i * 3 + 2]);
        EXPECT_NEAR(palette.colors()[static_cast<std::size_t>(index) * 3], pixels.rgb[i * 3], 8.0F);
    }
}

TEST(GIFPaletteTest, LookupsAreDecidedPerCellByTheFirstColour) {
    Pixels pixels;
    pixels.add(0, 0, 0).add(9, 0, 0);
    // Red 4…7 share a cell; 4 is nearer to entry 0, 7 to entry 1.
    GIFPalette firstLow(pixels.rgb, pixels.changed, 256);
    EXPECT_EQ(firstLow.nearestIndex(4, 0, 0), 0);
    EXPECT_EQ(firstLow.nearestIndex(7, 0, 0), 0) << "the cell is decided by its first lookup";
    GIFPalette firstHigh(pixels.rgb, pixels.changed, 256);
    EXPECT_EQ(firstHigh.nearestIndex(7, 3, 2), 1);
    EXPECT_EQ(firstHigh.nearestIndex(4, 0, 0), 1);

    // 10 lies halfway between 0 and 20 (in a cell of its own): the lower index wins.
    Pixels two;
    two.add(0, 0, 0).add(20, 0, 0);
    GIFPalette tie(two.rgb, two.changed, 256);
    EXPECT_EQ(tie.nearestIndex(10, 0, 0), 0);
}

TEST(GIFPaletteTest, ColorTableRoundsHalvesUpAndPadsWithBlack) {
    Pixels pixels;
    pixels.add(127, 0, 255).add(128, 0, 255);  // two bins in one box: mean 127.5
    const GIFPalette one(pixels.rgb, pixels.changed, 1);
    ASSERT_EQ(one.colors(), (std::vector<float>{127.5F, 0, 255}));
    EXPECT_EQ(one.colorTable(2), (std::vector<std::uint8_t>{128, 0, 255, 0, 0, 0}));

    const GIFPalette two(pixels.rgb, pixels.changed, 256);
    const auto table = two.colorTable(4);
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin() + 6, table.end()), std::vector<std::uint8_t>(6, 0));
}

TEST(GIFPaletteTest, NoChangedPixelGivesAnEmptyPalette) {
    Pixels pixels;
    pixels.add(10, 20, 30, false);
    GIFPalette palette(pixels.rgb, pixels.changed, 256);
    EXPECT_EQ(palette.colorCount(), 0);
    EXPECT_EQ(palette.nearestIndex(200, 100, 50), 0);
}

}  // namespace
