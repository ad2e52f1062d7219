// Pixel operations of Timgbuffer on 1-, 2-, 0- (counted as 2) and 4-byte data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/imgbuffer.h"
#include "tests/common/fitsfiles.h"

namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Fills a freshly allocated buffer with the given pixel values (host order, row 1 first).
template <typename T>
void Fill(Timgbuffer& buffer, std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
          const std::vector<T>& values)
{
    ASSERT_EQ(buffer.Allocate(width, height, bytesPerPixel), 0);
    // The byte count is checked against PixelSize rather than BytesPerPixel, since a size of 0
    // takes two bytes per pixel.
    ASSERT_EQ(values.size() * sizeof(T), static_cast<std::size_t>(width) * height * buffer.PixelSize());
    std::memcpy(buffer.Data.get(), values.data(), values.size() * sizeof(T));
}

TEST(Allocate, ZeroSizeKeepsSizesAndLeavesNoMemory)
{
    // A refused Allocate releases the earlier memory but keeps the earlier Width, Height and
    // BytesPerPixel. Callers must go by the -1 return, not by the sizes.
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(5, 7, 4), 0);
    EXPECT_EQ(buffer.Allocate(0, 10, 2), -1);
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.Width, 5);
    EXPECT_EQ(buffer.Height, 7);
    EXPECT_EQ(buffer.BytesPerPixel, 4);
}

TEST(Allocate, SizeZeroObtainsTwoBytesPerPixelAndKeepsZero)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(4, 3, 0), 0);
    // BytesPerPixel keeps the requested 0; only PixelSize turns it into 2.
    EXPECT_EQ(buffer.BytesPerPixel, 0);
    EXPECT_EQ(buffer.PixelSize(), 2);
    // All 24 bytes are there and zero: the last pixel is writable and reads back.
    const std::vector<std::uint16_t> zeros(12, 0);
    EXPECT_EQ(Pixels<std::uint16_t>(buffer), zeros);
    // Column 4, row 3 is element (3 − 1) × 4 + 4 − 1 = 11, the last of the twelve.
    buffer.SetPixel(4, 3, 513);
    EXPECT_EQ(Pixels<std::uint16_t>(buffer)[11], 513);
}

TEST(Allocate, NewMemoryIsZeroedAfterEarlierImage)
{
    Timgbuffer buffer;
    // The 9s of the first image must not show through: every byte of the new 7 × 5 memory reads 0.
    Fill<std::uint8_t>(buffer, 3, 2, 1, {9, 9, 9, 9, 9, 9});
    ASSERT_EQ(buffer.Allocate(7, 5, 1), 0);
    EXPECT_EQ(Pixels<std::uint8_t>(buffer), std::vector<std::uint8_t>(35, 0));
}

// Requests whose memory could not be sized for them are refused like an empty one.
TEST(Allocate, RefusesNegativeAndOversizedRequests)
{
    struct Case {
        std::int32_t width, height, size;
    };
    // Every oversized case reaches at least 2^31 bytes. For example, 65536 × 32768 × 1 = 2^31, and
    // 46341 × 46341 = 2147488281 is already past 2^31 − 1 as a pixel count. Negative sizes are
    // refused even where two negatives multiply to a positive 12.
    const Case cases[] = {
            {-3, 4, 2},
            {4, -3, 1},
            {-3, -4, 2},  // negative dimensions, even a positive product
            {4, 3, -2},
            {40000, 40000, 2},  // 3.2e9 bytes
            {65536, 32768, 1},
            {1073741824, 1, 2},
            {kInt32Max, kInt32Max, 4},
            {46341, 46341, 1},  // the pixel count itself leaves the 32-bit range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.size);
        Timgbuffer buffer;
        // A prior 2 × 2 allocation shows that a refusal frees that memory but leaves its sizes in
        // place.
        ASSERT_EQ(buffer.Allocate(2, 2, 1), 0);
        EXPECT_EQ(buffer.Allocate(c.width, c.height, c.size), -1);
        EXPECT_EQ(buffer.Data, nullptr);
        EXPECT_EQ(buffer.Width, 2);
        EXPECT_EQ(buffer.Height, 2);
        EXPECT_EQ(buffer.BytesPerPixel, 1);
    }
}

