// Ranks of the defined pixels against a sorted copy of them: float images with NaN,
// infinities, signed zeros and values of every size, integer images with a BLANK value;
// and the float histogram's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "display/autolevels.h"
#include "display/definedranks.h"
#include "display/floathistogram.h"
#include "render_reference.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A float image of the values, NaN where undefined.
void FillFloatImage(Timgbuffer& image, PixelFormat format, std::int32_t width, std::int32_t height,
                    const std::vector<double>& values)
{
    // Any format other than Float32 is stored as 8-byte doubles.
    const std::int32_t size = format == PixelFormat::Float32 ? 4 : 8;
    ASSERT_EQ(image.Allocate(width, height, size), 0);
    image.Format = format;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (size == 4) {
            // The specials are float limits, so they survive the narrowing unchanged. NaN stays
            // NaN, and the normal draws are rounded to the nearest float.
            const auto value = static_cast<float>(values[k]);
            // memcpy writes the value into the byte buffer whatever its alignment.
            std::memcpy(image.Data.get() + 4 * k, &value, 4);
        } else {
            std::memcpy(image.Data.get() + 8 * k, &values[k], 8);
        }
    }
}

struct FloatCase {
    const char* what;
    PixelFormat format;
    std::int32_t width;
    std::int32_t height;
    // Each pixel draws a share in [0, 1). A draw below undefinedShare makes the pixel NaN, a draw
    // below undefinedShare + specialShare makes it a special, and any higher draw gives a normal
    // value.
    double undefinedShare;
    double specialShare;  // infinities, zeros of either sign, the type's extremes
    double spread;        // values normal about 1000 with this spread
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.what; }

std::vector<double> RandomValues(const FloatCase& c, std::mt19937_64& rng)
{
    const double specials[] = {kInf,
                               -kInf,
                               0.0,
                               -0.0,
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::denorm_min()};
    std::uniform_real_distribution<> share(0.0, 1.0);
    std::normal_distribution<> sky(1000.0, c.spread);
    std::vector<double> values;
    for (std::int64_t k = 0; k < std::int64_t {c.width} * c.height; ++k) {
        const double draw = share(rng);
        if (draw < c.undefinedShare)
            values.push_back(kNaN);
        else if (draw < c.undefinedShare + c.specialShare)
            values.push_back(specials[rng() % std::size(specials)]);
        else
            values.push_back(sky(rng));
    }
    return values;
}

class DefinedRanksOfFloats : public testing::TestWithParam<FloatCase> { };

TEST_P(DefinedRanksOfFloats, EqualTheSortedDefinedPixels)
{
    const FloatCase c = GetParam();
    // The seed comes from the image size, so each case gets its own fixed stream; for example, 97
    // by 61 gives 97 × 7919 + 61 = 768204.
    std::mt19937_64 rng(static_cast<std::uint64_t>(c.width) * 7919u + static_cast<std::uint64_t>(c.height));
    Timgbuffer image;
    FillFloatImage(image, c.format, c.width, c.height, RandomValues(c, rng));
    std::vector<double> sorted;
    // The expected values are read back from the buffer rather than taken from RandomValues, so
    // float32 rounding is the same on both sides.
    for (std::int64_t k = 0; k < std::int64_t {c.width} * c.height; ++k) {
        double value;
        if (c.format == PixelFormat::Float32) {
            float single;
            std::memcpy(&single, image.Data.get() + 4 * k, 4);
            value = single;
        } else {
            std::memcpy(&value, image.Data.get() + 8 * k, 8);
        }
        // Only NaN is left out. Infinities and both zeros count as defined values.
        if (!std::isnan(value))
            sorted.push_back(value);
    }
    std::sort(sorted.begin(), sorted.end());
    const DefinedRanks ranks(image);
    ASSERT_EQ(ranks.Count(), std::ssize(sorted));
    if (sorted.empty()) {
        // With no defined pixel, rank 0 still returns one value, 0.0.
        EXPECT_EQ(ranks.ValuesAt(std::vector<std::int64_t> {0}), std::vector<double> {0.0});
        return;
    }
    const auto last = static_cast<std::int64_t>(sorted.size()) - 1;
    // The ranks -1 and last + 1 lie outside, and the loop below expects 0.0 for them. The rank
    // last - last / 1000 lands near the top end.
    std::vector<std::int64_t> asked = {0, last, last / 2, last / 3, last - last / 1000, -1, last + 1};
    for (int k = 0; k < 12; ++k)
        asked.push_back(static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(last + 1)));
    const std::vector<double> found = ranks.ValuesAt(asked);
    for (std::size_t k = 0; k < asked.size(); ++k) {
        const bool inside = asked[k] >= 0 && asked[k] <= last;
        const double want = inside ? sorted[static_cast<std::size_t>(asked[k])] : 0.0;
        EXPECT_EQ(found[k], want) << "rank " << asked[k];
        // -0 and +0 are equal values; either may stand at a rank between them.
        if (want != 0.0) {
            EXPECT_EQ(std::signbit(found[k]), std::signbit(want)) << "rank " << asked[k];
        }
    }
}

