// LoadFits on files written card by card: header rules, zero offsets, dates, and what the
// buffer holds after each kind of failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/imgbuffer.h"
#include "support/astro1.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"

namespace {

// The cards of an image header, SIMPLE in column 30 and the other numbers free-format
// (left-aligned after "= "), then the extra cards and END.
std::vector<std::string> FreeFormatCards(const std::string& bitpix, int width, int height,
                                         const std::vector<std::string>& extra = {})
{
    // Each number follows right after "= ", so NAXIS1 = 3 puts the 3 in column 11; without extras
    // the list has six cards.
    std::vector<std::string> cards
            = {"SIMPLE  =                    T", "BITPIX  = " + bitpix, "NAXIS   = 2",
               "NAXIS1  = " + std::to_string(width), "NAXIS2  = " + std::to_string(height)};
    cards.insert(cards.end(), extra.begin(), extra.end());
    cards.push_back("END");
    return cards;
}

// Everything a failed load must leave alone besides what the header cards set.
struct Snapshot {
    // Pixel bytes are copied only while there is memory, Width * Height * PixelSize of them
    // counted in size_t; the pointer is kept to show whether a later load replaced the memory.
    explicit Snapshot(const Timgbuffer& buffer)
        : data(buffer.Data.get()),
          pixels(reinterpret_cast<const char*>(buffer.Data.get()),
                 buffer.Data ? static_cast<std::size_t>(buffer.Width) * buffer.Height * buffer.PixelSize()
                             : 0),
          header(buffer.Header), width(buffer.Width), height(buffer.Height),
          bytesPerPixel(buffer.BytesPerPixel), maxValue(buffer.MaxValue), minValue(buffer.MinValue),
          isUnsigned(buffer.IsUnsigned), obsJD(buffer.ObsJD), obsText(buffer.ObsText),
          cardIndex(buffer.CardIndex), dataOffset(buffer.DataOffset)
    { }
    const std::uint8_t* data;
    std::string pixels;
    // A copy of the whole card area, so failed loads can be checked for writes into it.
    HeaderCardArea header;
    std::int32_t width, height, bytesPerPixel, maxValue, minValue;
    bool isUnsigned;
    double obsJD;
    std::string obsText;
    std::int32_t cardIndex, dataOffset;
};

// The earlier image is still fully described by the buffer: memory, sizes and range.
void ExpectImageKept(const Timgbuffer& buffer, const Snapshot& before)
{
    // The same address means the load neither freed nor reallocated the pixel memory.
    EXPECT_EQ(buffer.Data.get(), before.data);
    EXPECT_EQ(buffer.Width, before.width);
    EXPECT_EQ(buffer.Height, before.height);
    EXPECT_EQ(buffer.BytesPerPixel, before.bytesPerPixel);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data.get()), before.pixels.size()),
              before.pixels);
    EXPECT_EQ(buffer.MaxValue, before.maxValue);
    EXPECT_EQ(buffer.MinValue, before.minValue);
    EXPECT_EQ(buffer.IsUnsigned, before.isUnsigned);
    EXPECT_EQ(buffer.ObsText, before.obsText);
    EXPECT_EQ(buffer.ObsJD, before.obsJD);
}

// Each test gets its own temporary folder and a buffer that has not loaded anything; the folder is
// removed after the test.
class LoadFitsTest : public testing::Test {
protected:
    // A 3 x 2 unsigned 16-bit image with a date, loaded first so that failures have
    // something to keep.
    void LoadEarlierImage()
    {
        // With the 32768 offset the stored -32768 to 300 become 0, 1, 2, 32868, 32968, 33068; the
        // date and time cards give a date that later loads must clear or replace.
        const std::string name = folder.Write(
                "earlier.fits",
                HeaderBlocks(FreeFormatCards(
                        "16", 3, 2, {"BZERO   = 32768", "DATE-OBS= '2001-02-03'", "TIME-OBS= '04:05:06'"}))
                        + BigEndian16({-32768, -32767, -32766, 100, 200, 300}));
        ASSERT_TRUE(buffer.LoadFits(name));
        // The text drops leading zeros and the seconds: 2001-02-03 04:05:06 reads 2001-2-3 4:5.
        ASSERT_EQ(buffer.ObsText, "2001-2-3 4:5");
    }

    TempFolder folder;
    Timgbuffer buffer;
};