TEST(SetPixel, StoresLowBitsOfValueLimitedFromAbove)
{
    struct Case {
        std::int32_t size, value;
        std::uint32_t stored;
    };
    // The value is first cut to the largest unsigned value of the pixel size, and then its low
    // bytes are stored. With one byte, 300 becomes 255, while -1 is not cut and keeps its low byte
    // 0xFF, and -256 leaves 0. Size 0 acts as 2 bytes, so -2 stores 65534. A 4-byte pixel keeps
    // all 32 bits of a negative value.
    const Case cases[] = {
            {1, 300, 255},     {1, -1, 255},   {1, 17, 17},          {1, -256, 0},
            {2, 65536, 65535}, {2, -1, 65535}, {2, 1234, 1234},      {2, -65536, 0},
            {0, 70000, 65535}, {0, -2, 65534}, {4, -7, 0xFFFFFFF9u}, {4, kInt32Max, 0x7FFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " value " << c.value);
        Timgbuffer buffer;
        ASSERT_EQ(buffer.Allocate(3, 2, c.size), 0);
        buffer.SetPixel(2, 2, c.value);  // element 4
        const int size = buffer.PixelSize();
        std::uint32_t stored = 0;
        std::memcpy(&stored, buffer.Data.get() + 4 * size, size);
        EXPECT_EQ(stored, c.stored);
        // Every byte outside element 4 must still be 0, so the write touches only its own pixel.
        for (int i = 0; i < 6 * size; ++i) {
            if (i / size != 4) {
                EXPECT_EQ(buffer.Data[i], 0) << "byte " << i;
            }
        }
    }
}

TEST(SetPixel, ColumnBeyondWidthLandsInNextRowButNeverOutsideMemory)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(3, 2, 2), 0);
    buffer.SetPixel(4, 1, 11);  // not checked against the width: element 3, row 2 column 1
    EXPECT_EQ(Pixels<std::uint16_t>(buffer), (std::vector<std::uint16_t> {0, 0, 0, 11, 0, 0}));
    buffer.SetPixel(1, 3, 5);  // element 6: past the memory, ignored
    buffer.SetPixel(0, 1, 5);  // element -1
    // A row of kInt32Min must not turn the index arithmetic into an element inside the memory.
    buffer.SetPixel(1, kInt32Min, 5);
    EXPECT_EQ(Pixels<std::uint16_t>(buffer), (std::vector<std::uint16_t> {0, 0, 0, 11, 0, 0}));
}

TEST(SetPixel, NothingHappensWithWidthZero)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(2, 1, 1), 0);
    // With Width forced to 0 after allocating, SetPixel writes nothing even though memory is held.
    buffer.Width = 0;
    buffer.SetPixel(1, 1, 9);
    EXPECT_EQ(buffer.Data[0], 0);
}

// Gives the expected MaxValue and MinValue for one row of values stored at the case's pixel size
// and sign flag.
struct RangeCase {
    const char* name;
    std::int32_t size;
    bool isUnsigned;
    std::vector<std::int32_t> values;  // stored with the pixel size, row 1 first
    std::int32_t maxValue, minValue;
};

void StoreValues(Timgbuffer& buffer, const RangeCase& c)
{
    ASSERT_EQ(buffer.Allocate(static_cast<std::int32_t>(c.values.size()), 1, c.size), 0);
    // The first PixelSize bytes of each 32-bit value are copied into its pixel, so -1 fills a
    // 2-byte pixel with all ones.
    for (std::size_t i = 0; i < c.values.size(); ++i)
        std::memcpy(buffer.Data.get() + i * buffer.PixelSize(), &c.values[i], buffer.PixelSize());
}

