// The colour tables shipped in display/colortables: each is read by ReadColorTable, and
// each holds the colour map it is named after, from its first entry to its last.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "display/colortable.h"

namespace {

const std::filesystem::path kTableDir = VELMORA_COLORTABLE_DIR;

struct ShippedTable {
    const char* file;
    PALETTEENTRY first;
    PALETTEENTRY last;
};

const ShippedTable kShipped[] = {
        {"heat.pal", {11, 0, 0, PC_NOCOLLAPSE}, {255, 255, 255, PC_NOCOLLAPSE}},
        {"cool.pal", {0, 255, 255, PC_NOCOLLAPSE}, {255, 0, 255, PC_NOCOLLAPSE}},
        {"rainbow.pal", {128, 0, 255, PC_NOCOLLAPSE}, {255, 0, 0, PC_NOCOLLAPSE}},
        {"viridis.pal", {68, 1, 84, PC_NOCOLLAPSE}, {253, 231, 37, PC_NOCOLLAPSE}},  // #440154 to #FDE725
};

TEST(ShippedColorTables, EachHoldsItsColourMap)
{
    for (const ShippedTable& shipped : kShipped) {
        SCOPED_TRACE(shipped.file);
        const std::string path = (kTableDir / shipped.file).string();
        LOGPALETTE table;
        ASSERT_TRUE(ReadColorTable(path, table, false));
        EXPECT_EQ(table.palPalEntry[0], shipped.first);
        EXPECT_EQ(table.palPalEntry[255], shipped.last);
        LOGPALETTE reversed;
        ASSERT_TRUE(ReadColorTable(path, reversed, true));
        EXPECT_EQ(reversed.palPalEntry[0], shipped.last);
        EXPECT_EQ(reversed.palPalEntry[255], shipped.first);
    }
}

// Every table in the folder, shipped ones added later included, is a valid table.
TEST(ShippedColorTables, EveryFileInTheFolderIsRead)
{
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(kTableDir)) {
        if (entry.path().extension() != ".pal")
            continue;
        found.insert(entry.path().filename().string());
        LOGPALETTE table;
        EXPECT_TRUE(ReadColorTable(entry.path().string(), table, false)) << entry.path();
        EXPECT_EQ(table.palNumEntries, 256) << entry.path();
    }
    for (const ShippedTable& shipped : kShipped)
        EXPECT_TRUE(found.count(shipped.file)) << shipped.file;
}

}  // namespace
