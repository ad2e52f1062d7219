// The indices Render produces: the documented examples, and the fast mapping checked
// against the extended-precision reference on random images and levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "display/bitmap256.h"
#include "display/levelmap.h"
#include "tests/display/render_reference.h"
#include "tests/display/display_scopes.h"

namespace {
using display_test::FillImage;
using display_test::GreyPalette;
using display_test::PictureIndices;
using display_test::ReferenceRows;

// The int32 extremes serve as both levels and pixel values, where differences of levels overflow
// 32 bits.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// One row of pixels with the indices Render must give for it. The same row is also checked against
// ReferenceRows, so each example pins down both.
struct MappingExample {
    const char* what;
    std::int32_t bytesPerPixel;
    bool isUnsigned;
    std::int32_t maxValue;
    // Any value other than 256, such as 0, gives top index 255 in ReferenceRows.
    std::int32_t screenPalette;  // SIZEPALETTE: 256 gives top index 127
    std::int32_t lower;
    std::int32_t upper;
    // Each value is stored as its low 8, 16 or 32 bits, so 0xFFFF on a signed 2-byte image reads
    // back as -1.
    std::vector<std::int64_t> values;  // one row
    // May be shorter than the padded row; the test fills the rest with 0.
    std::vector<std::uint8_t> indices;
};

// Worked trace, "signed 16-bit data": lower -2, upper 98, scale 255/100. Then -1 gives d 1 and
// 2.55, so 3; 47 gives d 49 and 124.95, so 125; 32767 clamps to 255. For the 1-byte screen-256
// case, upper 5 becomes 11, scale is 127, and 11 gives 127.
const MappingExample kExamples[] = {
        {"scale 2.55 held as a float: 127.4999976 gives 127", 2, true, 1000, 0, 100, 200, {150}, {127}},
        {"scale 25.5: 76.5 and 127.5 round to even", 2, true, 1000, 0, 0, 10, {3, 5}, {76, 128}},
        {"top 127: scale 0.5, 0.5 rounds to 0",
         2,
         true,
         1000,
         256,
         0,
         254,
         {1, 3, 254, 300},
         {0, 2, 127, 127}},
        {"upper equal to lower: divisor 1",
         2,
         true,
         1000,
         0,
         100,
         100,
         {99, 100, 101, 5000},
         {0, 0, 255, 255}},
        {"upper below lower: divisor 1", 2, true, 1000, 0, 100, 50, {99, 100, 101, 5000}, {0, 0, 255, 255}},
        {"upper below lower on a 256-entry screen", 1, true, 255, 256, 10, 5, {10, 11, 255}, {0, 127, 127}},
        {"MaxValue - lower of 1: all 0", 2, true, 101, 0, 100, 200, {101, 200, 65535}, {0, 0, 0}},
        {"MaxValue - lower of 0: all 0", 2, true, 100, 0, 100, 200, {150, 65535}, {0, 0}},
        {"MaxValue - lower of 2: mapped", 2, true, 102, 0, 100, 200, {102, 200}, {5, 255}},
        {"values at and below lower: 0", 2, true, 1000, 0, 100, 200, {0, 99, 100}, {0, 0, 0}},
        {"unsigned: -50 and -100 are 500 and 1000",
         2,
         true,
         1000,
         0,
         -50,
         -100,
         {500, 750, 1000},
         {0, 127, 255}},
        {"signed: -50 and -100 used as they are", 2, false, 1000, 0, -50, -100, {0, 500}, {255, 255}},
        {"signed 16-bit data: 0xFFFF is -1, the lower level -2 and below are 0",
         2,
         false,
         100,
         0,
         -2,
         98,
         {0xFFFF, 0xFFFE, 0x8000, 0x7FFF, 47},
         {3, 0, 0, 255, 125}},
        {"pixel size 0 reads 16-bit values", 0, true, 65535, 0, 0, 65535, {65535, 257, 0}, {255, 1, 0}},
        {"1-byte pixels", 1, true, 255, 0, 0, 255, {0, 1, 128, 255}, {0, 1, 128, 255}},
        {"32-bit far above upper, divisor 1: top",
         4,
         false,
         kMax32,
         0,
         kMin32,
         kMin32,
         {kMax32, kMin32, kMin32 + 1},
         {255, 0, 255}},
        {"32-bit below a negative lower: 0",
         4,
         false,
         5000,
         0,
         -1000,
         1000,
         {-1001, -1000, kMin32, 1000},
         {0, 0, 0, 255}},
        {"pixel size 3: nothing mapped", 3, false, 1000, 0, -10, 10, {0, 0}, {0, 0}},
};

// Lets gtest print an example's description rather than its raw bytes in failure messages.
void PrintTo(const MappingExample& e, std::ostream* os) { *os << e.what; }

class RenderExample : public testing::TestWithParam<MappingExample> { };

// Renders one row through the full Render path, then reads the picture back as palette indices.
TEST_P(RenderExample, GivesTheDocumentedIndices)
{
    const MappingExample& e = GetParam();
    Timgbuffer image;
    FillImage(image, static_cast<std::int32_t>(e.values.size()), 1, e.bytesPerPixel, e.values);
    image.IsUnsigned = e.isUnsigned;
    // Per the reference, IsUnsigned picks how 2-byte pixels are read and turns negative levels
    // into percentages of MaxValue. MaxValue - lower below 2 makes the scale 0.
    image.MaxValue = e.maxValue;
    TBitmap256 bitmap;
    bitmap.Render(image, e.lower, e.upper, GreyPalette(e.screenPalette));

    const std::vector<std::uint8_t> picture = PictureIndices(bitmap);
    // In the reference, a row's stride is the width rounded up to a multiple of 4, e.g. 4 bytes
    // for a 1-pixel row.
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(IndexRowStride(image.Width)));
    std::vector<std::uint8_t> expected = e.indices;
    expected.resize(picture.size(), 0);  // padding columns show index 0
    EXPECT_EQ(picture, expected);
    EXPECT_EQ(picture, ReferenceRows(image, e.lower, e.upper, e.screenPalette));
}