TEST_F(LoadFitsTest, SixteenBitWithBzero32768)
{
    const std::string name = folder.Write(
            "u16.fits",
            HeaderBlocks(FreeFormatCards("16", 3, 2, {"BSCALE  = 1.0", "BZERO   = 32768 / unsigned"}))
                    + BigEndian16({-32768, 32767, 0, -1, 1, 100}));
    // Worked through: file row 1 (-32768, 32767, 0) plus 32768 gives 0, 65535, 32768 and becomes
    // buffer row 2; file row 2 (-1, 1, 100) gives 32767, 32769, 32868 as buffer row 1.
    ASSERT_TRUE(buffer.LoadFits(name));
    EXPECT_EQ(buffer.FileName, name);
    EXPECT_EQ(buffer.Width, 3);
    EXPECT_EQ(buffer.Height, 2);
    EXPECT_EQ(buffer.BytesPerPixel, 2);
    // The first file row becomes the last buffer row.
    EXPECT_EQ(Pixels<std::uint16_t>(buffer),
              (std::vector<std::uint16_t> {32767, 32769, 32868, 0, 65535, 32768}));
    EXPECT_EQ(buffer.MaxValue, 65535);
    EXPECT_EQ(buffer.MinValue, 0);
    EXPECT_EQ(buffer.BZero, 0.0);
    EXPECT_EQ(buffer.BScale, 1.0);
    EXPECT_TRUE(buffer.IsUnsigned);
    EXPECT_EQ(buffer.DataOffset, 2880);
    // Eight cards from SIMPLE to END, so END is card 8; one block holds them all, so the data unit
    // starts at 2880.
    EXPECT_EQ(buffer.CardIndex, 8);
    const std::string header
            = HeaderBlocks(FreeFormatCards("16", 3, 2, {"BSCALE  = 1.0", "BZERO   = 32768 / unsigned"}));
    // The whole first header block is stored as read, blank padding included.
    EXPECT_EQ(std::string(buffer.Header.data(), 2880), header);
}

struct OffsetCase {
    const char* name;
    std::string bitpix;
    std::vector<std::string> extra;
    std::vector<std::int32_t> stored;    // file values, file row 1 first (3 x 1 image)
    std::vector<std::int64_t> expected;  // buffer values read with the pixel size and sign
    // The BZero the buffer reports afterwards: 0 when the 32768 offset was folded into unsigned
    // pixels.
    double bzero;
    bool isUnsigned;
    std::int32_t maxValue, minValue;
};

// Builds the data unit for BITPIX 8 or 16, and as 32-bit values for anything else; for 8 each
// value is narrowed to one byte, so 255 is stored as the byte FF.
std::string DataUnit(const std::string& bitpix, const std::vector<std::int32_t>& values)
{
    if (bitpix == "8")
        return std::string(values.begin(), values.end());
    if (bitpix == "16")
        return BigEndian16(std::vector<std::int16_t>(values.begin(), values.end()));
    return BigEndian32(values);
}

TEST_F(LoadFitsTest, ZeroOffsetRules)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Only 16-bit with BZERO exactly 32768, in any number notation, turns unsigned; 8-bit never
    // takes an offset; 32-bit adds BZERO modulo 2^32 and keeps it, so 0 + 2^31 wraps to kMin and
    // kMax + 1000 to kMin + 999.
    const OffsetCase cases[] = {
            {"16 without BZERO", "16", {}, {-5, 7, -32768}, {-5, 7, -32768}, 0.0, false, 7, -32768},
            {"16 with BZERO 0", "16", {"BZERO   = 0"}, {-5, 7, 1}, {-5, 7, 1}, 0.0, false, 7, -5},
            {"16 with BZERO 1000", "16", {"BZERO   = 1000"}, {-5, 7, 1}, {-5, 7, 1}, 1000.0, false, 7, -5},
            {"16 with BZERO 32768",
             "16",
             {"BZERO   = 32768"},
             {-32768, 32767, 0},
             {0, 65535, 32768},
             0.0,
             true,
             65535,
             0},
            {"16 with BZERO 32768.0",
             "16",
             {"BZERO   = 32768.0"},
             {-1, 0, 1},
             {32767, 32768, 32769},
             0.0,
             true,
             32769,
             32767},
            {"16 with BZERO 3.2768E4",
             "16",
             {"BZERO   = 3.2768E4"},
             {-1, 0, 1},
             {32767, 32768, 32769},
             0.0,
             true,
             32769,
             32767},
            {"16 with BZERO 32767", "16", {"BZERO   = 32767"}, {-1, 0, 1}, {-1, 0, 1}, 32767.0, false, 1, -1},
            {"8 with BZERO 32768: no offset",
             "8",
             {"BZERO   = 32768"},
             {3, 200, 0},
             {3, 200, 0},
             32768.0,
             false,
             200,
             0},
            {"8 with BZERO -128", "8", {"BZERO   = -128"}, {255, 1, 2}, {255, 1, 2}, -128.0, false, 255, 1},
            {"32 with BZERO 2^31",
             "32",
             {"BZERO   = 2147483648"},
             {0, kMin, -1},
             {kMin, 0, kMax},
             2147483648.0,
             false,
             kMax,
             kMin},
            {"32 with BZERO 1000",
             "32",
             {"BZERO   = 1000"},
             {-1000, kMax, 5},
             {0, kMin + 999, 1005},
             1000.0,
             false,
             1005,
             kMin + 999},
            {"32 without BZERO", "32", {}, {-1000, kMax, 5}, {-1000, kMax, 5}, 0.0, false, kMax, -1000},
    };
    // Each case loads into a new buffer, so no earlier offset carries over; the same file name is
    // overwritten each time.
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Timgbuffer fresh;
        const std::string name = folder.Write("offset.fits",
                                              HeaderBlocks(FreeFormatCards(c.bitpix, 3, 1, c.extra))
                                                      + DataUnit(c.bitpix, c.stored));
        ASSERT_TRUE(fresh.LoadFits(name));
        EXPECT_EQ(PixelValues(fresh), c.expected);
        EXPECT_EQ(fresh.BZero, c.bzero);
        EXPECT_EQ(fresh.IsUnsigned, c.isUnsigned);
        EXPECT_EQ(fresh.MaxValue, c.maxValue);
        EXPECT_EQ(fresh.MinValue, c.minValue);
    }
}

