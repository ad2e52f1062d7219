// The other readers of outside files, and every reader on special files: a directory,
// a FIFO without a writer (which must not make a reader wait) and /dev/zero.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "display/colortable.h"
#include "platform/inifile.h"
#include "tests/common/bmpfiles.h"
#include "tests/common/files.h"
#include "tests/robustness/robust_files.h"

namespace {
using robustness::ExpectSoundBufferAndRendering;
using robustness::GoodFits;

// Every entry gets one recognisable value, so any write by a failed read shows up when the table
// is compared afterwards.
PaletteColours Sentinel()
{
    PaletteColours colours;
    colours.fill(0xA5A5A5A5u);
    return colours;
}

// Each reader on a special file: false (or the default value), nothing changed.
struct Reader {
    const char* name;
    std::function<void(const std::string& path)> readAndCheck;
};

// Each entry reads the given path and checks that nothing was taken from it. LoadBmp also leaves
// FileName empty on a fresh buffer, while the INI reader must return the given default "none".
const std::vector<Reader>& Readers()
{
    static const std::vector<Reader> readers = {
            {"LoadFits",
             [](const std::string& path) {
                 Timgbuffer buffer;
                 EXPECT_FALSE(buffer.LoadFits(path));
                 ExpectSoundBufferAndRendering(buffer);
             }},
            {"LoadBmp",
             [](const std::string& path) {
                 Timgbuffer buffer;
                 EXPECT_FALSE(buffer.LoadBmp(path));
                 EXPECT_EQ(buffer.FileName, "");
                 ExpectSoundBufferAndRendering(buffer);
             }},
            {"ReadColorTable",
             [](const std::string& path) {
                 const PaletteColours sentinel = Sentinel();
                 PaletteColours table = sentinel;
                 EXPECT_FALSE(ReadColorTable(path, table, false, std::string()));
                 EXPECT_EQ(table, sentinel);
             }},
            {"IniReadString",
             [](const std::string& path) {
                 EXPECT_EQ(TIniFile(path).ReadString("File", "StartupDir", "none"), "none");
             }},
    };
    return readers;
}

enum class Special { Directory, Fifo, DevZero };

struct SpecialParam {
    std::size_t reader;
    Special kind;
};

// Every reader is paired with all three special files, giving three tests per reader.
std::vector<SpecialParam> SpecialParams()
{
    std::vector<SpecialParam> params;
    for (std::size_t r = 0; r < Readers().size(); ++r)
        for (const Special kind : {Special::Directory, Special::Fifo, Special::DevZero})
            params.push_back({r, kind});
    return params;
}

std::string KindName(Special kind)
{
    switch (kind) {
        case Special::Directory:
            return "Directory";
        case Special::Fifo:
            return "Fifo";
        // Special::DevZero, the only remaining kind, falls to the default.
        default:
            return "DevZero";
    }
}

class SpecialFile : public testing::TestWithParam<SpecialParam> { };

TEST_P(SpecialFile, IsRefusedWithoutWaiting)
{
    TempFolder folder;
    // The FIFO is made in every test, even when the path read is the directory or /dev/zero.
    // FinishesWithin always needs a path it can open for writing to release a reader that blocked.
    const std::string fifo = folder.Path() + "/special.fit";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero is the default path, replaced below for the other two kinds.
    std::string path = "/dev/zero";
    if (GetParam().kind == Special::Directory)
        path = folder.Path();
    else if (GetParam().kind == Special::Fifo)
        path = fifo;
    const Reader& reader = Readers()[GetParam().reader];
    // EXPECT_TRUE rather than ASSERT lets the failure message name the reader that waited.
    EXPECT_TRUE(robustness::FinishesWithin(
            std::chrono::seconds(20), [&] { reader.readAndCheck(path); }, fifo))
            << reader.name << " waited for a writer";
}

INSTANTIATE_TEST_SUITE_P(Readers, SpecialFile, testing::ValuesIn(SpecialParams()),
                         [](const testing::TestParamInfo<SpecialParam>& info) {
                             return std::string(Readers()[info.param.reader].name) + "_"
                                     + KindName(info.param.kind);
                         });

struct BrokenBmp {
    const char* name;
    std::function<std::string()> bytes;
    bool loads;
};

// An info header of a size no BMP version has: read here as the 40-byte form (width and
// height of 32 bits, no bits per pixel: no length needed), by Qt as the old 16-bit form
// of a 4000 x 4000 24-bit picture.
std::string UnknownInfoHeaderSize()
{
    // This is a complete 2 × 2 24-bit file. Its info header, which starts after the 14-byte file
    // header, is rewritten below.
    std::string bytes = Bmp24(2, 2, 16);
    const unsigned char fields[]
            = {0xE8, 0x03, 0,    0,                  // header size 1000
               0xA0, 0x0F, 0xA0, 0x0F,               // 16-bit width and height 4000
               1,    0,    24,   0,                  // planes 1, 24 bits per pixel
               0,    0,    0,    0,    0, 0, 0, 0};  // 32-bit form: bits per pixel 0, no compression
    // The replacement has the same length as the bytes it covers, so the file size and pixel
    // offset are unchanged.
    bytes.replace(14, sizeof fields, reinterpret_cast<const char*>(fields), sizeof fields);
    return bytes;
}

const std::vector<BrokenBmp>& BmpCases()
{
    static const std::vector<BrokenBmp> cases = {
            {"Complete", [] { return Bmp24(2, 2, 16); }, true},
            {"HeaderClaimsMoreRowsThanTheFile", [] { return Bmp24(4, 1000, 48); }, false},
            {"TopDownHeaderClaimsMoreRowsThanTheFile", [] { return Bmp24(4, -1000, 48); }, false},
            {"HeaderSizesBeyondThe64BitRange",
             [] {
                 return Bmp24(std::numeric_limits<std::int32_t>::max(),
                              std::numeric_limits<std::int32_t>::max(), 16);
             },
             false},
            {"HeaderSizesAtTheNegativeEnd",
             [] {
                 return Bmp24(std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::min(), 16);
             },
             false},
            {"CutInsideTheHeader", [] { return Bmp24(2, 2, 16).substr(0, 30); }, false},
            {"InfoHeaderSizeTheDecoderReadsOtherwise", UnknownInfoHeaderSize, false},
    };
    return cases;
}

class BrokenBmpLoad : public testing::TestWithParam<std::size_t> { };

TEST_P(BrokenBmpLoad, GivesItsResultAndLeavesASoundBuffer)
{
    const BrokenBmp& c = BmpCases()[GetParam()];
    TempFolder folder;
    Timgbuffer buffer;
    // A good 5 × 3 FITS image is loaded first. A refused BMP must leave its file name and sizes in
    // place.
    const std::string good = folder.Write("good.fits", GoodFits(5, 3));
    ASSERT_TRUE(buffer.LoadFits(good));
    const std::string path = folder.Write("broken.bmp", c.bytes());

    EXPECT_EQ(buffer.LoadBmp(path), c.loads);
    if (!c.loads) {
        EXPECT_EQ(buffer.FileName, good);
        EXPECT_EQ(buffer.Width, 5);
        EXPECT_EQ(buffer.Height, 3);
    }
    ExpectSoundBufferAndRendering(buffer);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenBmpLoad, testing::Range<std::size_t>(0, BmpCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return BmpCases()[info.param].name;
                         });

// Colour tables with lines of 10,000 characters: judged on the characters that count.
std::string Table(const std::string& first, const std::string& second, const std::string& colourLine)
{
    // This writes the title line, a second line, and the line for entry 0. Lines "k,k,k" follow
    // for entries 1 to 255, so on success entry 255 has red 255.
    std::string text = first + "\n" + second + "\n" + colourLine + "\n";
    for (int k = 1; k < 256; ++k)
        text += std::to_string(k) + "," + std::to_string(k) + "," + std::to_string(k) + "\n";
    return text;
}

const std::string kLong(10000, 'x');
const std::string kBlanks(10000, ' ');

struct LongLineTable {
    const char* name;
    std::string text;
    bool reads;
};

const std::vector<LongLineTable>& TableCases()
{
    static const std::vector<LongLineTable> cases = {
            {"LongFirstLine", Table("KESTROVAN COLORTABLE" + kLong, "", "0,0,0"), true},
            {"LongSecondLine", Table("KESTROVAN COLORTABLE", kLong, "0,0,0"), true},
            {"ColourLineOfLeadingBlanks", Table("KESTROVAN COLORTABLE", "", kBlanks + "0,0,0"), true},
            {"ColourLineOfDigits", Table("KESTROVAN COLORTABLE", "", std::string(10000, '1')), false},
            {"ColourLineWithLongTail", Table("KESTROVAN COLORTABLE", "", "0,0,0" + kLong), false},
            {"ColourLineOfCommas", Table("KESTROVAN COLORTABLE", "", std::string(10000, ',')), false},
            {"LongFirstLineWithoutTheTitle", Table(kLong, "", "0,0,0"), false},
    };
    return cases;
}

class LongLineColourTable : public testing::TestWithParam<std::size_t> { };

TEST_P(LongLineColourTable, IsJudgedOnTheCharactersThatCount)
{
    const LongLineTable& c = TableCases()[GetParam()];
    TempFolder folder;
    const std::string path = folder.Write("table.txt", c.text);
    const PaletteColours sentinel = Sentinel();
    PaletteColours table = sentinel;
    // A table that reads must reach its last entry. One that does not read must leave every
    // sentinel entry in place.
    EXPECT_EQ(ReadColorTable(path, table, false, std::string()), c.reads);
    if (c.reads)
        EXPECT_EQ(qRed(table[255]), 255);
    else
        EXPECT_EQ(table, sentinel);
}

INSTANTIATE_TEST_SUITE_P(Tables, LongLineColourTable, testing::Range<std::size_t>(0, TableCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return TableCases()[info.param].name;
                         });

// A settings file whose last line ends in a lone CR: a key added after it is a line of
// its own, and what was there stays.
TEST(SettingsFileEndingInALoneCr, KeepsTheWrittenKeyOnALineOfItsOwn)
{
    TempFolder folder;
    // The file's last line ends in CR alone, with no LF, before WriteString adds a new section.
    const TIniFile ini(folder.Write("velmora.ini", "[Other]\r\nkey=1\r"));
    ASSERT_TRUE(ini.WriteString("File", "StartupDir", "/data/fits"));
    // Reading back both keys shows the new key was not merged into the old line and the old key
    // survived the write.
    EXPECT_EQ(ini.ReadString("File", "StartupDir", "none"), "/data/fits");
    EXPECT_EQ(ini.ReadString("Other", "key", "none"), "1");
}

}  // namespace
