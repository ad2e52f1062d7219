// Reading colour-table files, and the grey ramp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "display/colortable.h"
#include "tests/common/files.h"

namespace {
namespace fs = std::filesystem;

// Colours nothing in the reader would write, to see that a failure leaves them.
PaletteColours Untouched()
{
    PaletteColours colours;
    // The alpha of 6 makes every filled entry differ from the opaque qRgb colours the tests expect
    // a read to produce, so any entry a read writes can be told apart from one it left alone.
    colours.fill(qRgba(9, 8, 7, 6));
    return colours;
}

TEST(GreyColorTable, IsTheGreyRamp)
{
    // Both orientations are checked. Reversed flips the ramp, so entry i holds grey 255 - i; for
    // example, entry 10 is grey 245 and entry 0 is white.
    for (const bool reversed : {false, true}) {
        PaletteColours table = Untouched();
        EXPECT_TRUE(GreyColorTable(table, reversed));
        for (int i = 0; i < 256; ++i) {
            const int grey = reversed ? 255 - i : i;
            ASSERT_EQ(table[i], qRgb(grey, grey, grey)) << i;
        }
        PaletteColours viaReader = Untouched();
        // An empty name gives the same grey ramp and returns true, even though the directory
        // passed does not exist.
        EXPECT_TRUE(ReadColorTable("", viaReader, reversed, "/nonexistent/"));
        EXPECT_EQ(viaReader, table);
    }
}

// Writes colour-table files into a fresh directory that stands in for the program's.
class ColourTableFiles : public testing::Test {
protected:
    bool Read(const std::string& name, PaletteColours& table, bool reversed) const
    {
        // The fixture's folder is passed with a trailing slash as the program directory, so the
        // relative names the tests use are looked up inside it.
        return ReadColorTable(name, table, reversed, dir_.Path() + "/");
    }

    // Writes name in the program directory with content and returns the name.
    std::string Write(const std::string& name, const std::string& content) const
    {
        dir_.Write(name, content);
        // Returning the name lets a test write a file and read it in one expression, as in
        // Read(Write(...), ...).
        return name;
    }

