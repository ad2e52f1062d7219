// The histogram window's data: counts against counting each pixel into its bin directly,
// the narrowest power-of-two bins within 512, and the bin and height arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "display/histogram.h"
#include "display/pixelvalues.h"
#include "render_reference.h"
#include "tests/common/case_names.h"

namespace {
using display_test::FillImage;

// The 32-bit whole-range case below uses these ends: a span of 2^32 − 1 shifted right by 23 gives
// 511, so exactly 512 bins.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// One parameter set: the pixel size, the value range the image is filled to span, and the shift
// the histogram must choose for it.
struct Spread {
    const char* what;
    std::int32_t bytesPerPixel;
    std::int64_t low;
    std::int64_t high;
    int shift;  // the narrowest bins that keep to 512
};

void PrintTo(const Spread& s, std::ostream* os) { *os << s.what; }

class HistogramOf : public testing::TestWithParam<Spread> { };

TEST_P(HistogramOf, CountsEveryPixelInItsBin)
{
    const Spread s = GetParam();
    // Seeding from the span makes each case's values repeatable, yet different from case to case.
    std::mt19937_64 rng(static_cast<std::uint64_t>(s.high - s.low));
    std::vector<std::int64_t> values = {s.low, s.high};  // the range is exactly low to high
    // 3001 random values plus the two ends make 3003 pixels, exactly the 1001 × 3 image.
    for (int k = 0; k < 3001; ++k)
        values.push_back(std::uniform_int_distribution<std::int64_t>(s.low, s.high)(rng));
    Timgbuffer image;
    FillImage(image, 1001, 3, s.bytesPerPixel, values);
    const ValueHistogram histogram = MakeValueHistogram(CountPixels(image));

    EXPECT_EQ(histogram.first, s.low);
    EXPECT_EQ(histogram.last, s.high);
    EXPECT_EQ(histogram.shift, s.shift);
    // Bins run from low in steps of 2^shift: for 16-bit 1000 to 1512, 512 >> 1 = 256, plus one
    // gives 257 bins; for the whole 16-bit range, 65535 >> 7 = 511, plus one gives 512.
    ASSERT_EQ(histogram.counts.size(), static_cast<std::size_t>(((s.high - s.low) >> s.shift) + 1));
    EXPECT_LE(histogram.counts.size(), kHistogramBins);
    std::vector<std::uint64_t> direct(histogram.counts.size());
    // The reference reads each pixel back by its index and bins it with the same shift.
    for (std::int64_t k = 0; k < 3003; ++k)
        ++direct[static_cast<std::size_t>((pixelvalues::ValueAt(image, k) - s.low) >> s.shift)];
    EXPECT_EQ(histogram.counts, direct);
    EXPECT_EQ(histogram.peak, *std::max_element(direct.begin(), direct.end()));

    // Each bin's lowest and highest values must fall back into that bin, and neighbouring bins
    // must meet with no gap, so the bins tile low to high.
    for (std::size_t b = 0; b < histogram.counts.size(); ++b) {
        ASSERT_EQ(histogram.BinOf(histogram.LowestValue(b)), b);
        ASSERT_EQ(histogram.BinOf(histogram.HighestValue(b)), b);
        if (b + 1 < histogram.counts.size()) {
            ASSERT_EQ(histogram.HighestValue(b) + 1, histogram.LowestValue(b + 1));
        }
    }
    EXPECT_EQ(histogram.LowestValue(0), s.low);
    EXPECT_EQ(histogram.HighestValue(histogram.counts.size() - 1), s.high);
    // Values outside the counted range are clamped into the first or last bin.
    EXPECT_EQ(histogram.BinOf(std::int64_t {s.low} - 1000), 0u);
    EXPECT_EQ(histogram.BinOf(std::int64_t {s.high} + 1000), histogram.counts.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
        Ranges, HistogramOf,
        testing::Values(Spread {"8-bit, one bin per value", 1, 0, 255, 0},
                        Spread {"8-bit part", 1, 17, 90, 0}, Spread {"16-bit, 512 values", 2, 1000, 1511, 0},
                        Spread {"16-bit, 513 values", 2, 1000, 1512, 1},
                        Spread {"16-bit whole range", 2, 0, 65535, 7},
                        Spread {"32-bit narrow", 4, -300, 200, 0},
                        Spread {"32-bit wider than its counting bins", 4, -5000000, 90000000, 18},
                        Spread {"32-bit whole range", 4, kMin32, kMax32, 23}),
        [](const auto& info) { return CaseName(info.param.what); });

TEST(ValueHistogram, LogHeights)
{
    Timgbuffer image;
    // Counts for values 3 to 7 are 6, 0, 1, 0, 1, with peak 6. The heights fit log(count + 1) /
    // log(peak + 1): bin 0 gives 1, an empty bin gives 0 and bin 2 gives log 2 / log 7.
    FillImage(image, 8, 1, 1, {3, 3, 3, 3, 3, 3, 5, 7});
    const ValueHistogram histogram = MakeValueHistogram(CountPixels(image));
    ASSERT_EQ(histogram.counts.size(), 5u);  // values 3 to 7
    EXPECT_EQ(histogram.peak, 6u);
    EXPECT_DOUBLE_EQ(histogram.LogHeight(0), 1.0);
    EXPECT_DOUBLE_EQ(histogram.LogHeight(1), 0.0);
    EXPECT_DOUBLE_EQ(histogram.LogHeight(2), std::log(2.0) / std::log(7.0));
    // A bin past the end has height 0 rather than reading outside the counts.
    EXPECT_DOUBLE_EQ(histogram.LogHeight(99), 0.0);
}

TEST(ValueHistogram, NoBinsWithoutPixels)
{
    Timgbuffer empty;
    // A buffer with no pixels gives no bins and a zero peak, and BinOf falls back to 0.
    const ValueHistogram histogram = MakeValueHistogram(CountPixels(empty));
    EXPECT_TRUE(histogram.counts.empty());
    EXPECT_EQ(histogram.peak, 0u);
    EXPECT_EQ(histogram.LogHeight(0), 0.0);
    EXPECT_EQ(histogram.BinOf(12), 0u);
}

// Fewer bins asked: still the narrowest power-of-two bins that keep to the number.
TEST(ValueHistogram, FewerBinsAsked)
{
    Timgbuffer image;
    // The span is 999. With shift 2 there are 999 >> 2 = 249 bins, plus one makes 250, which fits
    // 256 and 250, while shift 1 would give 500. Asking for 249 forces shift 3, giving 125 bins.
    // Asking for 0 still yields one bin.
    FillImage(image, 2, 1, 2, {0, 999});
    EXPECT_EQ(MakeValueHistogram(CountPixels(image), 256).shift, 2);  // 250 bins of 4
    EXPECT_EQ(MakeValueHistogram(CountPixels(image), 250).shift, 2);
    EXPECT_EQ(MakeValueHistogram(CountPixels(image), 249).shift, 3);
    EXPECT_EQ(MakeValueHistogram(CountPixels(image), 0).counts.size(), 1u);
}

}  // namespace