TEST(ComputeRange, RulesByPixelSizeAndSign)
{
    // Unsigned 16-bit pixels read 0 to 65535, and signed ones read as int16. One-byte pixels read
    // unsigned whatever the flag, so 200 stays 200. Unsigned 4-byte pixels are not scanned and get
    // the empty result of 0 and 65535.
    const RangeCase cases[] = {
            {"unsigned 16", 2, true, {0, 65535}, 65535, 0},
            {"unsigned 16 as bits of -1", 2, true, {-1, 3}, 65535, 3},
            {"signed 16", 2, false, {-5, 7}, 7, -5},
            {"signed 16 all negative", 2, false, {-5, -7, -6}, -5, -7},
            {"signed 16 extremes", 2, false, {32767, -32768}, 32767, -32768},
            {"size 0 counts as 2", 0, false, {-5, 7}, 7, -5},
            {"bytes unsigned", 1, true, {3, 200}, 200, 3},
            {"bytes with the signed flag", 1, false, {3, 200}, 200, 3},
            {"bytes 255 and 0", 1, false, {255, 0, 128}, 255, 0},
            {"4-byte unsigned scans nothing", 4, true, {-9, 100000}, 0, 65535},
            {"signed 32", 4, false, {-100000, 5, 70000}, 70000, -100000},
            {"signed 32 extremes", 4, false, {kInt32Max, kInt32Min}, kInt32Max, kInt32Min},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Timgbuffer buffer;
        StoreValues(buffer, c);
        buffer.IsUnsigned = c.isUnsigned;
        buffer.ComputeRange();
        EXPECT_EQ(buffer.MaxValue, c.maxValue);
        EXPECT_EQ(buffer.MinValue, c.minValue);
    }
}

// Without pixels every rule, the signed ones included, stores maximum 0 and minimum 65535.
TEST(ComputeRange, NoPixelsGivesZeroAnd65535ForEveryType)
{
    for (const std::int32_t size : {1, 2, 0, 4}) {
        for (const bool isUnsigned : {true, false}) {
            // Heights of 0 and -2 both mean no pixels, and no memory is allocated for them.
            for (const std::int32_t height : {0, -2}) {
                SCOPED_TRACE(testing::Message() << size << " " << isUnsigned << " " << height);
                Timgbuffer buffer;
                buffer.Width = 3;
                buffer.Height = height;
                buffer.BytesPerPixel = size;
                buffer.IsUnsigned = isUnsigned;
                buffer.ComputeRange();
                EXPECT_EQ(buffer.MaxValue, 0);
                EXPECT_EQ(buffer.MinValue, 65535);
            }
        }
    }
}

TEST(ComputeRange, WidthZeroChangesNothing)
{
    Timgbuffer buffer;
    Fill<std::uint16_t>(buffer, 2, 1, 2, {4, 5});
    // With Width 0, ComputeRange stores nothing, so both fields keep the -1 they hold after Fill.
    buffer.Width = 0;
    buffer.ComputeRange();
    EXPECT_EQ(buffer.MaxValue, -1);
    EXPECT_EQ(buffer.MinValue, -1);
}

// Size fields that claim more pixels than the memory holds: only the held pixels count.
TEST(ComputeRange, ReadsOnlyTheMemoryHeld)
{
    Timgbuffer buffer;
    Fill<std::uint16_t>(buffer, 2, 2, 2, {4, 9, 6, 5});
    // Width 1000 claims 2000 pixels, but only 4 are held. The range 4 to 9 comes from those 4
    // alone.
    buffer.Width = 1000;
    buffer.IsUnsigned = true;
    buffer.ComputeRange();
    EXPECT_EQ(buffer.MaxValue, 9);
    EXPECT_EQ(buffer.MinValue, 4);
}

