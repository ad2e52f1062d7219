// LoadFits on broken files: each gives its documented result and leaves a buffer whose
// size fields describe only memory it holds, with a sound rendering, whether the buffer
// was new or held a good image before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/imgbuffer.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/robustness/file_race_hook.h"
#include "tests/robustness/robust_files.h"

namespace {
using robustness::ExpectSoundBufferAndRendering;
using robustness::GoodFits;

// Header cards up to a given number of cards: the image cards, then COMMENT cards.
std::vector<std::string> CardsUpTo(std::vector<std::string> cards, std::size_t count)
{
    // Appends COMMENT cards until there are count cards. A list that already has count or more
    // comes back unchanged and is never cut. So 144 fills exactly four 2880-byte blocks of 36
    // cards, leaving no END among them.
    while (cards.size() < count)
        cards.push_back(Card("COMMENT filler"));
    return cards;
}

// END goes last, after any filler. HeaderBlocks then packs the cards into whole header blocks, so
// the data that follow start on a block boundary.
std::string WithEnd(std::vector<std::string> cards)
{
    cards.push_back(Card("END"));
    return HeaderBlocks(cards);
}

// The six bytes are the pixels of a 3 × 2 image at BITPIX 8, padded with zeros to a full block.
std::string SixBytes() { return PaddedToBlocks("\x01\x02\x03\x04\x05\x06", '\0'); }

// An 8- or 16-bit image header with the given texts for BITPIX, NAXIS1 and NAXIS2, and data.
std::string Image(const std::string& bitpix, const std::string& width, const std::string& height,
                  const std::string& data)
{
    // The data are appended exactly as given, without padding. A short or empty string therefore
    // describes a data unit that the file does not complete.
    return WithEnd(ImageCards(bitpix, width, height)) + data;
}

// Each card is followed by CR LF, so every card after the first starts two bytes further from its
// 80-byte slot. The text is then blank-padded to one block, and the data are the 30 bytes of 5 × 3
// pixels at 16 bits.
std::string CrLfHeader()
{
    std::string text;
    for (std::string card : ImageCards("16", "5", "3"))
        text += card + "\r\n";
    text += Card("END") + "\r\n";
    text.resize(kFitsBlockSize, ' ');
    return text + PaddedToBlocks(std::string(30, '\x11'), '\0');
}

// The header is still a valid 16-bit 5 × 3 image, but several cards carry NUL and 0xFF bytes. The
// load must succeed with the same sizes.
std::string ZeroAnd255InCards()
{
    std::vector<std::string> cards = ImageCards("16", "5", "3");
    // Index 3 is taken as the NAXIS1 card. Its first 31 characters (keyword and value) are kept,
    // and NUL/0xFF bytes follow in the comment. The explicit length 4 is needed because a C string
    // would end at the first NUL.
    cards[3] = Card(ValueCard("NAXIS1", "5").substr(0, 31) + "/ " + std::string("\0\xff\0\xff", 4));
    // These are whole cards made only of NUL bytes and only of 0xFF bytes, placed before END.
    cards.push_back(std::string(kCardLength, '\0'));
    cards.push_back(std::string(kCardLength, '\xff'));
    // The length 10 keeps the NUL and the 0xFF byte; without it the string would stop after
    // "COMMENT ".
    cards.push_back(Card(std::string("COMMENT \0\xff", 10)));
    // The data unit is taken from a good 5 × 3 file by skipping its single header block.
    return WithEnd(cards) + GoodFits(5, 3).substr(kFitsBlockSize);
}

// This is one broken file and the result LoadFits must give, both on a fresh buffer and after a
// good image. A size left at -1 is not checked.
struct BrokenFits {
    const char* name;
    std::function<std::string()> bytes;
    bool loadsIntoNewBuffer;
    bool loadsAfterGoodImage;
    int width = -1;  // on success, when given
    int height = -1;
    int dataOffset = -1;
};

const std::vector<BrokenFits>& Cases()
{
    // Built once and indexed by position, so test names and parameters stay in step. Worked sizes:
    // 65536 × 32768 × 2 bytes is 2^32; 2147483647 × 3 pixels passes 2^32; 46340² = 2147395600
    // bytes, just under 2^31. The one-byte-short case gives 29 of the 30 bytes of 5 × 3 16-bit
    // pixels. END after 119 cards is card 120, in the fourth block, so the data start at 4 × 2880
    // = 11520. After 144 cards, END is in the fifth block, giving 14400.
    static const std::vector<BrokenFits> cases = {
            {"EmptyFile", [] { return std::string(); }, false, false},
            {"OneByteShortOfAHeaderBlock", [] { return GoodFits(5, 3).substr(0, 2879); }, false, false},
            {"FirstCardNotSimple", [] { return "X" + GoodFits(5, 3).substr(1); }, false, false},
            // Without END the data are read as a fifth header block, which the file cuts short.
            {"NoEndIn144CardsThenData",
             [] { return HeaderBlocks(CardsUpTo(ImageCards("8", "3", "2"), 144)) + SixBytes(); }, false,
             false},
            {"NoEndIn144CardsNothingAfter",
             [] { return HeaderBlocks(CardsUpTo(ImageCards("8", "3", "2"), 144)); }, false, false},
            {"EndInTheFourthBlock",
             [] { return WithEnd(CardsUpTo(ImageCards("8", "3", "2"), 119)) + SixBytes(); }, true, true, 3, 2,
             11520},
            {"EndInTheFifthBlockThenNoData",
             [] { return WithEnd(CardsUpTo(ImageCards("8", "3", "2"), 144)); }, false, false},
            {"EndInTheFifthBlockThenData",
             [] { return WithEnd(CardsUpTo(ImageCards("8", "3", "2"), 144)) + SixBytes(); }, true, true, 3, 2,
             14400},
            {"DataUnitOneByteShort", [] { return Image("16", "5", "3", std::string(29, '\x01')); }, false,
             false},
            {"Naxis1Negative", [] { return Image("8", "-5", "3", SixBytes()); }, false, false},
            {"Naxis2Negative", [] { return Image("8", "3", "-5", SixBytes()); }, false, false},
            {"Naxis1Zero", [] { return Image("8", "0", "3", ""); }, true, true, 0, 3},
            {"Naxis2Zero", [] { return Image("8", "3", "0", ""); }, true, true, 3, 0},
            {"ByteCountBeyond32Bits", [] { return Image("16", "65536", "32768", SixBytes()); }, false, false},
            {"PixelCountBeyond32Bits", [] { return Image("8", "2147483647", "3", SixBytes()); }, false,
             false},
            {"AxesAtTheirLargest", [] { return Image("32", "2147483647", "2147483647", SixBytes()); }, false,
             false},
            {"ByteCountFitsButNotTheFile", [] { return Image("16", "2048", "2048", SixBytes()); }, false,
             false},
            {"ByteCountJustBelow2GiBButNotTheFile", [] { return Image("8", "46340", "46340", SixBytes()); },
             false, false},
            {"Bitpix0", [] { return Image("0", "3", "2", SixBytes()); }, false, false},
            {"Bitpix12", [] { return Image("12", "3", "2", SixBytes()); }, false, false},
            {"BitpixMinus32", [] { return Image("-32", "3", "2", SixBytes()); }, false, false},
            {"BitpixMinus64", [] { return Image("-64", "3", "2", SixBytes()); }, false, false},
            {"Bitpix64", [] { return Image("64", "3", "2", SixBytes()); }, false, false},
            {"BitpixEmpty", [] { return Image("", "3", "2", SixBytes()); }, false, false},
            // Without BITPIX the pixel size is unknown: refused ("BITPIX fehlt"), never taken
            // from an earlier image.
            {"NoBitpixCard",
             [] {
                 std::vector<std::string> cards = ImageCards("16", "5", "3");
                 // Index 1 is taken as the BITPIX card, so the file keeps its sizes and data but
                 // loses only the pixel size.
                 cards.erase(cards.begin() + 1);
                 return WithEnd(cards) + GoodFits(5, 3).substr(kFitsBlockSize);
             },
             false, false},
            {"Bytes0And255InCards", ZeroAnd255InCards, true, true, 5, 3},
            // Cards out of step after the first: only SIMPLE is seen, and no END.
            {"CrLfLineEnds", CrLfHeader, false, false},
    };
    return cases;
}

enum class Start { NewBuffer, AfterGoodImage };

struct Param {
    std::size_t index;
    Start start;
};

// Every case is paired with both starting states, giving two tests per case. The index refers back
// into Cases().
std::vector<Param> AllParams()
{
    std::vector<Param> params;
    for (std::size_t i = 0; i < Cases().size(); ++i)
        for (const Start start : {Start::NewBuffer, Start::AfterGoodImage})
            params.push_back({i, start});
    return params;
}

class BrokenFitsLoad : public testing::TestWithParam<Param> { };

TEST_P(BrokenFitsLoad, GivesItsResultAndLeavesASoundBuffer)
{
    const BrokenFits& c = Cases()[GetParam().index];
    // In the AfterGoodImage state, the buffer first holds a good 5 × 3 image. The ASSERT stops the
    // test if that load fails, so a later result is never judged on an empty buffer.
    const bool afterGood = GetParam().start == Start::AfterGoodImage;
    TempFolder folder;
    Timgbuffer buffer;
    if (afterGood) {
        ASSERT_TRUE(buffer.LoadFits(folder.Write("good.fits", GoodFits(5, 3))));
    }
    // These values are captured after any good load and before the broken one. A refused load must
    // leave them exactly as they were.
    const std::int32_t maxValue = buffer.MaxValue;
    const std::int32_t minValue = buffer.MinValue;
    const bool isUnsigned = buffer.IsUnsigned;
    const std::string path = folder.Write("broken.fits", c.bytes());

    const bool loaded = buffer.LoadFits(path);

    EXPECT_EQ(loaded, afterGood ? c.loadsAfterGoodImage : c.loadsIntoNewBuffer);
    // FileName takes the broken path whether or not the load succeeds.
    EXPECT_EQ(buffer.FileName, path);
    if (!loaded) {
        EXPECT_EQ(buffer.MaxValue, maxValue);
        EXPECT_EQ(buffer.MinValue, minValue);
        EXPECT_EQ(buffer.IsUnsigned, isUnsigned);
    } else {
        // The sizes and data offset are compared only for cases that give them.
        if (c.width >= 0) {
            EXPECT_EQ(buffer.Width, c.width);
        }
        if (c.height >= 0) {
            EXPECT_EQ(buffer.Height, c.height);
        }
        if (c.dataOffset >= 0) {
            EXPECT_EQ(buffer.DataOffset, c.dataOffset);
        }
    }
    // This runs on every path, success or refusal, fresh or reused buffer.
    ExpectSoundBufferAndRendering(buffer);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFitsLoad, testing::ValuesIn(AllParams()),
                         [](const testing::TestParamInfo<Param>& info) {
                             // The name joins the case name and the starting state, for example
                             // "EndInTheFourthBlock_AfterGoodImage".
                             return std::string(Cases()[info.param.index].name)
                                     + (info.param.start == Start::NewBuffer ? "_NewBuffer"
                                                                             : "_AfterGoodImage");
                         });

// Changes made to the file between the steps of a load, through the file layer's calls.
struct Race {
    const char* name;
    std::function<void(const std::string& path)> arm;
    bool loads;
};

// ASSERT_EQ may only be used in a function returning void, hence this helper. It stops the current
// test if truncate fails.
void Truncate(const std::string& path, off_t length) { ASSERT_EQ(::truncate(path.c_str(), length), 0); }

const std::vector<Race>& Races()
{
    static const std::vector<Race> races = {
            {"DeletedBetweenProbeAndOpen",
             [](const std::string& path) {
                 file_race::BeforeOpen(path, 2, [path] { ::unlink(path.c_str()); });
             },
             false},
            {"ReplacedByAFifoBetweenProbeAndOpen",
             [](const std::string& path) {
                 file_race::BeforeOpen(path, 2, [path] {
                     ::unlink(path.c_str());
                     ::mkfifo(path.c_str(), 0600);
                 });
             },
             false},
            {"TruncatedBeforeTheHeaderRead",
             [](const std::string& path) {
                 // Before the header is read from offset 0, the file is cut to 100 bytes, less
                 // than one header block.
                 file_race::BeforeReadFrom(path, 0, [path] { Truncate(path, 100); });
             },
             false},
            {"TruncatedBetweenHeaderAndDataRead",
             [](const std::string& path) {
                 // Just before the data read at the end of the single header block, the file is
                 // cut to leave 10 of the 30 data bytes.
                 file_race::BeforeReadFrom(path, kFitsBlockSize,
                                           [path] { Truncate(path, kFitsBlockSize + 10); });
             },
             false},
            // The open handle still reads the deleted file's data.
            {"DeletedBetweenHeaderAndDataRead",
             [](const std::string& path) {
                 file_race::BeforeReadFrom(path, kFitsBlockSize, [path] { ::unlink(path.c_str()); });
             },
             true},
    };
    return races;
}

class FileChangedDuringLoad : public testing::TestWithParam<std::size_t> { };

TEST_P(FileChangedDuringLoad, GivesItsResultAndLeavesASoundBuffer)
{
    const Race& race = Races()[GetParam()];
    TempFolder folder;
    Timgbuffer buffer;
    // The buffer first holds a good 4 × 2 image, so a refused load is checked against a different
    // image than the 5 × 3 file being changed.
    ASSERT_TRUE(buffer.LoadFits(folder.Write("good.fits", GoodFits(4, 2))));
    const std::string path = folder.Write("changing.fits", GoodFits(5, 3));
    const file_race::Armed armed;
    race.arm(path);

    bool loaded = false;
    // The changing file's path is passed as the FIFO. If it was replaced by a FIFO and the load
    // blocks, opening it for writing releases the load. The test then fails instead of hanging.
    ASSERT_TRUE(robustness::FinishesWithin(
            std::chrono::seconds(20), [&] { loaded = buffer.LoadFits(path); }, path))
            << "the load waited for a writer";
    // Exactly one run of the action shows the change happened during this load, not before or
    // never.
    EXPECT_EQ(file_race::ActionsRun(), 1) << "the change was not made during the load";
    EXPECT_EQ(loaded, race.loads);
    ExpectSoundBufferAndRendering(buffer);
}

INSTANTIATE_TEST_SUITE_P(Races, FileChangedDuringLoad, testing::Range<std::size_t>(0, Races().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return Races()[info.param].name;
                         });

}  // namespace