// The two "read in bands" cases are large, 2048 × 1200 = 2,457,600 and 1500 × 1500 = 2,250,000
// pixels; the others are small or edge cases.
INSTANTIATE_TEST_SUITE_P(
        Kinds, DefinedRanksOfFloats,
        testing::Values(FloatCase {"float32 sky with NaN", PixelFormat::Float32, 97, 61, 0.1, 0.0, 30.0},
                        FloatCase {"float32 with specials", PixelFormat::Float32, 83, 47, 0.05, 0.2, 1e6},
                        FloatCase {"float64 sky with NaN", PixelFormat::Float64, 89, 53, 0.2, 0.0, 1e-9},
                        FloatCase {"float64 with specials", PixelFormat::Float64, 71, 29, 0.0, 0.3, 1e3},
                        FloatCase {"every pixel NaN", PixelFormat::Float32, 13, 11, 1.0, 0.0, 1.0},
                        FloatCase {"one pixel", PixelFormat::Float64, 1, 1, 0.0, 0.0, 1.0},
                        FloatCase {"float32 read in bands", PixelFormat::Float32, 2048, 1200, 0.01, 0.001,
                                   5.0},
                        FloatCase {"float64 read in bands", PixelFormat::Float64, 1500, 1500, 0.3, 0.0, 0.5}),
        [](const testing::TestParamInfo<FloatCase>& info) {
            std::string name;
            // Google Test accepts only letters, digits and underscores in parameter names, so the
            // other characters are dropped; "float32 sky with NaN" becomes "float32skywithNaN".
            for (const char* c = info.param.what; *c != '\0'; ++c)
                if (std::isalnum(static_cast<unsigned char>(*c)))
                    name += *c;
            return name;
        });

// Integer images with a BLANK value: every pixel holding it is left out, whatever the
// pixel size and wherever the value lies among the others.
TEST(DefinedRanksOfIntegers, LeaveTheBlankValueOut)
{
    struct Case {
        std::int32_t bytesPerPixel;
        bool isUnsigned;
        std::int32_t blank;
        std::int64_t low;
        std::int64_t high;
    };
    // The BLANK value lies below the drawn range (-32768 below -500), inside it (77 in 70 to 90,
    // 12 in ±1000000), above it (65535 above 60000), or at the 32-bit minimum, and it is 0 at the
    // bottom of the full 8-bit range.
    const Case cases[] = {
            {1, true, 0, 0, 255},
            {1, true, 77, 70, 90},
            {2, false, -32768, -500, 500},
            {2, true, 65535, 100, 60000},
            {4, false, 12, -1000000, 1000000},
            {4, false, std::numeric_limits<std::int32_t>::min(), -5, 5},
    };
    std::mt19937_64 rng(4242);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytesPerPixel) + " bytes, BLANK " + std::to_string(c.blank));
        std::vector<std::int64_t> values;
        std::vector<std::int64_t> defined;
        for (int k = 0; k < 67 * 31; ++k) {
            // Every fifth pixel is set to BLANK, which makes 416 of the 2077 pixels. Random draws
            // can also hit BLANK, such as 77 in 70 to 90, and the test below leaves them out as
            // well.
            const std::int64_t value
                    = k % 5 == 0 ? c.blank : std::uniform_int_distribution<std::int64_t>(c.low, c.high)(rng);
            values.push_back(value);
            if (value != c.blank)
                defined.push_back(value);
        }
        std::sort(defined.begin(), defined.end());
        Timgbuffer image;
        display_test::FillImage(image, 67, 31, c.bytesPerPixel, values);
        image.IsUnsigned = c.isUnsigned;
        image.BlankPixel = c.blank;
        const DefinedRanks ranks(image);
        ASSERT_EQ(ranks.Count(), std::ssize(defined));
        // Rank 999 needs at least 1000 defined pixels. About 1661 remain after the fixed blanks
        // are removed.
        const std::vector<std::int64_t> asked = {0, 1, 100, 999, std::ssize(defined) - 1};
        const std::vector<double> found = ranks.ValuesAt(asked);
        for (std::size_t k = 0; k < asked.size(); ++k)
            EXPECT_EQ(found[k], static_cast<double>(defined[static_cast<std::size_t>(asked[k])]));
        // CountPixels and RangeOfPixels must skip BLANK just as DefinedRanks does, so their counts
        // and ends match the sorted defined values.
        const PixelCounts counts = CountPixels(image);
        EXPECT_EQ(counts.count, std::ssize(defined));
        EXPECT_EQ(counts.min, defined.front());
        EXPECT_EQ(counts.max, defined.back());
        const PixelRange range = RangeOfPixels(image);
        EXPECT_EQ(range.min, defined.front());
        EXPECT_EQ(range.max, defined.back());
    }
}