TEST(Rows, GetRowAndPutRowCopyOneRow)
{
    Timgbuffer buffer;
    Fill<std::int32_t>(buffer, 3, 2, 4, {1, 2, 3, 4, 5, 6});
    std::int32_t row[3] = {};
    // Rows count from 1: row 2 of a 3-wide image is elements 3 to 5, which hold 4, 5 and 6.
    buffer.GetRow(2, row);
    EXPECT_EQ(std::vector<std::int32_t>(row, row + 3), (std::vector<std::int32_t> {4, 5, 6}));
    const std::int32_t source[3] = {-7, -8, -9};
    // PutRow takes the source first and the row number second, the reverse of GetRow.
    buffer.PutRow(source, 1);
    EXPECT_EQ(Pixels<std::int32_t>(buffer), (std::vector<std::int32_t> {-7, -8, -9, 4, 5, 6}));
}

TEST(Rows, RowsOutsideTheMemoryAndWidthNotPositiveAreLeftAlone)
{
    Timgbuffer buffer;
    Fill<std::uint8_t>(buffer, 3, 2, 1, {1, 2, 3, 4, 5, 6});
    std::uint8_t row[3] = {77, 77, 77};
    const std::uint8_t source[3] = {9, 9, 9};
    // Rows 0, 3, -1 and kInt32Max lie outside the two rows held, so neither call may read or write
    // for them.
    for (const std::int32_t outside : {0, 3, -1, kInt32Max}) {
        buffer.GetRow(outside, row);
        buffer.PutRow(source, outside);
    }
    // Width 0 also blocks both calls on a row that exists. The 77s left in row show that nothing
    // was copied out, and Width is restored afterwards so Pixels reads all six values.
    buffer.Width = 0;
    buffer.GetRow(1, row);
    buffer.PutRow(source, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(row, row + 3), (std::vector<std::uint8_t> {77, 77, 77}));
    buffer.Width = 3;
    EXPECT_EQ(Pixels<std::uint8_t>(buffer), (std::vector<std::uint8_t> {1, 2, 3, 4, 5, 6}));
}

TEST(SwapByteOrder, TwoBytePixels)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(3, 1, 2), 0);
    const std::uint8_t bytes[] = {0x01, 0x02, 0xFF, 0x00, 0x00, 0x80};
    std::memcpy(buffer.Data.get(), bytes, sizeof bytes);
    buffer.MinValue = 42;
    // SwapByteOrder recomputes MaxValue from the swapped pixels but leaves MinValue as it was.
    buffer.SwapByteOrder();
    const std::uint8_t expected[] = {0x02, 0x01, 0x00, 0xFF, 0x80, 0x00};
    EXPECT_EQ(0, std::memcmp(buffer.Data.get(), expected, sizeof expected));
    EXPECT_EQ(buffer.MaxValue, 0xFF00);  // the largest as unsigned 16-bit
    EXPECT_EQ(buffer.MinValue, 42);
}

TEST(SwapByteOrder, FourBytePixels)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(3, 1, 4), 0);
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x80, 0, 0, 0, 0x00, 0x00, 0x01, 0x00};
    std::memcpy(buffer.Data.get(), bytes, sizeof bytes);
    // Each group of four bytes is reversed, and MaxValue is then taken over the swapped values
    // read as signed 32-bit.
    buffer.SwapByteOrder();
    const std::uint8_t expected[] = {0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0x80, 0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(buffer.Data.get(), expected, sizeof expected));
    EXPECT_EQ(buffer.MaxValue, 0x01020304);  // the negative 0x80000000 does not count
}