    // Google Test makes a new fixture object for each test, so each test gets its own TempFolder.
    TempFolder dir_;
};

// 256 colour lines (k, 255 - k, k / 2) with the given line ending.
std::string ColourLines(const std::string& end = "\n", int count = 256)
{
    std::string lines;
    // Line k holds red k, green 255 - k and blue k / 2 in integer division; for example, k = 11
    // gives "11,244,5". A count below 256 makes a table that is short of lines.
    for (int k = 0; k < count; ++k)
        lines += std::to_string(k) + "," + std::to_string(255 - k) + "," + std::to_string(k / 2) + end;
    return lines;
}

// The cases below show that the first line only has to begin with these 20 characters, in any
// case, and that the second line may hold any text.
const std::string kHeader = "KESTROVAN COLORTABLE\nmade by hand\n";

void ExpectColourLines(const PaletteColours& table)
{
    // ASSERT_EQ returns from this helper at the first wrong entry, so a bad table reports one
    // entry rather than 256.
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(table[k], qRgb(k, 255 - k, k / 2)) << "entry " << k;
}

TEST_F(ColourTableFiles, ReadsAWellFormedTable)
{
    PaletteColours table = Untouched();
    ASSERT_TRUE(Read(Write("ok.pal", kHeader + ColourLines()), table, false));
    ExpectColourLines(table);
}

TEST_F(ColourTableFiles, ReversedTakesEntryIFromColour255MinusI)
{
    PaletteColours table = Untouched();
    ASSERT_TRUE(Read(Write("ok.pal", kHeader + ColourLines()), table, true));
    EXPECT_EQ(table[0], qRgb(255, 0, 127));
    EXPECT_EQ(table[255], qRgb(0, 255, 0));
    EXPECT_EQ(table[10], qRgb(245, 10, 122));
}

// Files that are tables: each gives the colours of ColourLines() except where its
// first colour line is replaced (then colour 0 is checked against red, green, blue).
struct AcceptedCase {
    const char* what;
    std::string content;
    std::uint8_t red, green, blue;  // colour 0
};

// Dropping the first line lets a case put its own colour 0 in front of the other 255 lines, so the
// file still has 256 colour lines.
const std::string kRest = ColourLines().substr(ColourLines().find('\n') + 1);  // lines 1 to 255

// "$" marks a hexadecimal number and a sign may come before it: "+1,$1F,-0" gives 1, 31, 0, and
// "+$a,$0FF,000255" gives 10, 255, 255.
const AcceptedCase kAccepted[] = {
        {"first line in lower case", "kestrovan colortable\nx\n" + ColourLines(), 0, 255, 0},
        {"anything after the 20th character", "Kestrovan ColorTable v2, 256 colours\nx\n" + ColourLines(), 0,
         255, 0},
        {"CR LF line endings", "KESTROVAN COLORTABLE\r\nx\r\n" + ColourLines("\r\n"), 0, 255, 0},
        {"last line without an ending", kHeader + ColourLines().substr(0, ColourLines().size() - 1), 0, 255,
         0},
        {"blanks before each number", kHeader + "  1, 2,   3\n" + kRest, 1, 2, 3},
        {"signs and hexadecimal", kHeader + "+1,$1F,-0\n" + kRest, 1, 31, 0},
        {"signed hexadecimal and leading zeros", kHeader + "+$a,$0FF,000255\n" + kRest, 10, 255, 255},
        {"lines after the 256th are not read", kHeader + ColourLines() + "not a colour\n\x01\x02,,,\n", 0,
         255, 0},
        {"a 10,000-character colour line", kHeader + std::string(9990, ' ') + "4,5,6\n" + kRest, 4, 5, 6},
        {"10,000 leading zeros", kHeader + std::string(10000, '0') + "7,8,9\n" + kRest, 7, 8, 9},
        {"a 10,000-character first and second line",
         "KESTROVAN COLORTABLE" + std::string(9980, 'x') + "\n" + std::string(10000, ',') + "\n"
                 + ColourLines(),
         0, 255, 0},
};

TEST_F(ColourTableFiles, AcceptsTables)
{
    for (const AcceptedCase& c : kAccepted) {
        SCOPED_TRACE(c.what);
        PaletteColours table = Untouched();
        ASSERT_TRUE(Read(Write("accepted.pal", c.content), table, false));
        EXPECT_EQ(table[0], qRgb(c.red, c.green, c.blue));
        // Entry 255 is always the last line of ColourLines, (255, 0, 127), so each accepted case
        // must also have read every line up to the 256th.
        EXPECT_EQ(table[255], qRgb(255, 0, 127));
    }
}

struct RejectedCase {
    const char* what;
    std::string content;
};

// Blanks are allowed only in front of a number, tabs are not allowed at all, and each number must
// lie in 0 to 255. A 40-digit number has to be rejected rather than wrapped into range.
const RejectedCase kRejected[] = {
        {"empty file", ""},
        {"first line with a leading blank", " KESTROVAN COLORTABLE\nx\n" + ColourLines()},
        {"first line with only 19 characters of the text", "KESTROVAN COLORTABL\nx\n" + ColourLines()},
        {"another first line", "KESTROVAN COLOURTABLE\nx\n" + ColourLines()},
        {"no second line", "KESTROVAN COLORTABLE\n"},
        {"no colour line", kHeader},
        {"255 colour lines", kHeader + ColourLines("\n", 255)},
        {"a blank between a number and its comma", kHeader + "1 ,2,3\n" + kRest},
        {"a blank after the last number", kHeader + "1,2,3 \n" + kRest},
        {"four numbers", kHeader + "1,2,3,4\n" + kRest},
        {"two numbers", kHeader + "1,2\n" + kRest},
        {"one number", kHeader + "1\n" + kRest},
        {"an empty field", kHeader + ",2,3\n" + kRest},
        {"an empty line", kHeader + "\n" + kRest},
        {"red 256", kHeader + "256,2,3\n" + kRest},
        {"red -1", kHeader + "-1,2,3\n" + kRest},
        {"blue $100", kHeader + "1,2,$100\n" + kRest},
        {"a sign alone", kHeader + "1,+,3\n" + kRest},
        {"a dollar alone", kHeader + "1,$,3\n" + kRest},
        {"a blank after the sign", kHeader + "1,- 2,3\n" + kRest},
        {"a tab before a number", kHeader + "1,\t2,3\n" + kRest},
        {"a decimal point", kHeader + "1,2.0,3\n" + kRest},
        {"hexadecimal without the dollar", kHeader + "1,0x2,3\n" + kRest},
        {"a lone CR inside a colour line", kHeader + "1,2,3\r4\n" + kRest},
        {"a number far beyond 32 bits", kHeader + "1,2," + std::string(40, '9') + "\n" + kRest},
        {"the last colour line broken", kHeader + ColourLines().substr(0, ColourLines().size() - 8) + "x\n"},
};

TEST_F(ColourTableFiles, RejectsOtherFilesAndLeavesTheDestination)
{
    for (const RejectedCase& c : kRejected) {
        SCOPED_TRACE(c.what);
        PaletteColours table = Untouched();
        EXPECT_FALSE(Read(Write("rejected.pal", c.content), table, false));
        // This holds even for "the last colour line broken", where 255 good lines come first, so
        // none of their colours may remain in the table after the failure.
        EXPECT_EQ(table, Untouched());
    }
}

TEST_F(ColourTableFiles, RejectsWhatCannotBeOpenedAsAFile)
{
    fs::create_directories(dir_.PathOf("adir"));
    // Each name fails at a different point: the file is missing, the name is a directory, or the
    // parent directory does not exist.
    for (const std::string name : {"missing.pal", "adir", "nodir/table.pal"}) {
        SCOPED_TRACE(name);
        PaletteColours table = Untouched();
        EXPECT_FALSE(Read(name, table, false));
        EXPECT_EQ(table, Untouched());
    }
}

TEST_F(ColourTableFiles, TakesRelativeNamesInTheProgramDirectoryAndRootedNamesAsTheyAre)
{
    Write("here.pal", kHeader + ColourLines());
    PaletteColours table = Untouched();
    EXPECT_TRUE(Read("here.pal", table, false));

    fs::create_directories(dir_.PathOf("sub"));
    const std::string elsewhere = dir_.Write("sub/there.pal", kHeader + ColourLines());
    table = Untouched();
    // there.pal exists only in sub, so a bare name is looked up in the program directory itself
    // and not in its subdirectories.
    EXPECT_FALSE(Read("there.pal", table, false)) << "only the program directory";
    EXPECT_TRUE(Read("sub/there.pal", table, false));
    table = Untouched();
    // elsewhere is the path that TempFolder::Write returned; given as it stands, it must reach the
    // same file and give the full table.
    EXPECT_TRUE(Read(elsewhere, table, false));
    ExpectColourLines(table);
}

// A failing read after the file has been opened is not a false result: it reaches the
// caller as an error. Reading a process's memory at address 0 fails that way.
TEST_F(ColourTableFiles, ReadErrorAfterOpeningIsRaised)
{
    PaletteColours table = Untouched();
    EXPECT_THROW(Read("/proc/self/mem", table, false), std::system_error);
    // The table must be left as it was even though the read ends with an exception.
    EXPECT_EQ(table, Untouched());
    // A table the user chose reports the same error as a table it cannot take.
    EXPECT_FALSE(ReadChosenColorTable("/proc/self/mem", table, false, std::string()));
    EXPECT_EQ(table, Untouched());
}

TEST_F(ColourTableFiles, NeverWaitsForAWriterOnAFifo)
{
    const std::string fifo = dir_.PathOf("fifo.pal");
    // With mode 0600 and no writer ever opened, a read that waited for a writer would never
    // return, so this test would hang rather than fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PaletteColours table = Untouched();
    EXPECT_FALSE(Read("fifo.pal", table, false));
}
}  // namespace