// The descriptions contain spaces, so the names are built from the index to stay valid test names.
INSTANTIATE_TEST_SUITE_P(Examples, RenderExample, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<MappingExample>& info) {
                             return "Example" + std::to_string(info.index);
                         });

// On unsigned data, -50 means 50% of MaxValue 1000, which is 500, and -100 means 1000. Signed data
// keeps the levels as given.
TEST(MakeLevelMapping, TurnsNegativeLevelsOfUnsignedDataIntoPercentages)
{
    Timgbuffer image;
    image.MaxValue = 1000;
    image.IsUnsigned = true;
    LevelMapping mapping = MakeLevelMapping(image, -50, -100, 255);
    EXPECT_EQ(mapping.lower, 500);
    EXPECT_EQ(mapping.upper, 1000);
    image.IsUnsigned = false;
    mapping = MakeLevelMapping(image, -50, -100, 255);
    EXPECT_EQ(mapping.lower, -50);
    EXPECT_EQ(mapping.upper, -100);
}

// -kMin32 is 2^31. Times 655.35 that is far above int32, so it holds at kMax32; with a negative
// MaxValue it holds at kMin32.
TEST(MakeLevelMapping, HoldsPercentagesBeyondThe32BitRangeAtItsEnds)
{
    Timgbuffer image;
    image.IsUnsigned = true;
    image.MaxValue = 65535;
    EXPECT_EQ(MakeLevelMapping(image, kMin32, 0, 255).lower, kMax32);
    image.MaxValue = -65535;
    EXPECT_EQ(MakeLevelMapping(image, kMin32, 0, 255).lower, kMin32);
}

TEST(MakeLevelMapping, NeverWrapsTheDifferenceOfExtremeLevels)
{
    Timgbuffer image;
    image.IsUnsigned = false;
    image.MaxValue = kMax32;
    // upper - lower is 2^32 - 1: a small positive scale, not a negative one.
    const LevelMapping full = MakeLevelMapping(image, kMin32, kMax32, 255);
    // 255 / (2^32 - 1) is about 5.9e-8.
    EXPECT_GT(full.scale, 0.0f);
    EXPECT_LT(full.scale, 1e-7f);
    // lower + 1 would overflow: the divisor is still 1.
    EXPECT_EQ(MakeLevelMapping(image, kMax32 - 2, kMax32 - 2, 255).scale, 255.0f);
    // MaxValue - lower beyond 32 bits still counts as at least 2.
    EXPECT_EQ(MakeLevelMapping(image, kMin32, kMin32, 127).scale, 127.0f);
}