TEST(SwapByteOrder, MaximumIsZeroWhenAllNegativeOrNoPixels)
{
    Timgbuffer negative;
    Fill<std::uint32_t>(negative, 2, 1, 4, {0x000000F0u, 0x000000FFu});  // big-endian: negative
    negative.SwapByteOrder();
    // The maximum starts from 0, so it stays 0 when every swapped value is negative.
    EXPECT_EQ(negative.MaxValue, 0);

    for (const std::int32_t size : {2, 4}) {
        Timgbuffer empty;
        // With Width 5, no height and no memory, both the 2-byte and the 4-byte swap still set
        // MaxValue to 0.
        empty.Width = 5;
        empty.BytesPerPixel = size;
        empty.SwapByteOrder();
        EXPECT_EQ(empty.MaxValue, 0) << size;
    }
}

TEST(SwapByteOrder, OneBytePixelsUnchangedAndSizeZeroBecomesTwo)
{
    Timgbuffer bytes;
    Fill<std::uint8_t>(bytes, 2, 1, 1, {1, 2});
    // One-byte pixels are neither changed nor ranged: MaxValue keeps the -1 that Fill left.
    bytes.SwapByteOrder();
    EXPECT_EQ(Pixels<std::uint8_t>(bytes), (std::vector<std::uint8_t> {1, 2}));
    EXPECT_EQ(bytes.MaxValue, -1);

    Timgbuffer unset;
    ASSERT_EQ(unset.Allocate(1, 1, 0), 0);
    unset.Data[0] = 0x12;
    // Size 0 is rewritten to 2 for good, and its single pixel's two bytes trade places, which
    // moves 0x12 into the other byte.
    unset.SwapByteOrder();
    EXPECT_EQ(unset.BytesPerPixel, 2);
    EXPECT_EQ(Pixels<std::uint16_t>(unset)[0], 0x1200);
    EXPECT_EQ(unset.MaxValue, 0x1200);
}

// A long odd-sized image exercises the vectorised body and its remainder.
TEST(SwapByteOrder, LongImagesMatchPerPixelSwap)
{
    Timgbuffer two, four;
    ASSERT_EQ(two.Allocate(37, 11, 2), 0);
    ASSERT_EQ(four.Allocate(37, 11, 4), 0);
    std::vector<std::uint16_t> twoExpected(37 * 11);
    std::vector<std::uint32_t> fourExpected(37 * 11);
    // Both maxima start at 0, as SwapByteOrder's does. fourMax compares as signed, so values with
    // the top bit set never raise it.
    std::int32_t twoMax = 0, fourMax = 0;
    for (int i = 0; i < 37 * 11; ++i) {
        // Each pixel gets a different product pattern. The 2-byte image takes its first two bytes,
        // and the 4-byte image takes all four.
        const std::uint32_t pattern = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
        std::memcpy(two.Data.get() + 2 * i, &pattern, 2);
        std::memcpy(four.Data.get() + 4 * i, &pattern, 4);
        // The expected values swap the pattern's low two bytes, or all four, with shifts,
        // independently of SwapByteOrder.
        twoExpected[i] = static_cast<std::uint16_t>(((pattern & 0xFF) << 8) | ((pattern >> 8) & 0xFF));
        fourExpected[i] = ((pattern & 0xFF) << 24) | ((pattern & 0xFF00) << 8) | ((pattern >> 8) & 0xFF00)
                | (pattern >> 24);
        twoMax = std::max<std::int32_t>(twoMax, twoExpected[i]);
        fourMax = std::max(fourMax, static_cast<std::int32_t>(fourExpected[i]));
    }
    two.SwapByteOrder();
    four.SwapByteOrder();
    EXPECT_EQ(Pixels<std::uint16_t>(two), twoExpected);
    EXPECT_EQ(Pixels<std::uint32_t>(four), fourExpected);
    EXPECT_EQ(two.MaxValue, twoMax);
    EXPECT_EQ(four.MaxValue, fourMax);
}

