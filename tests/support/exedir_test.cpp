/*
 * Tests ProgramDirOf, which cuts a program path after its last slash, and ProgramDirectory, which
 * must name the folder of the running test program with a single trailing separator.
 */
#include "support/exedir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ExeDir, ProgramDirOfEndsInOneSeparator)
{
    const std::pair<std::string, std::string> cases[] = {
            {"/usr/bin/velmora", "/usr/bin/"},
            {"/velmora", "/"},
            {"velmora", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ProgramDirOf(path), expected) << path;
}

TEST(ExeDir, ProgramDirectoryNamesTheFolderOfThisProgram)
{
    const std::string ExeDir = ProgramDirectory();
    ASSERT_FALSE(ExeDir.empty());
    EXPECT_EQ(ExeDir.back(), '/');
    // Guards against a separator being added to a path that already ends in one.
    EXPECT_NE(ExeDir.substr(ExeDir.size() - 2), "//");
    EXPECT_TRUE(std::filesystem::exists(ExeDir + "velmora_support_tests"));
}
