// The shipped colour tables are found beside an installed program and, from a build tree,
// in the sources; a table named by the user is a file, or a shipped table by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display/shippedtables.h"
#include "tests/common/files.h"

namespace {
namespace fs = std::filesystem;

TEST(ShippedColorTables, InstalledBesideTheProgramsBinFolder)
{
    TempFolder prefix;
    fs::create_directories(prefix.PathOf("bin"));
    fs::create_directories(prefix.PathOf("share/velmora/colortables"));
    prefix.Write("share/velmora/colortables/b.pal", "x");
    prefix.Write("share/velmora/colortables/a.pal", "x");
    prefix.Write("share/velmora/colortables/notes.txt", "x");
    const std::string bin = prefix.PathOf("bin") + "/";
    const std::string folder
            = fs::weakly_canonical(prefix.PathOf("share/velmora/colortables")).string() + "/";
    EXPECT_EQ(ShippedColorTableFolder(bin), folder);
    EXPECT_EQ(ShippedColorTables(bin), (std::vector<std::string> {folder + "a.pal", folder + "b.pal"}));
    EXPECT_EQ(FindColorTable("a", bin), folder + "a.pal");
    EXPECT_EQ(FindColorTable("b.pal", bin), folder + "b.pal");
    EXPECT_EQ(FindColorTable("c", bin), std::nullopt);
}

TEST(ShippedColorTables, FromTheBuildTreeTheSourcesOnes)
{
    TempFolder elsewhere;  // no share folder beside it
    const std::vector<std::string> tables = ShippedColorTables(elsewhere.Path() + "/");
    ASSERT_GE(tables.size(), 4u);
    EXPECT_EQ(fs::path(tables.front()).parent_path(), fs::path(VELMORA_COLORTABLE_DIR));
    EXPECT_TRUE(FindColorTable("viridis", elsewhere.Path() + "/").has_value());
}

TEST(ShippedColorTables, AnExistingFileIsTakenAsItIs)
{
    TempFolder folder;
    const std::string file = folder.Write("mine.pal", "x");
    EXPECT_EQ(FindColorTable(file, "/nowhere/"), file);
    EXPECT_EQ(FindColorTable(folder.PathOf("missing.pal"), "/nowhere/"), std::nullopt);
    EXPECT_EQ(FindColorTable("", "/nowhere/"), std::nullopt);
}

}  // namespace