TEST(FlipVertical, ExchangesRowsForEveryPixelSize)
{
    for (const std::int32_t size : {1, 2, 4}) {
        SCOPED_TRACE(size);
        Timgbuffer buffer;
        ASSERT_EQ(buffer.Allocate(7, 5, size), 0);
        // Each pixel holds row × 10 + column, for example 53 at column 3 of row 5, so every row
        // differs from every other.
        for (std::int32_t row = 1; row <= 5; ++row)
            for (std::int32_t column = 1; column <= 7; ++column)
                buffer.SetPixel(column, row, row * 10 + column);
        std::vector<std::uint8_t> before(buffer.Data.get(), buffer.Data.get() + 35 * size);
        buffer.FlipVertical();
        for (std::int32_t row = 1; row <= 5; ++row) {
            // Row r must now hold what row 6 − r held, so row 3 stays and rows 1 and 5 trade. A
            // second flip must then restore the original bytes exactly.
            const std::int32_t from = 5 - row + 1;
            EXPECT_EQ(0,
                      std::memcmp(buffer.Data.get() + (row - 1) * 7 * size,
                                  before.data() + (from - 1) * 7 * size, 7 * size))
                    << "row " << row;
        }
        buffer.FlipVertical();
        EXPECT_EQ(0, std::memcmp(buffer.Data.get(), before.data(), before.size()));
    }
}

TEST(FlipVertical, ThreeRowsAndOneRow)
{
    Timgbuffer three;
    Fill<std::uint16_t>(three, 2, 3, 2, {1, 2, 3, 4, 5, 6});
    three.FlipVertical();
    // With an odd row count the middle row {3, 4} stays put, and a single row is left as it was.
    EXPECT_EQ(Pixels<std::uint16_t>(three), (std::vector<std::uint16_t> {5, 6, 3, 4, 1, 2}));

    Timgbuffer one;
    Fill<std::uint16_t>(one, 3, 1, 2, {1, 2, 3});
    one.FlipVertical();
    EXPECT_EQ(Pixels<std::uint16_t>(one), (std::vector<std::uint16_t> {1, 2, 3}));
}

TEST(FlipVertical, SizeZeroBecomesTwo)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(4, 3, 0), 0);
    // Pixel (1, 1) is element 0. After the flip it sits in row 3, at element (3 − 1) × 4 = 8, and
    // is read as a 2-byte pixel because the size became 2.
    buffer.SetPixel(1, 1, 300);
    buffer.FlipVertical();
    EXPECT_EQ(buffer.BytesPerPixel, 2);
    EXPECT_EQ(Pixels<std::uint16_t>(buffer)[8], 300);
}

TEST(FlipVertical, HeightBeyondTheMemoryNeverTouchesOutside)
{
    Timgbuffer buffer;
    Fill<std::uint8_t>(buffer, 2, 2, 1, {1, 2, 3, 4});
    buffer.Height = 1000;  // pairs whose lower row is not held are left alone
    // Row 1 pairs with row 1000 and row 2 with row 999. Neither partner is held, so nothing moves.
    buffer.FlipVertical();
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.Data.get(), buffer.Data.get() + 4),
              (std::vector<std::uint8_t> {1, 2, 3, 4}));
}

TEST(AddOffset16, LimitsTheSumToZeroThrough65535)
{
    struct Case {
        std::int32_t offset;
        std::int16_t value;
        std::uint16_t stored;
    };
    // Each pixel is read as int16, the offset is added in 32 bits, and the sum is limited to
    // 0..65535. So 32767 + 32768 = 65535 fits exactly, 40000 + 32767 = 72767 is cut to 65535, and
    // -100 + 50 is cut to 0. At the edges, kInt32Max + 1 wraps to kInt32Min and gives 0.
    const Case cases[] = {
            {32768, -32768, 0},     {32768, 0, 32768}, {32768, 32767, 65535}, {32768, -1, 32767},
            {1000, -1000, 0},       {1000, -1001, 0},  {1000, 100, 1100},     {40000, 32767, 65535},
            {-100, 50, 0},          {0, -1, 0},        {kInt32Max, 1, 0},  // the 32-bit sum wraps negative
            {kInt32Min, -1, 65535},                                        // and wraps positive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.value);
        Timgbuffer buffer;
        Fill<std::int16_t>(buffer, 1, 1, 2, {c.value});
        buffer.AddOffset16(c.offset);
        EXPECT_EQ(Pixels<std::uint16_t>(buffer)[0], c.stored);
    }
}