// The reader works through large images block by block; the result must be that of the
// buffer's own operations applied to the whole image one after another.
TEST_F(LoadFitsTest, LargeImagesMatchTheWholeImageOperations)
{
    struct Case {
        std::string bitpix, bzero;
    };
    // The last two BZERO values lie outside the 32-bit integer range.
    const Case cases[] = {{"16", "32768"}, {"16", ""}, {"16", "1000"},        {"32", "2147483648"},
                          {"32", "1000"},  {"32", ""}, {"32", "-3000000000"}, {"32", "2147483649"}};
    // 301 x 257 = 77357 pixels, far more than the 1440 16-bit pixels one 2880-byte block holds,
    // and rows of 602 or 1204 bytes straddle block boundaries.
    constexpr std::int32_t kWidth = 301, kHeight = 257;  // more pixels than one block holds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitpix + " " + c.bzero);
        const int size = c.bitpix == "16" ? 2 : 4;
        std::string data(static_cast<std::size_t>(kWidth) * kHeight * size, '\0');
        // A fixed-seed linear congruential generator fills the data with reproducible bytes,
        // taking the top byte of each state.
        std::uint32_t state = 12345;
        for (char& byte : data) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        // An empty BZERO text means the header has no BZERO card at all.
        const std::vector<std::string> extra = c.bzero.empty()
                ? std::vector<std::string> {}
                : std::vector<std::string> {"BZERO   = " + c.bzero};
        Timgbuffer loaded;
        ASSERT_TRUE(loaded.LoadFits(folder.Write(
                "large.fits", HeaderBlocks(FreeFormatCards(c.bitpix, kWidth, kHeight, extra)) + data)));

        Timgbuffer stepwise;
        // The reference: copy the file bytes, swap them from big-endian, apply the offset as the
        // reader's rules say, then compute the range and flip the rows.
        ASSERT_EQ(stepwise.Allocate(kWidth, kHeight, size), 0);
        std::memcpy(stepwise.Data.get(), data.data(), data.size());
        stepwise.BZero = c.bzero.empty() ? 0.0 : std::stod(c.bzero);
        stepwise.SwapByteOrder();
        stepwise.IsUnsigned = false;
        // The same rule as in ZeroOffsetRules: 16-bit with BZERO 32768 becomes unsigned with BZero
        // cleared, a 32-bit BZERO is added and kept, and any other 16-bit BZERO is left alone.
        if (size == 2 && stepwise.BZero == 32768.0) {
            stepwise.AddOffset16(32768);
            stepwise.BZero = 0.0;
            stepwise.IsUnsigned = true;
        } else if (size == 4 && stepwise.BZero != 0.0) {
            stepwise.AddOffset32(stepwise.BZero);
        }
        stepwise.ComputeRange();
        stepwise.FlipVertical();

        EXPECT_EQ(0, std::memcmp(loaded.Data.get(), stepwise.Data.get(), data.size()));
        EXPECT_EQ(loaded.MaxValue, stepwise.MaxValue);
        EXPECT_EQ(loaded.MinValue, stepwise.MinValue);
        EXPECT_EQ(loaded.IsUnsigned, stepwise.IsUnsigned);
        EXPECT_EQ(loaded.BZero, stepwise.BZero);
    }
}

TEST_F(LoadFitsTest, HeaderWithoutBzeroAfterOneWithBzeroAddsNothing)
{
    ASSERT_TRUE(buffer.LoadFits(
            folder.Write("a.fits",
                         HeaderBlocks(FreeFormatCards("16", 1, 1, {"BZERO   = 1000", "BSCALE  = 2"}))
                                 + BigEndian16({5}))));
    EXPECT_EQ(buffer.BZero, 1000.0);
    EXPECT_EQ(buffer.BScale, 2.0);
    // BZERO and BSCALE go back to 0 and 1 on each load: the second file has neither card, and its
    // pixel 5 gets no 1000 added.
    ASSERT_TRUE(buffer.LoadFits(
            folder.Write("b.fits", HeaderBlocks(FreeFormatCards("16", 1, 1)) + BigEndian16({5}))));
    EXPECT_EQ(buffer.BZero, 0.0);
    EXPECT_EQ(buffer.BScale, 1.0);
    EXPECT_EQ(PixelValues(buffer), std::vector<std::int64_t> {5});
}

TEST_F(LoadFitsTest, SimpleFalseLoadsLikeTrue)
{
    // The value of SIMPLE is not checked; only the keyword of the first card counts.
    std::vector<std::string> cards = FreeFormatCards("8", 2, 1);
    cards[0] = "SIMPLE  =                    F / not standard";
    ASSERT_TRUE(buffer.LoadFits(folder.Write("f.fits", HeaderBlocks(cards) + std::string("\x01\x02", 2))));
    EXPECT_EQ(PixelValues(buffer), (std::vector<std::int64_t> {1, 2}));
}