// ---- random images and levels against the reference ----

struct RandomSetup {
    std::int32_t bytesPerPixel;
    std::int32_t screenPalette;
};

void PrintTo(const RandomSetup& s, std::ostream* os)
{
    *os << "pixel size " << s.bytesPerPixel << ", SIZEPALETTE " << s.screenPalette;
}

// Runs 400 random trials per pixel size and screen, each compared against ReferenceRows.
class RenderAgainstReference : public testing::TestWithParam<RandomSetup> {
protected:
    // Fixed seed plus a per-setup offset (2256 for size 2 on a 256 screen), so every setup repeats
    // its own sequence.
    std::mt19937_64 rng {0x5eed0000u
                         + static_cast<unsigned>(GetParam().bytesPerPixel * 1000 + GetParam().screenPalette)};

    // Both ends are included.
    std::int64_t Uniform(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
    }

    // A quarter of values land within 3 of near, a quarter at the extremes (within 3 of either
    // int32 end for 4-byte pixels, otherwise 0..3), and half anywhere in the pixel's range.
    std::int64_t PixelValue(std::int32_t size, std::int64_t near)
    {
        switch (Uniform(0, 3)) {
            case 0:
                return near + Uniform(-3, 3);
            case 1:
                return size == 4 ? (Uniform(0, 1) ? kMax32 - Uniform(0, 3) : kMin32 + Uniform(0, 3))
                                 : Uniform(0, 3);
            default:
                return size == 1 ? Uniform(0, 255) : size == 4 ? Uniform(kMin32, kMax32) : Uniform(0, 65535);
        }
    }

    // top × 2^k makes the scale 2^-k, and 10 makes it 25.5 for top 255: products of
    // exactly i + 1/2 with i even and odd, where rounding half to even decides.
    std::int64_t TieDivisor(std::int32_t screenPalette)
    {
        // Matches the top index that ReferenceRows picks for the screen.
        const std::int64_t top = screenPalette == 256 ? 127 : 255;
        // Example: 255 << 3 = 2040 gives a scale of exactly 1/8.
        return Uniform(0, 3) == 0 ? 10 : top << Uniform(0, 12);
    }

    // One sixth are negative percentages 1..250, one sixth lie within 2 of an int32 end, and the
    // rest fall in -range/4..range.
    std::int32_t Level(std::int64_t range)
    {
        switch (Uniform(0, 5)) {
            case 0:
                return static_cast<std::int32_t>(-Uniform(1, 250));  // percentages for unsigned data
            case 1:
                return Uniform(0, 1) ? kMax32 - static_cast<std::int32_t>(Uniform(0, 2))
                                     : kMin32 + static_cast<std::int32_t>(Uniform(0, 2));
            default:
                return static_cast<std::int32_t>(Uniform(-range / 4, range));
        }
    }
};

TEST_P(RenderAgainstReference, RandomImagesAndLevels)
{
    const RandomSetup setup = GetParam();
    const Palette palette = GreyPalette(setup.screenPalette);
    // Size 0 stores 2-byte pixels, so it shares the 65535 range.
    const std::int64_t range = setup.bytesPerPixel == 1 ? 255 : setup.bytesPerPixel == 4 ? kMax32 : 65535;
    for (int trial = 0; trial < 400; ++trial) {
        std::int32_t lower = Level(range);
        std::int32_t upper = Level(range);
        if (trial % 3 == 0)  // divisors that make many exact halves: the ties
            upper = static_cast<std::int32_t>(
                    std::min<std::int64_t>(kMax32, lower + TieDivisor(setup.screenPalette)));
        const auto width = static_cast<std::int32_t>(Uniform(1, 13));
        const auto height = static_cast<std::int32_t>(Uniform(1, 4));
        std::vector<std::int64_t> values;
        for (int k = 0; k < width * height; ++k)
            values.push_back(PixelValue(setup.bytesPerPixel, Uniform(lower, std::max(lower, upper))));
        Timgbuffer image;
        FillImage(image, width, height, setup.bytesPerPixel, values);
        image.IsUnsigned = Uniform(0, 1) == 1;
        // A third of trials put MaxValue - lower in -1..3, on both sides of the threshold of 2
        // below which the scale is 0.
        image.MaxValue = Uniform(0, 2) == 0 ? static_cast<std::int32_t>(lower + Uniform(-1, 3))
                                            : static_cast<std::int32_t>(Uniform(-range / 4, range));
        TBitmap256 bitmap;
        bitmap.Render(image, lower, upper, palette);
        // Stops at the first failing trial and prints the inputs needed to repeat it.
        ASSERT_EQ(PictureIndices(bitmap), ReferenceRows(image, lower, upper, setup.screenPalette))
                << "trial " << trial << " lower " << lower << " upper " << upper << " MaxValue "
                << image.MaxValue << " unsigned " << image.IsUnsigned << " width " << width;
    }
}