TEST(AddOffset32, AddsRoundedBzeroWithWrapAround)
{
    struct Case {
        double bzero;
        std::int32_t value;
        std::int32_t result;
    };
    // The amount added is k + 1, where k is bzero − 1 rounded to nearest. With 2.5, 1.5 rounds to
    // 2, so 10 + 3 = 13; with -0.5, -1.5 rounds to -2, so 10 − 1 = 9. For 2147483648, k + 1 =
    // 2^31, which turns 0 into kInt32Min. With 1e-300, k = -1 and nothing is added. Infinities and
    // NaN leave the pixel alone.
    const Case cases[] = {
            {2147483648.0, 0, kInt32Min},
            {2147483648.0, kInt32Min, 0},
            {2147483648.0, -1, kInt32Max},
            {2147483649.0, 5, 5},  // above 2^31: nothing
            {2.5, 10, 13},
            {3.5, 10, 13},  // halves of bzero - 1 to even
            {1.5, 10, 11},
            {0.5, 10, 11},
            {-0.5, 10, 9},
            {1000.0, -3, 997},
            {1000.0, kInt32Max, kInt32Min + 999},
            {-1000.0, kInt32Min, kInt32Max - 999},
            {0.0, 7, 7},
            {1e-300, 7, 7},
            {2147483647.4, 1, kInt32Min},
            // bzero - 1 outside the 32-bit range: k + 1 is added modulo 2^32
            {-3e9, 0, static_cast<std::int32_t>(std::uint32_t(std::int64_t {-3000000000}))},
            {-1099511627781.0, 5, static_cast<std::int32_t>(std::uint32_t(std::int64_t {-1099511627776}))},
            {-1e300, 5, 6},  // -1e300 is a multiple of 2^32, so k + 1 leaves 1
            {-std::numeric_limits<double>::infinity(), 5, 5},
            {std::numeric_limits<double>::infinity(), 5, 5},
            {std::nan(""), 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bzero << " + " << c.value);
        Timgbuffer buffer;
        Fill<std::int32_t>(buffer, 1, 1, 4, {c.value});
        buffer.AddOffset32(c.bzero);
        EXPECT_EQ(Pixels<std::int32_t>(buffer)[0], c.result);
    }
}

TEST(AddOffset32, OnlyFourBytePixels)
{
    Timgbuffer buffer;
    Fill<std::uint16_t>(buffer, 2, 1, 2, {1, 2});
    // A 2-byte image is left untouched even by a bzero that would change 4-byte pixels.
    buffer.AddOffset32(1000.0);
    EXPECT_EQ(Pixels<std::uint16_t>(buffer), (std::vector<std::uint16_t> {1, 2}));
}

