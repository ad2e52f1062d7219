#include "support/textutil.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextUtil, AddBackslashEndsInOneSeparator)
{
    const std::pair<std::string, std::string> cases[] = {
            {"/data", "/data/"},
            {"/data/", "/data/"},
            {"/", "/"},
            {"data", "data/"},
            {"C:\\data", "C:\\data/"},  // a backslash is an ordinary character here
            {"", ""},
    };
    for (const auto& [dir, expected] : cases)
        EXPECT_EQ(AddBackslash(dir), expected) << dir;
}

TEST(TextUtil, FileDirOfCutsAfterTheLastSeparator)
{
    const std::pair<std::string, std::string> cases[] = {
            {"/data/m31.fit", "/data/"},  {"m31.fit", ""},       {"/m31.fit", "/"},
            {"/data/sub/", "/data/sub/"}, {"a/b/c.fit", "a/b/"}, {"C:m31.fit", ""},
            {"C:\\data\\m31.fit", ""},  // colon and backslash are name characters
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FileDirOf(name), expected) << name;
}

TEST(TextUtil, TheExtensionIsFromTheLastDotOfTheLastNamePart)
{
    struct Case {
        const char* name;
        const char* fileName;
        const char* extension;
    };
    const Case cases[] = {
            {"m31.fits", "m31.fits", ".fits"},
            {"/data/a.fits.gz", "a.fits.gz", ".gz"},
            {"dir.v1/plain", "plain", ""},
            {"dir/", "", ""},
            {".bmp", ".bmp", ".bmp"},  // a name that is all extension
            {"sub/.hidden", ".hidden", ".hidden"},
            {"a.", "a.", "."},
            {"C:\\dir.bmp\\m31", "C:\\dir.bmp\\m31", ".bmp\\m31"},  // backslashes are name characters
            {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.name), c.fileName) << '"' << c.name << '"';
        EXPECT_EQ(FileExtension(c.name), c.extension) << '"' << c.name << '"';
        EXPECT_EQ(std::string(WithoutExtension(c.name)) + c.extension, c.name) << '"' << c.name << '"';
    }
}

TEST(TextUtil, CaseHelpersTouchOnlyTheAsciiLetters)
{
    EXPECT_EQ(LowerShortString("FITS.Gz-12[Z]"), "fits.gz-12[z]");
    // Bytes above 127 (here Latin-1 A-umlaut and e-acute) and "@" "[" next to A and Z stay.
    EXPECT_EQ(LowerShortString("\xC4\xE9@["), "\xC4\xE9@[");
    EXPECT_TRUE(SameIgnoringCase("Palette", "pALETTE"));
    EXPECT_TRUE(SameIgnoringCase("", ""));
    EXPECT_FALSE(SameIgnoringCase("Palette", "Palettes"));
    EXPECT_FALSE(SameIgnoringCase("\xC4", "\xE4"));  // Latin-1 A-umlaut and a-umlaut are other bytes
    EXPECT_FALSE(SameIgnoringCase("@", "`"));        // one case step from A and a, not letters
}

TEST(TextUtil, UpperShortStringTouchesOnlyAToZ)
{
    EXPECT_EQ(UpperShortString("Abc-12z"), "ABC-12Z");
    // Bytes above 127 (here Latin-1 a-umlaut and e-acute) stay as they are.
    EXPECT_EQ(UpperShortString("\xE4\xE9x{`"), "\xE4\xE9X{`");
    const std::string original = "keep";
    EXPECT_EQ(UpperShortString(original), "KEEP");
    EXPECT_EQ(original, "keep");
}

TEST(TextUtil, RemoveBlanksDeletesOnlyCode32)
{
    const std::pair<std::string, std::string> cases[] = {
            {" 4 5.5  ", "45.5"}, {"", ""}, {"   ", ""}, {"a\tb c", "a\tbc"}, {"no-blanks", "no-blanks"},
    };
    for (const auto& [text, expected] : cases) {
        std::string changed = text;
        RemoveBlanks(changed);
        EXPECT_EQ(changed, expected) << '"' << text << '"';
    }
}
