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
    QRgb first;
    QRgb last;
};

const ShippedTable kShipped[] = {
        {"heat.pal", qRgb(11, 0, 0), qRgb(255, 255, 255)},
        {"cool.pal", qRgb(0, 255, 255), qRgb(255, 0, 255)},
        {"rainbow.pal", qRgb(128, 0, 255), qRgb(255, 0, 0)},
        {"viridis.pal", qRgb(68, 1, 84), qRgb(253, 231, 37)},  // #440154 to #FDE725
};

TEST(ShippedColorTables, EachHoldsItsColourMap)
{
    for (const ShippedTable& shipped : kShipped) {
        SCOPED_TRACE(shipped.file);
        const std::string path = (kTableDir / shipped.file).string();
        PaletteColours table {};
        ASSERT_TRUE(ReadColorTable(path, table, false, std::string()));
        EXPECT_EQ(table[0], shipped.first);
        EXPECT_EQ(table[255], shipped.last);
        PaletteColours reversed {};
        ASSERT_TRUE(ReadColorTable(path, reversed, true, std::string()));
        EXPECT_EQ(reversed[0], shipped.last);
        EXPECT_EQ(reversed[255], shipped.first);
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
        PaletteColours table {};
        table.fill(0);  // transparent: every entry a table writes is opaque
        EXPECT_TRUE(ReadColorTable(entry.path().string(), table, false, std::string())) << entry.path();
        for (const QRgb colour : table)
            ASSERT_EQ(qAlpha(colour), 255) << entry.path();
    }
    for (const ShippedTable& shipped : kShipped)
        EXPECT_TRUE(found.count(shipped.file)) << shipped.file;
}

}  // namespace