// Card count (END included) → data offset and the card examined last.
TEST_F(LoadFitsTest, EndCardPlacesTheDataUnit)
{
    struct Case {
        int endCard;  // 0: no END card at all
        std::int32_t dataOffset, cardIndex;
    };
    const Case cases[]
            = {{6, 2880, 6},      {36, 2880, 36},    {37, 5760, 37},    {40, 5760, 40},    {108, 8640, 108},
               {144, 11520, 144}, {145, 14400, 145}, {180, 14400, 180}, {181, 17280, 181}, {0, 11520, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endCard);
        std::vector<std::string> cards = FreeFormatCards("16", 2, 1);
        cards.pop_back();
        // Without END, FreeFormatCards leaves 5 cards, so endCard - 6 HISTORY cards put END at
        // card endCard; the case without END fills exactly 144 cards, four full blocks.
        const int filler = (c.endCard == 0 ? 144 : c.endCard - 1) - static_cast<int>(cards.size());
        for (int i = 0; i < filler; ++i)
            cards.push_back("HISTORY " + std::to_string(i));
        if (c.endCard != 0)
            cards.push_back("END");
        std::string file = HeaderBlocks(cards);
        // The expected offset is the number of blocks END needs times 2880: card 37 needs two
        // blocks, giving 5760, and card 181 needs six, giving 17280; the two pixels are placed
        // right there.
        file.resize(std::max<std::size_t>(file.size(), c.dataOffset));
        file.replace(c.dataOffset, std::string::npos, BigEndian16({258, 772}));
        Timgbuffer fresh;
        if (c.endCard == 0) {
            // Without END the header runs into the data, which is no header block: the file
            // ends inside the header.
            EXPECT_FALSE(fresh.LoadFits(folder.Write("end.fits", file)));
            EXPECT_EQ(fresh.LastLoadError, "Der Header endet vor der END-Karte");
            EXPECT_EQ(fresh.DataOffset, c.dataOffset);
            // The four blocks examined count as read, so the offset and the card index stand at
            // the end of card 144.
            EXPECT_EQ(fresh.CardIndex, c.cardIndex);
            continue;
        }
        ASSERT_TRUE(fresh.LoadFits(folder.Write("end.fits", file)));
        EXPECT_EQ(fresh.DataOffset, c.dataOffset);
        EXPECT_EQ(fresh.CardIndex, c.cardIndex);
        EXPECT_EQ(PixelValues(fresh), (std::vector<std::int64_t> {258, 772}));
    }
}

TEST_F(LoadFitsTest, CardsAfterEndAreStoredButNotExamined)
{
    // END is the fifth card; the two cards after it would change the width and the pixel size if
    // they were examined.
    const std::string file = HeaderBlocks({"SIMPLE  = T", "BITPIX  = 8", "NAXIS1  = 2", "NAXIS2  = 1", "END",
                                           "NAXIS1  = 1", "BITPIX  = -32"})
            + "\x05\x06";
    ASSERT_TRUE(buffer.LoadFits(folder.Write("after.fits", file)));
    EXPECT_EQ(buffer.Width, 2);
    EXPECT_EQ(buffer.CardIndex, 5);
    // The sixth card is still in the stored header, 5 x 80 bytes in.
    EXPECT_EQ(std::string(buffer.Header.data() + 5 * 80, 11), "NAXIS1  = 1");
}

TEST_F(LoadFitsTest, BlocksAfterTheEndBlockKeepTheEarlierHeader)
{
    std::vector<std::string> longCards = FreeFormatCards("8", 1, 1);
    longCards.pop_back();
    // 100 cards fill three blocks (8640 bytes); the short file then has only one.
    while (longCards.size() < 100)
        longCards.push_back("HISTORY long header");
    longCards.push_back("END");
    const std::string longFile = HeaderBlocks(longCards) + "\x01";
    ASSERT_TRUE(buffer.LoadFits(folder.Write("long.fits", longFile)));
    const std::string shortFile = HeaderBlocks(FreeFormatCards("8", 1, 1)) + "\x02";
    ASSERT_TRUE(buffer.LoadFits(folder.Write("short.fits", shortFile)));
    // Only the blocks a load reads are overwritten: the short header replaces block 1, blocks 2
    // and 3 keep the long header, and block 4, read by neither load, stays zeroed.
    EXPECT_EQ(std::string(buffer.Header.data(), 2880), shortFile.substr(0, 2880));
    EXPECT_EQ(std::string(buffer.Header.data() + 2880, 2 * 2880), longFile.substr(2880, 2 * 2880));
    EXPECT_EQ(std::string(buffer.Header.data() + 3 * 2880, 2880), std::string(2880, '\0'));
}