// Size 0 is run only with the 255-top screen.
INSTANTIATE_TEST_SUITE_P(PixelSizesAndScreens, RenderAgainstReference,
                         testing::Values(RandomSetup {1, 0}, RandomSetup {1, 256}, RandomSetup {2, 0},
                                         RandomSetup {2, 256}, RandomSetup {0, 0}, RandomSetup {4, 0},
                                         RandomSetup {4, 256}),
                         [](const testing::TestParamInfo<RandomSetup>& info) {
                             return "Size" + std::to_string(info.param.bytesPerPixel) + "Screen"
                                     + std::to_string(info.param.screenPalette);
                         });

// Every 16-bit value through the table, for levels across the whole value range.
TEST(RenderAgainstReferenceTables, EverySixteenBitValue)
{
    std::mt19937 rng(7);
    // 256 × 256 pixels hold each 16-bit value exactly once: row y, column x holds y × 256 + x. A
    // width of 256 leaves no padding.
    std::vector<std::int64_t> values(65536);
    for (std::size_t v = 0; v < values.size(); ++v)
        values[v] = static_cast<std::int64_t>(v);
    Timgbuffer image;
    FillImage(image, 256, 256, 2, values);
    image.MaxValue = 65535;
    // Levels reach past ±65535: negative ones act as percentages on unsigned trials, and large
    // ones lie above every value.
    std::uniform_int_distribution<std::int32_t> level(-70000, 70000);
    for (int trial = 0; trial < 40; ++trial) {
        const std::int32_t lower = level(rng);
        const std::int32_t screen = trial % 5 == 0 ? 256 : 0;
        // At most 255 << 12 = 1044480, so lower + tieDivisor stays well inside int32.
        const std::int32_t tieDivisor = (screen == 256 ? 127 : 255) << (trial % 13);  // scale 2^-k
        // Odd trials take a random upper, which may fall below lower.
        const std::int32_t upper = trial % 2 ? level(rng) : lower + tieDivisor;
        // On signed trials, 32768..65535 read as negative values.
        image.IsUnsigned = trial % 3 != 0;
        const Palette palette = GreyPalette(screen);
        TBitmap256 bitmap;
        bitmap.Render(image, lower, upper, palette);
        ASSERT_EQ(PictureIndices(bitmap), ReferenceRows(image, lower, upper, screen))
                << "lower " << lower << " upper " << upper;
    }
}

