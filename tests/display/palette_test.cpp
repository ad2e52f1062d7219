// The screen palette made from the colour table, for a palette-indexed screen and others.
#include <gtest/gtest.h>

#include "display/colortable.h"
#include "display_scopes.h"

namespace {
using display_test::ScreenPaletteScope;

// A table whose entries differ in every channel: entry i = (i, 255 - i, i / 3).
LOGPALETTE DistinctTable()
{
    LOGPALETTE table;
    table.palVersion = kPaletteVersion;
    table.palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        table.palPalEntry[i] = PALETTEENTRY {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                             static_cast<std::uint8_t>(i / 3), 0};
    return table;
}

TEST(MakeDisplayPalette, PalettisedScreenGetsEveryOtherColourIn128Entries)
{
    const ScreenPaletteScope screen(256);
    const LOGPALETTE table = DistinctTable();
    const std::unique_ptr<GdiPalette> palette = MakeDisplayPalette(table);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(PaletteSize, 256);
    EXPECT_EQ(palette->EntryCount(), 128);
    for (int i = 0; i < 128; ++i) {
        const PALETTEENTRY& source = table.palPalEntry[2 * i];
        ASSERT_EQ(palette->Entry(i),
                  (PALETTEENTRY {source.peRed, source.peGreen, source.peBlue, PC_NOCOLLAPSE}))
                << i;
    }
    EXPECT_EQ(palette->Entry(5), (PALETTEENTRY {10, 245, 3, PC_NOCOLLAPSE}));
}

TEST(MakeDisplayPalette, OtherScreensGetTheWholeTable)
{
    for (const std::int32_t answer : {0, 16, 255, 257, -1}) {
        SCOPED_TRACE(answer);
        const ScreenPaletteScope screen(answer);
        const LOGPALETTE table = DistinctTable();
        const std::unique_ptr<GdiPalette> palette = MakeDisplayPalette(table);
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(PaletteSize, answer);
        EXPECT_EQ(palette->EntryCount(), 256);
        for (int i = 0; i < 256; ++i) {
            PALETTEENTRY expected = table.palPalEntry[i];
            expected.peFlags = PC_NOCOLLAPSE;
            ASSERT_EQ(palette->Entry(i), expected) << i;
        }
    }
}

TEST(MakeDisplayPalette, AsksTheScreenAgainEachTime)
{
    const ScreenPaletteScope first(256);
    EXPECT_EQ(MakeDisplayPalette(DistinctTable())->EntryCount(), 128);
    OverrideScreenSizePalette(0);
    EXPECT_EQ(MakeDisplayPalette(DistinctTable())->EntryCount(), 256);
    EXPECT_EQ(PaletteSize, 0);
}

TEST(QueryPaletteSize, WithoutAGraphicalApplicationTheScreenReportsNoPalette)
{
    const ScreenPaletteScope screen(256);
    OverrideScreenSizePalette(std::nullopt);
    EXPECT_EQ(QueryPaletteSize(), 0);
    EXPECT_EQ(PaletteSize, 0);
}

TEST(InitDisplayPalette, MakesTheGreyTableAndItsPalette)
{
    for (const std::int32_t answer : {256, 0}) {
        const ScreenPaletteScope screen(answer);
        InitDisplayPalette();
        EXPECT_EQ(PaletteSize, answer);
        LOGPALETTE grey;
        GreyColorTable(grey, false);
        EXPECT_EQ(ColorTable, grey);
        ASSERT_NE(DisplayPalette, nullptr);
        const int entries = answer == 256 ? 128 : 256;
        EXPECT_EQ(DisplayPalette->EntryCount(), entries);
        const auto brightest = static_cast<std::uint8_t>(answer == 256 ? 254 : 255);
        EXPECT_EQ(DisplayPalette->Entry(entries - 1),
                  (PALETTEENTRY {brightest, brightest, brightest, PC_NOCOLLAPSE}));
    }
    DisplayPalette.reset();
}

TEST(GetPaletteEntries, CopiesOnlyTheEntriesThePaletteHas)
{
    LOGPALETTE record = DistinctTable();
    record.palNumEntries = 128;
    const std::unique_ptr<GdiPalette> palette = CreatePalette(record);
    PALETTEENTRY entries[256] = {};
    EXPECT_EQ(GetPaletteEntries(palette.get(), 0, 256, entries), 128);
    EXPECT_EQ(entries[127], record.palPalEntry[127]);
    EXPECT_EQ(entries[128], PALETTEENTRY {});
    EXPECT_EQ(GetPaletteEntries(palette.get(), 120, 4, entries), 4);
    EXPECT_EQ(entries[0], record.palPalEntry[120]);
    EXPECT_EQ(GetPaletteEntries(nullptr, 0, 256, entries), 0);
}

TEST(CreatePalette, RefusesRecordsWithoutEntriesOrWithTooMany)
{
    LOGPALETTE record = DistinctTable();
    record.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(record), nullptr);
    record.palNumEntries = 257;
    EXPECT_EQ(CreatePalette(record), nullptr);
}
}  // namespace