// NAXIS1 needs a clean integer in columns 11 to 30; otherwise the header has no width and
// describes no pixels (Width and Height 0), whatever the earlier image was (an integer
// beyond 32 bits is refused: see loadreason_test).
TEST_F(LoadFitsTest, AxisLengthIsTakenOnlyFromACleanField)
{
    // "NAXIS1  =" plus 20 blanks ends at column 29, so the next character lands in column 30, the
    // last of the value field.
    const std::string toColumn30 = "NAXIS1  =" + std::string(20, ' ');
    struct Case {
        std::string card;
        std::int32_t width;
    };
    const Case cases[] = {
            {toColumn30 + "2 / comment", 2},
            {"NAXIS1  = 2", 2},
            {"NAXIS1  = +2", 2},
            {"NAXIS1  = 1 2", 12},   // blanks are removed before parsing
            {toColumn30 + " 2", 0},  // the digit stands in column 31
            {toColumn30 + "1 2", 1},
            {"NAXIS1  = 2X", 0},
            {"NAXIS1  = 2.0", 0},
            {"NAXIS1  =", 0},
            {"NAXIS1  = '2'", 0},
            {"NAXIS1  = 99999999999X", 0},
            {"NAXIS1  = 2/3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // Loading a 3 x 1 image first shows that a refused field gives width 0, not the earlier 3.
        Timgbuffer earlier;
        ASSERT_TRUE(
                earlier.LoadFits(folder.Write("w3.fits", HeaderBlocks(FreeFormatCards("8", 3, 1)) + "abc")));
        // Twelve data bytes cover the widest case, 12 x 1 pixels of 1 byte.
        const std::string file = HeaderBlocks({"SIMPLE  = T", "BITPIX  = 8", c.card, "NAXIS2  = 1", "END"})
                + std::string(12, 'x');
        ASSERT_TRUE(earlier.LoadFits(folder.Write("axis.fits", file)));
        EXPECT_EQ(earlier.Width, c.width);
        EXPECT_EQ(earlier.Height, c.width == 0 ? 0 : 1);
    }
}

// A header without sizes, or with NAXIS = 0, describes a primary without pixels after any
// earlier image: never the earlier sizes read over the bytes that follow the header.
TEST_F(LoadFitsTest, HeaderWithoutSizesHasNoPixels)
{
    // NAXIS = 0 wins over the NAXIS1 and NAXIS2 cards that follow it, and NAXIS1 alone or NAXIS2
    // alone also gives no pixels.
    const std::vector<std::string> headers[] = {
            {"SIMPLE  = T", "BITPIX  = 16", "END"},
            {"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 0", "END"},
            {"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 0", "NAXIS1  = 3", "NAXIS2  = 2", "END"},
            {"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 1", "NAXIS1  = 3", "END"},
            {"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS2  = 2", "END"},
    };
    for (const std::vector<std::string>& cards : headers) {
        SCOPED_TRACE(cards[2]);
        LoadEarlierImage();
        // Six pixels follow the header, which the earlier 3 x 2 size would read if it were kept.
        const std::string file = HeaderBlocks(cards) + BigEndian16({1, 2, 3, 4, 5, 6});
        ASSERT_TRUE(buffer.LoadFits(folder.Write("nosize.fits", file)));
        EXPECT_EQ(buffer.Width, 0);
        EXPECT_EQ(buffer.Height, 0);
        // BITPIX is still applied, so the pixel size follows this header.
        EXPECT_EQ(buffer.BytesPerPixel, 2);
    }
}

// Without BITPIX the pixel size is unknown: the load fails with its reason, first load or
// after an earlier image, and leaves the earlier image described as it was.
TEST_F(LoadFitsTest, HeaderWithoutBitpixFails)
{
    const std::string file
            = HeaderBlocks({"SIMPLE  = T", "NAXIS1  = 2", "NAXIS2  = 2", "END"}) + "\x7F\x7F\x7F\x7F";
    Timgbuffer fresh;
    // On a buffer that has never loaded, the failure leaves no width either.
    EXPECT_FALSE(fresh.LoadFits(folder.Write("nobitpix.fits", file)));
    EXPECT_EQ(fresh.LastLoadError, "BITPIX fehlt");
    EXPECT_EQ(fresh.Width, 0);

    LoadEarlierImage();
    const Snapshot before(buffer);
    EXPECT_FALSE(buffer.LoadFits(folder.Write("nobitpix.fits", file)));
    EXPECT_EQ(buffer.LastLoadError, "BITPIX fehlt");
    ExpectImageKept(buffer, before);
}

TEST_F(LoadFitsTest, ZeroAxisGivesAnImageWithoutPixels)
{
    LoadEarlierImage();
    const Snapshot before(buffer);
    // No data unit follows: 4 x 0 pixels need no bytes, so the header alone loads.
    ASSERT_TRUE(buffer.LoadFits(folder.Write("empty.fits", HeaderBlocks(FreeFormatCards("16", 4, 0)))));
    EXPECT_EQ(buffer.Width, 4);
    EXPECT_EQ(buffer.Height, 0);
    EXPECT_EQ(buffer.Data.get(), before.data);  // nothing allocated; no pixel is described
    // The range over no pixels is its starting pair, 0 as maximum and 65535 as minimum.
    EXPECT_EQ(buffer.MaxValue, 0);
    EXPECT_EQ(buffer.MinValue, 65535);
}

struct DateCase {
    const char* name;
    std::vector<std::string> cards;
    std::string obsText;
    std::int32_t day, month, year;
    double hours;
};

TEST_F(LoadFitsTest, ObservationDateAndTime)
{
    // TIME-OBS and UT-START set the same time, the later card replacing the earlier; 17/05/21
    // reads as 1921-5-17, in 2023-5-17 the day is not taken, a time after the T is ignored, and
    // values without quotes give nothing.
    const DateCase cases[] = {
            {"DATE-OBS and TIME-OBS",
             {"DATE-OBS= '2003-10-05'", "TIME-OBS= '21:07:30'"},
             "2003-10-5 21:7",
             5,
             10,
             2003,
             21.125},
            {"DATE-OBS and UT-START",
             {"DATE-OBS= '2003-10-05'", "UT-START= '21:07:30'"},
             "2003-10-5 21:7",
             5,
             10,
             2003,
             21.125},
            {"the later time card wins",
             {"TIME-OBS= '01:00:00'", "UT-START= '02:30:00'"},
             "0-0-0 2:30",
             0,
             0,
             0,
             2.5},
            {"the later time card wins, other order",
             {"UT-START= '02:30:00'", "TIME-OBS= '01:00:00'"},
             "0-0-0 1:0",
             0,
             0,
             0,
             1.0},
            {"date with a time after it",
             {"DATE-OBS= '2011-09-01T02:09:05'"},
             "2011-9-1 0:0",
             1,
             9,
             2011,
             0.0},
            {"day/month/year form", {"DATE-OBS= '17/05/21'"}, "1921-5-17 0:0", 17, 5, 1921, 0.0},
            {"no date or time cards", {}, "0-0-0 0:0", 0, 0, 0, 0.0},
            {"partly understood date", {"DATE-OBS= '2023-5-17'"}, "2023-5-0 0:0", 0, 5, 2023, 0.0},
            {"empty text values", {"DATE-OBS= ''", "TIME-OBS= ''"}, "0-0-0 0:0", 0, 0, 0, 0.0},
            {"numbers without quotes are no text", {"DATE-OBS= 2003"}, "0-0-0 0:0", 0, 0, 0, 0.0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadEarlierImage();  // a dated load first: nothing of it may remain
        ASSERT_TRUE(buffer.LoadFits(
                folder.Write("date.fits", HeaderBlocks(FreeFormatCards("8", 1, 1, c.cards)) + "\x01")));
        EXPECT_EQ(buffer.ObsText, c.obsText);
        // ObsJD is checked against CalcJD of the same day, month, year and hours, so cases without
        // a date compare with CalcJD(0, 0, 0, hours).
        EXPECT_EQ(buffer.ObsJD, CalcJD(c.day, c.month, c.year, c.hours));
    }
}

TEST_F(LoadFitsTest, SecondsEnterTheHoursInExtendedPrecision)
{
    ASSERT_TRUE(buffer.LoadFits(folder.Write(
            "sec.fits",
            HeaderBlocks(FreeFormatCards("8", 1, 1, {"DATE-OBS= '2000-01-01'", "TIME-OBS= '12:00:36'"}))
                    + "\x01")));
    EXPECT_EQ(buffer.ObsText, "2000-1-1 12:0");
    EXPECT_EQ(buffer.ObsJD, CalcJD(1, 1, 2000, 12.01));  // 12 + 36/3600, exact in extended precision
    // 36 seconds are 0.01 hour; 2451545.0 is noon UT of 2000-01-01, and 12:00:36 lies 0.01 hour
    // after it.
    EXPECT_DOUBLE_EQ(buffer.ObsJD, 2451545.0 + 0.01 / 24);
}

// BITPIX, BZERO and BSCALE take the value of the longest numeric prefix of the field.
TEST_F(LoadFitsTest, NumericFieldsThatAreNotCleanNumbers)
{
    struct Case {
        std::vector<std::string> cards;
        double bzero, bscale;
        std::int32_t bytesPerPixel;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Blanks in the field are removed first: 8X gives 8, 1.5E and 1.5D3 give 1.5, 1,5 gives 1, abc
    // gives 0, -.25e1x gives -2.5, exponents beyond the double range give infinity or 0, and 3 2 7
    // 6 8 gives 32768.
    const Case cases[] = {
            {{"BITPIX  = 8X"}, 0.0, 1.0, 1},
            {{"BITPIX  = 8.0"}, 0.0, 1.0, 1},
            {{"BITPIX  = 8", "BSCALE  = 1.5E"}, 0.0, 1.5, 1},
            {{"BITPIX  = 8", "BSCALE  = 1.5E+"}, 0.0, 1.5, 1},
            {{"BITPIX  = 8", "BSCALE  = abc"}, 0.0, 0.0, 1},
            {{"BITPIX  = 8", "BSCALE  = -.25e1x"}, 0.0, -2.5, 1},
            {{"BITPIX  = 8", "BSCALE  = 1E999"}, 0.0, inf, 1},
            {{"BITPIX  = 8", "BSCALE  = -1E999"}, 0.0, -inf, 1},
            {{"BITPIX  = 8", "BSCALE  = 1E-999"}, 0.0, 0.0, 1},
            {{"BITPIX  = 8", "BSCALE  = 1,5"}, 0.0, 1.0, 1},
            {{"BITPIX  = 8", "BSCALE  = 1.5D3"}, 0.0, 1.5, 1},
            {{"BITPIX  = 8", "BZERO   ="}, 0.0, 1.0, 1},
            {{"BITPIX  = 8", "BZERO   = 3 2 7 6 8"}, 32768.0, 1.0, 1},
            {{"BITPIX  = 8", "BZERO   =" + std::string(21, ' ') + "5"}, 0.0, 1.0, 1},  // beyond column 30
            {{"BITPIX  = 16", "BZERO   = 32768abc"}, 0.0, 1.0, 2},  // 32768: applied and cleared
            {{"BITPIX  = 16", "BZERO   = 0.1"}, 0.1, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards.back());
        std::vector<std::string> cards = {"SIMPLE  = T", "NAXIS1  = 1", "NAXIS2  = 1"};
        cards.insert(cards.end(), c.cards.begin(), c.cards.end());
        cards.push_back("END");
        Timgbuffer fresh;
        // Two zero bytes are enough for the single pixel at either pixel size.
        ASSERT_TRUE(fresh.LoadFits(folder.Write("num.fits", HeaderBlocks(cards) + std::string(2, '\0'))));
        EXPECT_EQ(fresh.BZero, c.bzero);
        EXPECT_EQ(fresh.BScale, c.bscale);
        EXPECT_EQ(fresh.BytesPerPixel, c.bytesPerPixel);
    }
}

TEST_F(LoadFitsTest, RefusedBitpixValues)
{
    // Each value here is refused: floating-point codes, unsupported sizes, a missing number,
    // trailing text, a quoted number and one beyond 32 bits.
    for (const std::string bitpix : {"-32", "-64", "12", "0", "", "64", "-32X", "'16'", "99999999999"}) {
        SCOPED_TRACE(bitpix);
        LoadEarlierImage();
        const Snapshot before(buffer);
        // BZERO comes before BITPIX and BSCALE after it, so the results show where examination
        // stops; 50 x 40 x 8 data bytes leave the refusal as the only cause of failure.
        const std::string name
                = folder.Write("refused.fits",
                               HeaderBlocks({"SIMPLE  = T", "NAXIS1  = 50", "NAXIS2  = 40", "BZERO   = 7",
                                             "BITPIX  = " + bitpix, "BSCALE  = 3", "END"})
                                       + std::string(50 * 40 * 8, '\1'));
        EXPECT_FALSE(buffer.LoadFits(name));
        EXPECT_EQ(buffer.FileName, name);
        // The failure comes inside the first block, so DataOffset returns to 0 and no later card
        // is examined.
        EXPECT_EQ(buffer.CardIndex, 5);
        EXPECT_EQ(buffer.DataOffset, 0);
        EXPECT_EQ(buffer.BZero, 7.0);   // the cards examined so far
        EXPECT_EQ(buffer.BScale, 1.0);  // not yet reached
        ExpectImageKept(buffer, before);
    }
}

TEST_F(LoadFitsTest, FloatingPointFilesOfAstropyAreRefused)
{
    for (const char* name : {"float32.fits", "float64.fits"}) {
        Timgbuffer fresh;
        // These files come from the shared test data directory, not from the temporary folder.
        EXPECT_FALSE(fresh.LoadFits(std::string(VELMORA_TEST_DATA_DIR) + "/fits/" + name)) << name;
        EXPECT_EQ(fresh.Data, nullptr);
        EXPECT_EQ(fresh.Width, 0);
    }
}

TEST_F(LoadFitsTest, MissingFileOrDirectory)
{
    LoadEarlierImage();
    const Snapshot before(buffer);
    // A missing file, a missing directory and a directory given as a file all fail with the
    // header, the card index and the data offset unchanged; only FileName takes the new name.
    for (const std::string& name :
         {folder.Path() + "/missing.fits", folder.Path() + "/no/such/dir.fits", folder.Path()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(buffer.LoadFits(name));
        EXPECT_EQ(buffer.FileName, name);
        EXPECT_EQ(buffer.Header, before.header);
        EXPECT_EQ(buffer.CardIndex, before.cardIndex);
        EXPECT_EQ(buffer.DataOffset, before.dataOffset);
        ExpectImageKept(buffer, before);
    }
}

TEST_F(LoadFitsTest, FileEndingInsideTheFirstBlock)
{
    LoadEarlierImage();
    const Snapshot before(buffer);
    // 1000 bytes cut from the first 2880-byte block, so no full block is ever read.
    const std::string bytes = HeaderBlocks(FreeFormatCards("8", 9, 9)).substr(0, 1000);
    EXPECT_FALSE(buffer.LoadFits(folder.Write("short.fits", bytes)));
    EXPECT_EQ(std::string(buffer.Header.data(), 1000), bytes);  // the failing block, partly
    // Beyond the bytes read, the rest of the block keeps the earlier header.
    EXPECT_EQ(std::string(buffer.Header.data() + 1000, 1880), std::string(before.header.data() + 1000, 1880));
    EXPECT_EQ(buffer.CardIndex, before.cardIndex);  // no card examined
    // DataOffset returns to 0 although the card index is untouched.
    EXPECT_EQ(buffer.DataOffset, 0);
    ExpectImageKept(buffer, before);
}

// The sizes of the cards read are not applied while the earlier memory stays.
TEST_F(LoadFitsTest, FileEndingInsideALaterBlockKeepsTheEarlierSizes)
{
    LoadEarlierImage();
    const Snapshot before(buffer);
    std::vector<std::string> cards = FreeFormatCards("32", 1000, 1000, {"BZERO   = 5"});
    cards.pop_back();
    // 40 cards without END; cutting after 2880 + 80 bytes leaves the first block whole and one
    // card of the second.
    while (cards.size() < 40)
        cards.push_back("HISTORY more");
    const std::string bytes = HeaderBlocks(cards).substr(0, 2880 + 80);
    EXPECT_FALSE(buffer.LoadFits(folder.Write("cut.fits", bytes)));
    // All 36 cards of the first block are examined, so BZERO 5 is applied and DataOffset stands
    // after that block, while the 1000 x 1000 x 4 sizes are not applied.
    EXPECT_EQ(buffer.CardIndex, 36);
    EXPECT_EQ(buffer.DataOffset, 2880);
    EXPECT_EQ(buffer.BZero, 5.0);
    ExpectImageKept(buffer, before);
}

TEST_F(LoadFitsTest, FirstCardNotSimple)
{
    LoadEarlierImage();
    const Snapshot before(buffer);
    // The keyword must be SIMPLE in capitals, starting in column 1 and padded to eight characters
    // before the =.
    for (const std::string first : {"XTENSION= 'IMAGE   '", "simple  = T", " SIMPLE = T", "SIMPLE= T"}) {
        SCOPED_TRACE(first);
        std::vector<std::string> cards = FreeFormatCards("8", 1, 1);
        cards[0] = first;
        EXPECT_FALSE(buffer.LoadFits(folder.Write("ext.fits", HeaderBlocks(cards) + "\x01")));
        // The failure comes at card 1, so nothing after it is examined.
        EXPECT_EQ(buffer.CardIndex, 1);
        EXPECT_EQ(buffer.DataOffset, 0);
        ExpectImageKept(buffer, before);
    }
}

TEST_F(LoadFitsTest, DataUnitOneByteShort)
{
    LoadEarlierImage();
    const Snapshot before(buffer);
    // Four by two 16-bit pixels need 16 bytes; the file holds only 15.
    const std::string data = BigEndian16({1, 2, 3, 4, 5, 6, 7, 8});
    const std::string name = folder.Write(
            "trunc.fits",
            HeaderBlocks(FreeFormatCards("16", 4, 2, {"BZERO   = 32768", "DATE-OBS= '2020-06-07'"}))
                    + data.substr(0, data.size() - 1));
    EXPECT_FALSE(buffer.LoadFits(name));
    // The new sizes, date and BZERO are applied, but the bytes are neither swapped nor offset, and
    // the range and the unsigned flag stay as before.
    EXPECT_EQ(buffer.Width, 4);
    EXPECT_EQ(buffer.Height, 2);
    EXPECT_EQ(buffer.BytesPerPixel, 2);
    // The bytes read, as they stand in the file; the missing last byte stays zero.
    std::string expected = data;
    expected.back() = '\0';
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data.get()), 16), expected);
    EXPECT_EQ(buffer.ObsText, "2020-6-7 0:0");
    EXPECT_EQ(buffer.BZero, 32768.0);
    EXPECT_EQ(buffer.MaxValue, before.maxValue);
    EXPECT_EQ(buffer.MinValue, before.minValue);
    EXPECT_EQ(buffer.IsUnsigned, before.isUnsigned);
    EXPECT_EQ(buffer.DataOffset, 2880);
}

TEST_F(LoadFitsTest, HeaderOnlyFileWithPixelsIsShort)
{
    // A 2 x 2 header with no data unit at all: the sizes are applied and the 4 allocated bytes
    // stay zero.
    EXPECT_FALSE(buffer.LoadFits(folder.Write("nodata.fits", HeaderBlocks(FreeFormatCards("8", 2, 2)))));
    EXPECT_EQ(buffer.Width, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data.get()), 4), std::string(4, '\0'));
}

