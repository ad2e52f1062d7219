// The display palette made from the colour table, for a palette-indexed screen and others.
#include <gtest/gtest.h>

#include "display/colortable.h"
#include "tests/display/display_scopes.h"

namespace {
using display_test::ScreenPaletteScope;

// A table whose entries differ in every channel: entry i = (i, 255 - i, i / 3).
PaletteColours DistinctTable()
{
    PaletteColours table;
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, 255 - i, i / 3);
    return table;
}

// A screen that answers 256 gets entries 0, 2, … 254 of the table in 128 slots. Slots 128 to 255
// stay black.
TEST(MakeDisplayPalette, PalettisedScreenGetsEveryOtherColourIn128Entries)
{
    const PaletteColours table = DistinctTable();
    const Palette palette = MakeDisplayPalette(table, 256);
    EXPECT_EQ(palette.entryCount, 128);
    EXPECT_EQ(palette.TopIndex(), 127);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(palette.colours[i], table[2 * i]) << i;
    EXPECT_EQ(palette.colours[5], qRgb(10, 245, 3));
    for (int i = 128; i < 256; ++i)
        ASSERT_EQ(palette.colours[i], qRgb(0, 0, 0)) << "no index refers to entry " << i;
}

TEST(MakeDisplayPalette, OtherScreensGetTheWholeTable)
{
    // Every answer other than 256, including 0, 257 and -1, gets the table unchanged in all 256
    // slots.
    for (const std::int32_t answer : {0, 16, 255, 257, -1}) {
        SCOPED_TRACE(answer);
        const PaletteColours table = DistinctTable();
        const Palette palette = MakeDisplayPalette(table, answer);
        EXPECT_EQ(palette.entryCount, 256);
        EXPECT_EQ(palette.TopIndex(), 255);
        EXPECT_EQ(palette.colours, table);
    }
}

TEST(QueryPaletteSize, AsksTheScreenEachTime)
{
    {
        // While the scope lives the screen answers 256. Once it ends the query answers 0, so the
        // size is asked anew and not remembered.
        const ScreenPaletteScope screen(256);
        EXPECT_EQ(QueryPaletteSize(), 256);
    }
    EXPECT_EQ(QueryPaletteSize(), 0) << "without a graphical application the screen reports no palette";
}

TEST(GreyDisplayPalette, BrightestGreyFollowsTheScreen)
{
    for (const std::int32_t answer : {256, 0}) {
        PaletteColours grey {};
        GreyColorTable(grey, false);
        const Palette palette = MakeDisplayPalette(grey, answer);
        const int entries = answer == 256 ? 128 : 256;
        EXPECT_EQ(palette.entryCount, entries);
        // With 128 slots the last one holds grey table entry 254 (2 × 127), so the brightest grey
        // is 254 rather than 255.
        const int brightest = answer == 256 ? 254 : 255;
        EXPECT_EQ(palette.colours[entries - 1], qRgb(brightest, brightest, brightest));
    }
}
}  // namespace
