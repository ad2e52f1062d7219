/*
 * Tests the settings reader and writer through real files in a temporary folder. Each read case
 * writes its content, opens it with TIniFile and reads [File] StartupDir. Each write case writes a
 * new value and compares the whole file byte for byte. Missing files, folders and FIFOs check that
 * a read falls back to the default and that a write reports failure, with an alarm ending the
 * program if an open blocks.
 */
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/common/case_names.h"
#include "tests/common/files.h"
#include "tests/common/scoped_state.h"

namespace {

// A value no case content holds, so a returned default is told apart from a value read from the
// file, including the empty one that the "empty value" case expects.
const std::string kDefault = "<default>";

// One read case: the file content and what ReadString must return for it.
struct ReadCase {
    std::string what;
    std::string content;
    std::string expected;  // the value read for [File] StartupDir
};

// Found by argument-dependent lookup, so GoogleTest prints only the case's description when a case
// fails instead of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

// Duplicates resolve to the first one, and only the first [File] section is searched, so a key in
// a later duplicate section gives the default. Names match without regard to case, and one
// matching pair of quotes is stripped while unmatched ones stay. The byte-order mark is skipped.
// Values are capped: a value of 1500 characters arrives as its first 1023, and one of exactly 1023
// arrives whole.
const ReadCase kReadCases[] = {
        {"CRLF", "[File]\r\nStartupDir=D:\\fits\r\n", "D:\\fits"},
        {"LF", "[File]\nStartupDir=/data/fits\n", "/data/fits"},
        {"missing final newline", "[File]\nStartupDir=/last", "/last"},
        {"missing final newline after CRLF", "[File]\r\nStartupDir=/last", "/last"},
        {"blanks around the value", "[File]\nStartupDir =  /data/fits \t\n", "/data/fits"},
        {"tabs around the equals sign", "[File]\nStartupDir\t=\t/tab\n", "/tab"},
        {"indented names", "  [ File ]  \n   StartupDir=/indented\n", "/indented"},
        {"comment after the section name", "[File] ; where the dialog opens\nStartupDir=/c\n", "/c"},
        {"comment lines",
         "; settings\n[File]\n;StartupDir=/wrong\n  ; StartupDir=/wrong\nStartupDir=/right\n", "/right"},
        {"first duplicate key wins", "[File]\nStartupDir=/first\nStartupDir=/second\n", "/first"},
        {"first duplicate section wins", "[File]\nStartupDir=/first\n[File]\nStartupDir=/second\n", "/first"},
        {"only the first duplicate section is searched", "[File]\nOther=1\n[File]\nStartupDir=/second\n",
         kDefault},
        {"case of section and key", "[fILE]\nSTARTUPDIR=/case\n", "/case"},
        {"double quotes", "[File]\nStartupDir=\" /with blanks \"\n", " /with blanks "},
        {"single quotes", "[File]\nStartupDir='/single'\n", "/single"},
        {"one pair of quotes only", "[File]\nStartupDir=\"\"/x\"\"\n", "\"/x\""},
        {"unmatched quotes stay", "[File]\nStartupDir=\"/x'\n", "\"/x'"},
        {"a lone quote stays", "[File]\nStartupDir=\"\n", "\""},
        {"empty value", "[File]\nStartupDir=\n", ""},
        {"equals sign in the value", "[File]\nStartupDir=a=b\n", "a=b"},
        {"key in another section", "[Other]\nStartupDir=/x\n[File]\nDir=/y\n", kDefault},
        {"key before any section", "StartupDir=/x\n[File]\n", kDefault},
        {"missing section", "[Other]\nKey=1\n", kDefault},
        {"empty file", "", kDefault},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[File]\nStartupDir=/bom\n", "/bom"},
        {"value of 1500 characters", "[File]\nStartupDir=" + std::string(1500, 'v') + "\n",
         std::string(1023, 'v')},
        {"value of 1023 characters", "[File]\nStartupDir=" + std::string(1023, 'w') + "\n",
         std::string(1023, 'w')},
};

class IniRead : public ::testing::TestWithParam<ReadCase> { };

// Each case gets its own TempFolder, so no case sees another's file.
TEST_P(IniRead, StartupDirOfARealWorldFile)
{
    TempFolder dir;
    const std::string path = dir.PathOf("velmora.ini");
    WriteFile(path, GetParam().content);
    EXPECT_EQ(TIniFile(path).ReadString("File", "StartupDir", kDefault), GetParam().expected);
}

// The name generator turns each case's what text into the test's name through CaseName.
INSTANTIATE_TEST_SUITE_P(Files, IniRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST(IniRead, AMissingFileGivesTheDefault)
{
    TempFolder dir;
    EXPECT_EQ(TIniFile(dir.PathOf("none.ini")).ReadString("File", "StartupDir", "/kept"), "/kept");
    // A folder at the path is read like a missing file.
    EXPECT_EQ(TIniFile(dir.Path()).ReadString("File", "StartupDir", "/kept"), "/kept");  // a folder
    // ASSERT rather than EXPECT, since without the FIFO the next read would test nothing; opening
    // a FIFO that has no writer can block.
    ASSERT_EQ(::mkfifo(dir.PathOf("fifo.ini").c_str(), 0600), 0);
    const ScopedAlarm deadline(10);  // a blocking open ends the program instead of hanging the run
    EXPECT_EQ(TIniFile(dir.PathOf("fifo.ini")).ReadString("File", "StartupDir", "/kept"), "/kept");
}

// One write case: the file before writing "/new dir" to [File] StartupDir, and its exact content
// after.
struct WriteCase {
    std::string what;
    std::string before;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

// A replaced key keeps its line ending and is spelled as written, even when the old line's case
// differed. An added key goes after the section's last non-blank line. A new section goes at the
// end, using the file's CRLF endings if it has them and "\n" otherwise. A missing final newline is
// added before appending.
const WriteCase kWriteCases[] = {
        {"replaces the key, keeps every other line and its CRLF",
         "; viewer "
         "settings\r\n[Window]\r\nStartupDir=/not/this\r\n\r\n[File]\r\nOther=1\r\nStartupDir=/"
         "old\r\nLast=2\r\n",
         "; viewer settings\r\n[Window]\r\nStartupDir=/not/this\r\n\r\n[File]\r\nOther=1\r\nStartupDir=/new "
         "dir\r\nLast=2\r\n"},
        {"replaces only the first duplicate, whatever its case",
         "[file]\nstartupdir=/old\nStartupDir=/older\n", "[file]\nStartupDir=/new dir\nStartupDir=/older\n"},
        {"adds the key at the end of its section, before the blank lines", "[File]\nOther=1\n\n[Next]\nA=1\n",
         "[File]\nOther=1\nStartupDir=/new dir\n\n[Next]\nA=1\n"},
        {"adds the key to a last section without final newline", "[File]\nOther=1",
         "[File]\nOther=1\nStartupDir=/new dir\n"},
        {"adds the section at the end", "[Other]\r\nA=1\r\n",
         "[Other]\r\nA=1\r\n[File]\r\nStartupDir=/new dir\r\n"},
        {"adds the section after a last line without newline", "[Other]\nA=1",
         "[Other]\nA=1\n[File]\nStartupDir=/new dir\n"},
        {"keeps the byte-order mark", "\xEF\xBB\xBF[File]\nStartupDir=/old\n",
         "\xEF\xBB\xBF[File]\nStartupDir=/new dir\n"},
        {"fills an empty file", "", "[File]\nStartupDir=/new dir\n"},
};

class IniWrite : public ::testing::TestWithParam<WriteCase> { };

TEST_P(IniWrite, ChangesOnlyTheKey)
{
    TempFolder dir;
    const std::string path = dir.PathOf("velmora.ini");
    WriteFile(path, GetParam().before);
    const TIniFile ini(path);
    // The value has a blank, and the expected files show it written without quotes.
    EXPECT_TRUE(ini.WriteString("File", "StartupDir", "/new dir"));
    EXPECT_EQ(ReadWholeFile(path), GetParam().after);
    // Reading through the same TIniFile that wrote shows reader and writer agree on the file just
    // produced.
    EXPECT_EQ(ini.ReadString("File", "StartupDir", kDefault), "/new dir");
}

INSTANTIATE_TEST_SUITE_P(Files, IniWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// A missing file is created holding only the new section, with "\n" line endings.
TEST(IniWrite, CreatesAMissingFile)
{
    TempFolder dir;
    const std::string path = dir.PathOf("velmora.ini");
    EXPECT_TRUE(TIniFile(path).WriteString("File", "StartupDir", "/data"));
    EXPECT_EQ(ReadWholeFile(path), "[File]\nStartupDir=/data\n");
}

TEST(IniWrite, ReportsAFailedWrite)
{
    TempFolder dir;
    // A regular file named plain, so a path inside it cannot be created.
    WriteFile(dir.PathOf("plain"), "not a folder");
    const std::string unwritable[] = {
            dir.PathOf("missing/velmora.ini"),  // no such folder
            dir.PathOf("plain/velmora.ini"),    // a file where the folder should be
            dir.Path(),                         // a folder where the file should be
            dir.PathOf("fifo.ini"),             // a FIFO without reader must not block
    };
    // The FIFO is made after the path list is built, since PathOf only forms the name; it exists
    // before any write runs.
    ASSERT_EQ(::mkfifo(dir.PathOf("fifo.ini").c_str(), 0600), 0);
    for (const std::string& path : unwritable) {
        // One alarm per path, so each write gets its own 10 seconds before a blocking open ends
        // the program.
        const ScopedAlarm deadline(10);
        EXPECT_FALSE(TIniFile(path).WriteString("File", "StartupDir", "/data")) << path;
    }
}

}  // namespace
