/*
 * Tests TConfigOptions, which keeps StartupDir in the [File] section of velmora.ini at the path
 * SettingsFilePath derives from XDG_CONFIG_HOME, falling back to HOME/.config. The fixture points
 * XDG_CONFIG_HOME at a temporary folder, so no test touches real settings. ReadSettings creates
 * the IniFile object on first use and keeps it across reads; a later read changes StartupDir only
 * when the key is present. WriteSettings creates a missing folder and throws std::runtime_error
 * when it cannot write.
 */
#include "ui/configoptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/common/files.h"
#include "tests/common/scoped_state.h"

namespace {

namespace fs = std::filesystem;

class ConfigOptions : public ::testing::Test {
protected:
    std::string SettingsFile() const { return dir_.PathOf("velmora.ini"); }

    TempFolder dir_;
    // This is declared after dir_ so the folder exists before the variable is set and is destroyed
    // after the variable is restored.
    ScopedEnvironmentVariable config_ {"XDG_CONFIG_HOME", dir_.Path()};
};

TEST_F(ConfigOptions, StartsEmptyWithoutIniObject)
{
    TConfigOptions options;
    EXPECT_EQ(options.StartupDir, "");
    EXPECT_EQ(options.IniFile, nullptr);
    options.StartupDir = "/somewhere";
    // SetDefaults empties StartupDir even when it was set before.
    options.SetDefaults();
    EXPECT_EQ(options.StartupDir, "");
}

TEST_F(ConfigOptions, NoSettingsFileLeavesStartupDirEmpty)
{
    TConfigOptions options;
    EXPECT_TRUE(options.ReadSettings());
    EXPECT_EQ(options.StartupDir, "");
    ASSERT_NE(options.IniFile, nullptr);
    EXPECT_EQ(options.IniFile->FileName(), SettingsFile());
    EXPECT_FALSE(fs::exists(SettingsFile()));  // reading never creates the file
}

TEST_F(ConfigOptions, ReadsStartupDirFromSectionFile)
{
    // Only the [File] section is consulted; the same key under [Window] is ignored.
    WriteFile(SettingsFile(), "[Window]\nStartupDir=/not/this\n[File]\nStartupDir=/data/fits\n");
    TConfigOptions options;
    EXPECT_TRUE(options.ReadSettings());
    EXPECT_EQ(options.StartupDir, "/data/fits");
}

TEST_F(ConfigOptions, ASettingsFileBesideTheProgramIsNotRead)
{
    const std::string besideProgram = fs::read_symlink("/proc/self/exe").parent_path() / "velmora.ini";
    const std::string inWorkingFolder = fs::current_path() / "velmora.ini";
    // These guards keep the test from overwriting or later removing a real file that happens to
    // sit in either place.
    ASSERT_FALSE(fs::exists(besideProgram));
    ASSERT_FALSE(fs::exists(inWorkingFolder));
    const ScopedFile programFolderFile(besideProgram, "[File]\nStartupDir=/beside/program\n");
    const ScopedFile workingFolderFile(inWorkingFolder, "[File]\nStartupDir=/working/folder\n");
    TConfigOptions options;
    EXPECT_TRUE(options.ReadSettings());
    EXPECT_EQ(options.StartupDir, "");
}

TEST_F(ConfigOptions, ASecondReadKeepsTheValueWhenTheKeyIsGone)
{
    WriteFile(SettingsFile(), "[File]\nStartupDir=/data/fits\n");
    TConfigOptions options;
    ASSERT_TRUE(options.ReadSettings());
    // The pointer is kept to show that a second read reuses the same IniFile object.
    const TIniFile* first = options.IniFile.get();
    WriteFile(SettingsFile(), "[File]\nOther=1\n");
    EXPECT_TRUE(options.ReadSettings());
    EXPECT_EQ(options.IniFile.get(), first);
    EXPECT_EQ(options.StartupDir, "/data/fits");
    WriteFile(SettingsFile(), "[File]\nStartupDir=/data/new\n");
    EXPECT_TRUE(options.ReadSettings());
    EXPECT_EQ(options.StartupDir, "/data/new");
}

TEST_F(ConfigOptions, WriteSettingsRoundTrip)
{
    {
        TConfigOptions options;
        options.StartupDir = "/data/Fits Images";
        EXPECT_TRUE(options.WriteSettings());
        ASSERT_NE(options.IniFile, nullptr);
    }
    // The file is checked after the object is gone. The value is written unquoted, with its space.
    EXPECT_EQ(ReadWholeFile(SettingsFile()), "[File]\nStartupDir=/data/Fits Images\n");
    TConfigOptions again;
    ASSERT_TRUE(again.ReadSettings());
    EXPECT_EQ(again.StartupDir, "/data/Fits Images");
}

TEST_F(ConfigOptions, WriteSettingsMakesAMissingConfigurationFolder)
{
    const std::string folder = dir_.PathOf("fresh/config");
    // This inner override replaces the fixture's setting for this test only, and names a folder
    // that does not exist yet.
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", folder);
    TConfigOptions options;
    options.StartupDir = "/data";
    EXPECT_TRUE(options.WriteSettings());
    EXPECT_EQ(ReadWholeFile(folder + "/velmora.ini"), "[File]\nStartupDir=/data\n");
}

TEST_F(ConfigOptions, AFailedWriteRaisesItsMessage)
{
    // A plain file stands where the configuration folder should be, so the folder cannot be
    // created.
    const std::string notAFolder = dir_.Write("plain", "a file where the folder should be");
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", notAFolder);
    TConfigOptions options;
    options.StartupDir = "/data";
    try {
        options.WriteSettings();
        // This is reached only if WriteSettings returned instead of throwing.
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), ("Unable to write to " + notAFolder + "/velmora.ini").c_str());
    }
}

TEST(SettingsFilePath, FollowsXdgConfigHomeElseHomeConfig)
{
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An empty XDG_CONFIG_HOME is treated like an unset one.
    const Case cases[] = {
            {std::string("/tmp/xdg"), "/tmp/xdg/velmora.ini"},
            {std::string(""), "/home/tester/.config/velmora.ini"},
            {std::nullopt, "/home/tester/.config/velmora.ini"},
    };
    ScopedEnvironmentVariable home("HOME", std::string("/home/tester"));
    for (const Case& c : cases) {
        // std::nullopt unsets the variable, and each iteration restores it before the next case.
        ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(SettingsFilePath(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
    }
}

TEST(SettingsFilePath, ReadSettingsUsesHomeConfigWhenXdgIsEmpty)
{
    TempFolder home;
    fs::create_directories(home.Path() + "/.config");
    WriteFile(home.Path() + "/.config/velmora.ini", "[File]\nStartupDir=/from/home\n");
    ScopedEnvironmentVariable homeVariable("HOME", home.Path());
    // An empty XDG_CONFIG_HOME must make reading fall back to HOME/.config too, not just the path
    // function.
    ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", std::string(""));
    TConfigOptions options;
    EXPECT_TRUE(options.ReadSettings());
    EXPECT_EQ(options.StartupDir, "/from/home");
}

}  // namespace