TEST(AddOffset, EveryPixelOfALongImage)
{
    Timgbuffer sixteen, thirtyTwo;
    ASSERT_EQ(sixteen.Allocate(13, 9, 2), 0);
    ASSERT_EQ(thirtyTwo.Allocate(13, 9, 4), 0);
    auto pattern32 = [](std::uint32_t i) { return i * 36028797u - 5u; };
    for (std::uint32_t i = 0; i < 13 * 9; ++i) {
        // Each 16-bit pixel is i × 613 shifted down by 32768 as int16, so adding 32768 must give
        // back i × 613 modulo 65536. For example, i = 116 gives 71108, which is stored as 5572.
        const auto v16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 613u + 32768u));
        const std::uint32_t v32 = pattern32(i);
        std::memcpy(sixteen.Data.get() + 2 * i, &v16, 2);
        std::memcpy(thirtyTwo.Data.get() + 4 * i, &v32, 4);
    }
    sixteen.AddOffset16(32768);
    // Adding 2^31 modulo 2^32 is the same as flipping the top bit, which the check below relies
    // on.
    thirtyTwo.AddOffset32(2147483648.0);
    const std::vector<std::uint16_t> values16 = Pixels<std::uint16_t>(sixteen);
    const std::vector<std::uint32_t> values32 = Pixels<std::uint32_t>(thirtyTwo);
    for (std::uint32_t i = 0; i < 13 * 9; ++i) {
        EXPECT_EQ(values16[i], static_cast<std::uint16_t>(i * 613u)) << i;
        EXPECT_EQ(values32[i], pattern32(i) ^ 0x80000000u) << i;
    }
}

// Memory put into Data other than through Allocate is not known to the buffer: the
// pixel operations then treat it as holding nothing rather than trusting the sizes.
TEST(HeldMemory, MemoryNotFromAllocateIsNotTouched)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(2, 2, 2), 0);
    // Obtained while the old memory still exists, so it cannot come back at the same address.
    auto* foreign = static_cast<std::uint8_t*>(std::calloc(8, 1));
    // Data now points at memory that Allocate did not provide, and each call that follows must
    // leave it alone. Byte 0 keeps its 5, and bytes 2 and 3, where SetPixel(2, 1) would write,
    // stay 0.
    buffer.Data.reset(foreign);
    buffer.Data[0] = 5;
    buffer.SetPixel(2, 1, 9);
    buffer.FlipVertical();
    buffer.AddOffset16(32768);
    buffer.SwapByteOrder();
    EXPECT_EQ(buffer.Data[0], 5);
    EXPECT_EQ(buffer.Data[2], 0);
}

// Inside Width × Height and the memory held: the pixel's first byte; anywhere else null.
TEST(PixelAddress, PixelsInsideTheSizesAndTheMemoryOnly)
{
    Timgbuffer buffer;
    ASSERT_EQ(buffer.Allocate(3, 2, 4), 0);
    const std::uint8_t* data = buffer.Data.get();
    // Offsets are ((row − 1) × Width + column − 1) × 4, so (3, 1) is 8, (1, 2) is 12 and (3, 2) is
    // 20.
    EXPECT_EQ(buffer.PixelAddress(1, 1), data);
    EXPECT_EQ(buffer.PixelAddress(3, 1), data + 8);
    EXPECT_EQ(buffer.PixelAddress(1, 2), data + 12);
    EXPECT_EQ(buffer.PixelAddress(3, 2), data + 20);
    // Columns and rows outside 1..3 and 1..2 give null, including the pair kInt32Min, kInt32Max.
    for (const auto& [column, row] : {std::pair {0, 1}, std::pair {4, 1}, std::pair {1, 0}, std::pair {1, 3},
                                      std::pair {kInt32Min, kInt32Max}})
        EXPECT_EQ(buffer.PixelAddress(column, row), nullptr) << column << ", " << row;

    buffer.Height = 3;  // sizes beyond the memory held
    EXPECT_EQ(buffer.PixelAddress(1, 3), nullptr);
    buffer.Height = 2;
    buffer.BytesPerPixel = 8;  // a pixel size for which the memory holds the first row only
    // The 24 bytes held fit three 8-byte pixels. (3, 1) starts at 16, while row 2 would start at
    // 24, past the end.
    EXPECT_EQ(buffer.PixelAddress(3, 1), data + 16);
    EXPECT_EQ(buffer.PixelAddress(1, 2), nullptr);
    // A negative pixel size gives null even for the first pixel.
    buffer.BytesPerPixel = -4;
    EXPECT_EQ(buffer.PixelAddress(1, 1), nullptr);
}

}  // namespace