// Negative axes and byte counts beyond the 32-bit range fail before any memory changes.
TEST_F(LoadFitsTest, SizesThatCannotBeHeld)
{
    struct Case {
        std::string bitpix;
        std::int32_t width, height;
    };
    // Negative sizes fail, as do byte counts of 2^31 or more: 50000 x 50000 x 2 = 5 x 10^9, 32768
    // x 16384 x 4 = 2^31 and 65536 x 32768 x 1 = 2^31.
    const Case cases[] = {
            {"16", -3, 2},        {"16", 3, -2},        {"8", -3, -2},       {"8", -1, 0},
            {"16", 50000, 50000}, {"32", 32768, 16384}, {"8", 65536, 32768}, {"8", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bitpix);
        LoadEarlierImage();
        const Snapshot before(buffer);
        EXPECT_FALSE(buffer.LoadFits(folder.Write("big.fits",
                                                  HeaderBlocks(FreeFormatCards(c.bitpix, c.width, c.height))
                                                          + std::string(64, '\1'))));
        // The header was read in full, so DataOffset moves to 2880 even though the earlier image
        // is kept.
        EXPECT_EQ(buffer.DataOffset, 2880);
        ExpectImageKept(buffer, before);
    }
}

TEST_F(LoadFitsTest, LargestByteCountThatFitsIsAccepted)
{
    // 2^30 pixels of 1 byte would fit; a file this small then fails only as too short.
    EXPECT_FALSE(
            buffer.LoadFits(folder.Write("edge.fits", HeaderBlocks(FreeFormatCards("8", 32768, 32768)))));
    // The applied sizes show that the 2^30-byte count passed the size check; only the missing data
    // fails the load.
    EXPECT_EQ(buffer.Width, 32768);
    EXPECT_EQ(buffer.Height, 32768);
}

}  // namespace
