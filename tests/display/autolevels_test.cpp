// Automatic levels: the percentile choices exact against a sorted copy of the pixels for
// every pixel size and range (32-bit ranges wide enough to need the second pass among
// them), the images that give defined levels without much to go on, the units pixels are
// read in, and where zscale takes its samples in either row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "display/autolevels.h"
#include "display/orderstatistics.h"
#include "display/pixelvalues.h"
#include "render_reference.h"
#include "sorted_pixels.h"
#include "tests/common/case_names.h"

namespace {
using display_test::FillImage;
using display_test::Percentile;
using display_test::SortedPixels;

// These two serve both as the ends of the 32-bit type's range when outliers are drawn and as
// extreme pixel values in the edge cases below.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// kCentral and kTailHundredths pair by index: Central999 leaves 5 hundredths of a percent in each
// tail, so its lower level is checked against Percentile(sorted, 5) and its upper against
// Percentile(sorted, 9995); Central98 leaves 100, giving ranks 100 and 9900.
constexpr AutoContrast kCentral[] = {AutoContrast::Central999, AutoContrast::Central995,
                                     AutoContrast::Central99, AutoContrast::Central98};
constexpr std::int64_t kTailHundredths[] = {5, 25, 50, 100};  // hundredths of a percent

// One parameter set: each pixel is uniform in [low, high], except that a share `outliers` of them
// is drawn over the whole range of the pixel type.
struct RandomImages {
    const char* what;
    std::int32_t bytesPerPixel;
    std::int64_t low;
    std::int64_t high;
    double outliers;  // share of pixels anywhere in the type's range
};

// Lets gtest print a failing case by its `what` text instead of its bytes.
void PrintTo(const RandomImages& r, std::ostream* os) { *os << r.what; }

class PercentilesOnRandomImages : public testing::TestWithParam<RandomImages> { };

TEST_P(PercentilesOnRandomImages, EqualTheSortedPixels)
{
    const RandomImages setup = GetParam();
    // The seed comes from the parameters, so each case repeats its images from run to run while
    // cases differ: "16-bit sky" gives 2 * 1000 + 1100 % 1000 = 2100.
    std::mt19937_64 rng(static_cast<std::uint64_t>(setup.bytesPerPixel * 1000 + setup.high % 1000));
    // Only 4-byte pixels are signed here; 1-byte pixels span 0..255, and every other size,
    // including 0, falls back to 0..65535.
    const std::int64_t typeLow = setup.bytesPerPixel == 4 ? kMin32 : 0;
    const std::int64_t typeHigh = setup.bytesPerPixel == 1 ? 255 : setup.bytesPerPixel == 4 ? kMax32 : 65535;
    // Twenty-five images of 1–90 by 1–40 pixels, from a single pixel up to 3600, so the tails hold
    // anything from no pixel to a few dozen.
    for (int trial = 0; trial < 25; ++trial) {
        const auto width = std::uniform_int_distribution<std::int32_t>(1, 90)(rng);
        const auto height = std::uniform_int_distribution<std::int32_t>(1, 40)(rng);
        std::vector<std::int64_t> values;
        // With an outlier share of 0.0 the draw below 0 never succeeds, so those cases keep every
        // pixel within [low, high].
        for (std::int32_t k = 0; k < width * height; ++k)
            values.push_back(
                    std::uniform_real_distribution<>(0, 1)(rng) < setup.outliers
                            ? std::uniform_int_distribution<std::int64_t>(typeLow, typeHigh)(rng)
                            : std::uniform_int_distribution<std::int64_t>(setup.low, setup.high)(rng));
        Timgbuffer image;
        FillImage(image, width, height, setup.bytesPerPixel, values);
        const std::vector<std::int64_t> sorted = SortedPixels(image);
        // One AutoLevels is asked for every choice; the free AutomaticLevels must give the same
        // lower level for the same image, choice and row order.
        const AutoLevels levels(image);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const DisplayLevels minMax
                = levels.Levels(AutoContrast::MinMax, image, BufferRowOrder::LastFileRowFirst);
        // MinMax must give exactly the smallest and largest pixel of the sorted copy.
        EXPECT_EQ(minMax.lower, sorted.front());
        EXPECT_EQ(minMax.upper, sorted.back());
        for (std::size_t c = 0; c < std::size(kCentral); ++c) {
            const DisplayLevels central = levels.Levels(kCentral[c], image, BufferRowOrder::LastFileRowFirst);
            EXPECT_EQ(central.lower, Percentile(sorted, kTailHundredths[c])) << AutoContrastName(kCentral[c]);
            EXPECT_EQ(central.upper, Percentile(sorted, 10000 - kTailHundredths[c]))
                    << AutoContrastName(kCentral[c]);
            EXPECT_EQ(AutomaticLevels(image, kCentral[c], BufferRowOrder::LastFileRowFirst).lower,
                      central.lower);
        }
    }
}

// "32-bit whole range" spreads pixels over all of int32, the case the second pass exists for; the
// last argument turns each `what` into the test's name.
INSTANTIATE_TEST_SUITE_P(PixelSizesAndRanges, PercentilesOnRandomImages,
                         testing::Values(RandomImages {"8-bit", 1, 0, 255, 0.0},
                                         RandomImages {"8-bit sky", 1, 20, 40, 0.01},
                                         RandomImages {"16-bit", 2, 0, 65535, 0.0},
                                         RandomImages {"16-bit sky", 2, 1000, 1100, 0.02},
                                         RandomImages {"pixel size 0", 0, 0, 65535, 0.0},
                                         RandomImages {"32-bit narrow", 4, -30000, 30000, 0.0},
                                         RandomImages {"32-bit whole range", 4, kMin32, kMax32, 0.0},
                                         RandomImages {"32-bit sky and stars", 4, 90000, 110000, 0.05}),
                         [](const auto& info) { return CaseName(info.param.what); });

// Every rank of 32-bit images whose bins hold many values, against the sorted pixels:
// spread over the whole range (the ranks fall in more bins than one pass refines), a
// crowd with far outliers (bins holding fewer pixels than values: gathered), a crowd with
// near outliers (bins holding more: counted value by value).
TEST(ValuesAtRanks, EveryRankOfWideThirtyTwoBitImages)
{
    std::mt19937_64 rng(5);
    // Draws an integer in [low, high], both ends included.
    const auto uniform = [&rng](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
    };
    for (int trial = 0; trial < 30; ++trial) {
        // trial % 3 chooses the image: 0 spreads every pixel over ±kMax32; 1 keeps a crowd in
        // 1000..1100 with every 50th pixel over ±kMax32; 2 does the same with outliers only over
        // ±2^17 = ±131072.
        const std::int64_t outlier = trial % 3 == 2 ? std::int64_t {1} << 17 : kMax32;
        std::vector<std::int64_t> values;
        // 600 values fill the 30 × 20 image below.
        for (int k = 0; k < 600; ++k)
            values.push_back(k % 50 == 0 || trial % 3 == 0 ? uniform(-outlier, outlier)
                                                           : 1000 + uniform(0, 100));
        Timgbuffer image;
        FillImage(image, 30, 20, 4, values);
        const PixelCounts counts = CountPixels(image);
        // The test needs CountPixels to report a positive shift for these images, so ValuesAtRanks
        // is exercised on bins that hold many values.
        ASSERT_GT(counts.shift, 0);
        // Ranks run 599 down to 0, each once, so found[r] must follow the order asked for, not the
        // sorted order.
        std::vector<std::int64_t> ranks(values.size());
        for (std::size_t r = 0; r < ranks.size(); ++r)
            ranks[r] = static_cast<std::int64_t>(ranks.size() - 1 - r);  // any order
        const std::vector<std::int32_t> found = ValuesAtRanks(image, counts, ranks);
        const std::vector<std::int64_t> sorted = SortedPixels(image);
        for (std::size_t r = 0; r < ranks.size(); ++r)
            ASSERT_EQ(found[r], sorted[static_cast<std::size_t>(ranks[r])])
                    << "trial " << trial << " rank " << ranks[r];
    }
}

// One image with the levels every AutoContrast, in both row orders, must give; a width of 0 leaves
// the buffer as constructed.
struct Edge {
    const char* what;
    std::int32_t bytesPerPixel;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::int64_t> values;
    DisplayLevels everyChoice;  // what all six choices give
};

void PrintTo(const Edge& e, std::ostream* os) { *os << e.what; }

class AutoLevelsEdge : public testing::TestWithParam<Edge> { };

TEST_P(AutoLevelsEdge, EveryChoiceGivesDefinedLevels)
{
    const Edge& e = GetParam();
    Timgbuffer image;
    if (e.width > 0)
        FillImage(image, e.width, e.height, e.bytesPerPixel, e.values);
    image.IsUnsigned = false;  // as a FITS load leaves signed data: the pixels are read alike
    const AutoLevels levels(image);
    // Each choice is asked in both row orders, so zscale's sampling order cannot change these
    // results either.
    for (const AutoContrast choice : kAutoContrasts)
        for (const BufferRowOrder order :
             {BufferRowOrder::FirstFileRowFirst, BufferRowOrder::LastFileRowFirst}) {
            const DisplayLevels got = levels.Levels(choice, image, order);
            EXPECT_EQ(got.lower, e.everyChoice.lower) << AutoContrastName(choice);
            EXPECT_EQ(got.upper, e.everyChoice.upper) << AutoContrastName(choice);
        }
}

// An unknown pixel size (3) gives 0 and 0; one pixel or all-equal pixels give that value at both
// ends; signed 16-bit -1 must stay -1, not 65535.
INSTANTIATE_TEST_SUITE_P(
        Images, AutoLevelsEdge,
        testing::Values(
                Edge {"no pixels", 2, 0, 0, {}, {0, 0}}, Edge {"pixel size 3", 3, 4, 4, {}, {0, 0}},
                Edge {"one 8-bit pixel", 1, 1, 1, {200}, {200, 200}},
                Edge {"one 16-bit pixel", 2, 1, 1, {32767}, {32767, 32767}},
                Edge {"one 32-bit pixel", 4, 1, 1, {kMin32}, {kMin32, kMin32}},
                Edge {"all the lowest 32-bit value",
                      4,
                      7,
                      5,
                      std::vector<std::int64_t>(35, kMin32),
                      {kMin32, kMin32}},
                Edge {"all the highest 32-bit value",
                      4,
                      7,
                      5,
                      std::vector<std::int64_t>(35, kMax32),
                      {kMax32, kMax32}},
                Edge {"all equal 16-bit", 2, 40, 30, std::vector<std::int64_t>(1200, 4321), {4321, 4321}},
                Edge {"signed 16-bit -1 is read as -1", 2, 3, 2, std::vector<std::int64_t>(6, -1), {-1, -1}},
                Edge {"the lowest signed 16-bit value",
                      2,
                      2,
                      2,
                      std::vector<std::int64_t>(4, -32768),
                      {-32768, -32768}}),
        [](const auto& info) { return CaseName(info.param.what); });

// Two values at the ends of the 32-bit range: every choice stays between them.
TEST(AutoLevels, ThirtyTwoBitEndsStayWithinTheRange)
{
    std::vector<std::int64_t> values;
    // Every third pixel is kMin32 (667 of 2000) and the rest kMax32; Central98's lower level sits
    // at rank 20 (1 % of 2000), inside the 667 lowest, so it must be kMin32.
    for (int k = 0; k < 2000; ++k)
        values.push_back(k % 3 == 0 ? kMin32 : kMax32);
    Timgbuffer image;
    FillImage(image, 50, 40, 4, values);
    const AutoLevels levels(image);
    for (const AutoContrast choice : kAutoContrasts) {
        const DisplayLevels got = levels.Levels(choice, image, BufferRowOrder::LastFileRowFirst);
        EXPECT_LE(got.lower, got.upper) << AutoContrastName(choice);
    }
    EXPECT_EQ(levels.Levels(AutoContrast::MinMax, image, BufferRowOrder::LastFileRowFirst).lower, kMin32);
    EXPECT_EQ(levels.Levels(AutoContrast::MinMax, image, BufferRowOrder::LastFileRowFirst).upper, kMax32);
    EXPECT_EQ(levels.Levels(AutoContrast::Central98, image, BufferRowOrder::LastFileRowFirst).lower, kMin32);
}

// Samples are every s-th pixel in file row order (s = ⌊N / 1000⌋), the first 1000; the
// buffer holds the file's rows in the order given. Pixel values here are their place
// in the buffer, so each sample names the pixel it came from.
TEST(ZScaleSamples, EveryStrideThPixelInFileRowOrder)
{
    // stride is the expected ⌊N / 1000⌋, at least 1, and taken is min(N / stride, 1000): 2500
    // pixels give stride 2 and 1000 samples; 999 pixels give stride 1 and 999 samples.
    struct Shape {
        std::int32_t width;
        std::int32_t height;
        std::int64_t stride;
        std::int64_t taken;
    };
    for (const Shape shape : {Shape {50, 50, 2, 1000}, Shape {37, 27, 1, 999}, Shape {101, 31, 3, 1000},
                              Shape {1, 1, 1, 1}, Shape {2000, 1, 2, 1000}}) {
        // Each pixel's value is its place in the buffer, so a sample names the buffer position it
        // was read from.
        const std::int64_t count = std::int64_t {shape.width} * shape.height;
        std::vector<std::int64_t> places(static_cast<std::size_t>(count));
        for (std::int64_t k = 0; k < count; ++k)
            places[static_cast<std::size_t>(k)] = k;
        Timgbuffer image;
        FillImage(image, shape.width, shape.height, 4, places);
        for (const BufferRowOrder order :
             {BufferRowOrder::FirstFileRowFirst, BufferRowOrder::LastFileRowFirst}) {
            const std::vector<std::int32_t> samples = ZScaleSamples(image, order);
            ASSERT_EQ(static_cast<std::int64_t>(samples.size()), shape.taken)
                    << shape.width << " x " << shape.height;
            for (std::int64_t k = 0; k < shape.taken; ++k) {
                // Sample k is file pixel k * stride; for 50 × 50 with LastFileRowFirst, k = 30 is
                // file pixel 60, file row 1, column 10, buffer row 48, value 2410.
                const std::int64_t fileRow = k * shape.stride / shape.width;
                const std::int64_t column = k * shape.stride % shape.width;
                const std::int64_t row
                        = order == BufferRowOrder::FirstFileRowFirst ? fileRow : shape.height - 1 - fileRow;
                ASSERT_EQ(samples[static_cast<std::size_t>(k)], row * shape.width + column) << "sample " << k;
            }
        }
    }
}

TEST(ZScaleSamples, NoneWithoutReadablePixels)
{
    // A default buffer yields no samples, and zscale of no samples gives 0 at both ends.
    Timgbuffer empty;
    EXPECT_TRUE(ZScaleSamples(empty, BufferRowOrder::LastFileRowFirst).empty());
    EXPECT_EQ(ZScaleOfSamples({}).lower, 0.0L);
    EXPECT_EQ(ZScaleOfSamples({}).upper, 0.0L);
}

// Fewer than five samples are not fitted: zscale gives their range.
TEST(ZScaleOfSamples, FewSamplesGiveTheirRange)
{
    // Four samples in any order: the range is their minimum and maximum, -3 and 40.
    const ZScaleRange range = ZScaleOfSamples({40, -3, 17, 9});
    EXPECT_EQ(range.lower, -3.0L);
    EXPECT_EQ(range.upper, 40.0L);
}

TEST(AutoContrast, NamesAndLabels)
{
    // Pairs follow kAutoContrasts' order; FromName accepts only the names, so the label "99,9 %"
    // and the unknown "100" give nullopt.
    const std::pair<const char*, const char*> expected[]
            = {{"zscale", "zscale"}, {"minmax", "Min/Max"}, {"p99.9", "99,9 %"},
               {"p99.5", "99,5 %"},  {"p99", "99 %"},       {"p98", "98 %"}};
    for (std::size_t k = 0; k < std::size(kAutoContrasts); ++k) {
        EXPECT_STREQ(AutoContrastName(kAutoContrasts[k]), expected[k].first);
        EXPECT_STREQ(AutoContrastLabel(kAutoContrasts[k]), expected[k].second);
        EXPECT_EQ(AutoContrastFromName(expected[k].first), kAutoContrasts[k]);
    }
    EXPECT_EQ(AutoContrastFromName("99,9 %"), std::nullopt);
    EXPECT_EQ(AutoContrastFromName("100"), std::nullopt);
}

}  // namespace