// 32-bit values on both sides of each rounding boundary d × scale = i + 1/2.
TEST(RenderAgainstReferenceTables, ThirtyTwoBitValuesAtRoundingBoundaries)
{
    std::mt19937_64 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        const std::int64_t divisor
                = std::uniform_int_distribution<std::int64_t>(1, 0xFFFFFFFFLL)(rng) >> (trial % 32);
        const std::int32_t lower = kMin32;
        const auto upper = static_cast<std::int32_t>(
                std::min<std::int64_t>(kMax32, lower + std::max<std::int64_t>(divisor, 1)));
        const std::int32_t screen = trial % 2 ? 256 : 0;
        const long double top = screen == 256 ? 127 : 255;
        // Computed as the reference does it: top over the 64-bit difference in extended precision,
        // then rounded to float.
        const auto scale = static_cast<float>(top / static_cast<long double>(upper - std::int64_t {lower}));
        std::vector<std::int64_t> values;
        for (int i = 0; i < 8; ++i) {
            const long double index = std::uniform_int_distribution<int>(0, static_cast<int>(top))(rng);
            // d is the truncated distance where d × scale reaches index + 1/2. Example: divisor
            // 510 with top 255 gives scale 0.5; index 3 gives d 7, and lower + 6, 7, 8 map to 3, 4
            // (3.5 rounds to even), 4.
            const auto d = static_cast<std::int64_t>((index + 0.5L) / scale);
            for (std::int64_t step = -1; step <= 1; ++step)
                values.push_back(std::clamp<std::int64_t>(lower + d + step, kMin32, kMax32));
        }
        Timgbuffer image;
        FillImage(image, static_cast<std::int32_t>(values.size()), 1, 4, values);
        image.IsUnsigned = false;
        // MaxValue - kMin32 is far above 2, so the scale is never forced to 0.
        image.MaxValue = kMax32;
        const Palette palette = GreyPalette(screen);
        TBitmap256 bitmap;
        bitmap.Render(image, lower, upper, palette);
        ASSERT_EQ(PictureIndices(bitmap), ReferenceRows(image, lower, upper, screen)) << "upper " << upper;
    }
}
// Both methods of MapIndexRows against the reference, on rows wide enough for the vector
// forms of the arithmetic and with tails past them: every 8- and 16-bit value, for levels
// across and beyond the value range, divisors that make exact halves, both top indices.
TEST(MapIndexRowsMethods, EveryEightAndSixteenBitValueByEitherMethod)
{
    // Widths 259 and 263 are not multiples of 4, so every row has padding and a tail.
    struct Shape {
        std::int32_t bytesPerPixel;
        std::int32_t width;
        std::int32_t height;
        std::int64_t range;
    };
    std::mt19937 rng(23);
    for (const Shape shape : {Shape {1, 259, 3, 256}, Shape {2, 263, 250, 65536}}) {
        std::vector<std::int64_t> values(static_cast<std::size_t>(shape.width) * shape.height);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = static_cast<std::int64_t>(k * 7 % shape.range);  // 7 is prime to both ranges
        Timgbuffer image;
        FillImage(image, shape.width, shape.height, shape.bytesPerPixel, values);
        image.MaxValue = static_cast<std::int32_t>(shape.range - 1);
        std::uniform_int_distribution<std::int64_t> level(-shape.range, 2 * shape.range);
        for (int trial = 0; trial < 60; ++trial) {
            const std::int32_t screen = trial % 4 == 0 ? 256 : 0;
            const std::int32_t top = screen == 256 ? 127 : 255;
            auto lower = static_cast<std::int32_t>(level(rng));
            // Even trials use top << 0..8, giving scales of exactly 2^-k.
            auto upper = static_cast<std::int32_t>(trial % 2 ? level(rng) : lower + (top << (trial % 9)));
            // Trials 7, 22, 37 and 52; the odd ones span about 2^32, the even ones have a divisor
            // of 10.
            if (trial % 15 == 7) {
                lower = kMin32 + trial;  // differences beyond 31 bits
                upper = trial % 2 ? kMax32 : lower + 10;
            }
            image.IsUnsigned = trial % 3 != 0;
            // Computed once and shared by both methods, with the mapping built using the top that
            // matches the screen.
            const std::vector<std::uint8_t> expected = ReferenceRows(image, lower, upper, screen);
            const LevelMapping mapping = MakeLevelMapping(image, lower, upper, top);
            for (const MappingMethod method : {MappingMethod::Arithmetic, MappingMethod::Table}) {
                // Starts zeroed, like the reference's padding, so padding bytes MapIndexRows does
                // not write still compare equal.
                std::vector<std::uint8_t> rows(expected.size(), 0);
                MapIndexRows(image, mapping, rows.data(), IndexRowStride(shape.width), method);
                ASSERT_EQ(rows, expected)
                        << "pixel size " << shape.bytesPerPixel << " method " << static_cast<int>(method)
                        << " lower " << lower << " upper " << upper;
            }
        }
    }
}
}  // namespace