TEST(DefinedRanksOfIntegers, EveryPixelBlankGivesNoPixels)
{
    for (const std::int32_t bytesPerPixel : {1, 2, 4}) {
        Timgbuffer image;
        // All 15 pixels hold 9, which is also the BLANK value, for each pixel size.
        display_test::FillImage(image, 5, 3, bytesPerPixel, std::vector<std::int64_t>(15, 9));
        image.IsUnsigned = true;
        image.BlankPixel = 9;
        EXPECT_EQ(DefinedRanks(image).Count(), 0);
        const PixelCounts counts = CountPixels(image);
        EXPECT_EQ(counts.count, 0);
        EXPECT_TRUE(counts.bins.empty());
        // Even with no defined pixel, the automatic levels come out as 0 and 0.
        const DisplayLevels levels
                = AutoLevels(image).Levels(AutoContrast::Central99, image, BufferRowOrder::LastFileRowFirst);
        EXPECT_EQ(levels.lower, 0);
        EXPECT_EQ(levels.upper, 0);
    }
}

// The histogram's ends: infinities in the end bins, NaN nowhere, equal values in one bin,
// no defined pixel no bins.
TEST(FloatHistogram, EndsAndEmptyImages)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        double first;
        double last;
        std::vector<std::uint64_t> counts;  // the first and the last bin, and how many bins
    };
    // In the first case, first and last come from the finite values 1 and 3. -inf joins the 1 in
    // the first bin, giving 2, and both +inf join the 3 in the last bin, giving 3. With only
    // infinities, the range is 0 to 0 and the one bin holds both.
    const Case cases[] = {
            {"infinities at the ends", {-kInf, 1.0, kNaN, 3.0, kInf, kInf}, 1.0, 3.0, {2, 3, 512}},
            {"equal values", {2.5, kNaN, 2.5, 2.5}, 2.5, 2.5, {3, 3, 1}},
            {"only infinities", {kInf, -kInf, kNaN}, 0.0, 0.0, {2, 2, 1}},
            {"no defined pixel", {kNaN, kNaN}, 0.0, 0.0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Timgbuffer image;
        FillFloatImage(image, PixelFormat::Float64, static_cast<std::int32_t>(c.values.size()), 1, c.values);
        const FloatHistogram histogram = MakeFloatHistogram(image);
        ASSERT_EQ(histogram.counts.size(), c.counts[2]);
        EXPECT_EQ(histogram.first, c.first);
        EXPECT_EQ(histogram.last, c.last);
        if (histogram.counts.empty())
            continue;
        EXPECT_EQ(histogram.counts.front(), c.counts[0]);
        EXPECT_EQ(histogram.counts.back(), c.counts[1]);
        // Edge(counts.size()) is the upper edge of the last bin, which must equal last.
        EXPECT_EQ(histogram.Edge(histogram.counts.size()), c.last);
    }
}

// Levels next to infinite pixels are the nearer value, never NaN; an image of NaN only has
// levels 0 and 0.
TEST(FloatLevels, InfinitiesAndImagesWithoutDefinedPixels)
{
    Timgbuffer image;
    // 1999 fives and one infinity fill the 40 × 50 = 2000 pixels.
    std::vector<double> values(1999, 5.0);
    values.push_back(kInf);
    FillFloatImage(image, PixelFormat::Float32, 40, 50, values);
    image.FloatMinValue = 5.0;
    // The recorded maximum is infinite, so the MinMax upper level is infinite as well.
    image.FloatMaxValue = kInf;
    const AutoLevels levels(image);
    const PhysicalLevels minMax
            = levels.LevelsInUnits(AutoContrast::MinMax, image, BufferRowOrder::LastFileRowFirst);
    EXPECT_EQ(minMax.upper, kInf);
    const PhysicalLevels central
            = levels.LevelsInUnits(AutoContrast::Central999, image, BufferRowOrder::LastFileRowFirst);
    EXPECT_EQ(central.lower, 5.0);
    EXPECT_EQ(central.upper, 5.0);  // between 5 and infinity, nearer 5
    const PhysicalLevels zscale
            = levels.LevelsInUnits(AutoContrast::ZScale, image, BufferRowOrder::LastFileRowFirst);
    EXPECT_EQ(zscale.lower, 5.0);  // infinity is not sampled
    EXPECT_EQ(zscale.upper, 5.0);

    Timgbuffer undefined;
    FillFloatImage(undefined, PixelFormat::Float64, 3, 2, std::vector<double>(6, kNaN));
    // Every automatic contrast choice must give 0 and 0 on an image that is NaN everywhere.
    for (const AutoContrast choice : kAutoContrasts) {
        const PhysicalLevels none
                = AutomaticLevelsInUnits(undefined, choice, BufferRowOrder::LastFileRowFirst);
        EXPECT_EQ(none.lower, 0.0) << AutoContrastName(choice);
        EXPECT_EQ(none.upper, 0.0) << AutoContrastName(choice);
    }
}

}  // namespace
