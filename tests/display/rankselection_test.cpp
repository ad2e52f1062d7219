// Rank selection against a sorted copy of the pixels: 32-bit images large enough to be
// bracketed from a sample (a sky, a flat image, the ends of the range, constant runs, a
// spike of equal values at the wanted ranks), images built from the sample's places so
// that the sample misleads the brackets (too many pixels inside one, ranks outside theirs:
// the counts must then settle the ranks), and the narrower pixels, which are counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "display/autolevels.h"
#include "display/pixelvalues.h"
#include "display/rankselection.h"
#include "render_reference.h"
#include "sorted_pixels.h"
#include "tests/common/case_names.h"

namespace {
using display_test::FillImage;
using display_test::Percentile;
using display_test::SortedPixels;

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// 4 pixels for each sample place: large enough for the brackets.
constexpr std::int32_t kWidth = 512;
constexpr std::int32_t kHeight = 512;
constexpr std::int64_t kCount = std::int64_t {kWidth} * kHeight;

// The ranks the central levels need, both ends, the middle and a few more.
std::vector<std::int64_t> RanksOf(std::int64_t count)
{
    std::vector<std::int64_t> ranks = {0, count - 1, count / 2, count / 3};
    for (const std::int64_t q : {5, 25, 50, 100, 9900, 9950, 9975, 9995}) {
        const std::int64_t scaled = q * (count - 1);
        ranks.push_back(scaled / 10000);
        ranks.push_back(std::min(count - 1, scaled / 10000 + 1));
    }
    return ranks;
}

// Every pixel not sampled, and every sampled one, given a value by its own rule.
std::vector<std::int64_t> SampledApart(const std::function<std::int64_t(std::int64_t)>& sampled,
                                       const std::function<std::int64_t(std::int64_t)>& other)
{
    std::vector<bool> isSampled(static_cast<std::size_t>(kCount), false);
    for (const std::int64_t place : RankSamplePlaces(kCount))
        isSampled[static_cast<std::size_t>(place)] = true;
    std::vector<std::int64_t> values;
    for (std::int64_t k = 0; k < kCount; ++k)
        values.push_back(isSampled[static_cast<std::size_t>(k)] ? sampled(k) : other(k));
    return values;
}

std::int64_t Uniform(std::int64_t low, std::int64_t high)
{
    static std::mt19937_64 rng(11);
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
}

struct WideCase {
    const char* what;
    std::function<std::vector<std::int64_t>()> make;
    std::optional<bool> misled;  // whether the sample must mislead the brackets, when known
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.what; }

std::vector<std::int64_t> Pixels(const std::function<std::int64_t(std::int64_t)>& valueOf)
{
    std::vector<std::int64_t> values;
    for (std::int64_t k = 0; k < kCount; ++k)
        values.push_back(valueOf(k));
    return values;
}

const WideCase kWideCases[] = {
        // A sky: the brackets hold every rank, nothing is counted.
        {"sky and stars",
         [] {
             std::normal_distribution<double> sky(100000, 3000);
             std::mt19937 rng(3);
             return Pixels([&](std::int64_t) {
                 return Uniform(0, 999) == 0 ? Uniform(0, kMax32) : static_cast<std::int64_t>(sky(rng));
             });
         },
         false},
        {"all equal", [] { return std::vector<std::int64_t>(kCount, -77); }, false},
        {"all the lowest value", [] { return std::vector<std::int64_t>(kCount, kMin32); }, false},
        {"all the highest value", [] { return std::vector<std::int64_t>(kCount, kMax32); }, false},
        {"the two ends of the range",
         [] { return Pixels([](std::int64_t) { return Uniform(0, 2) == 0 ? kMin32 : kMax32; }); }, false},
        {"whole range", [] { return Pixels([](std::int64_t) { return Uniform(kMin32, kMax32); }); },
         std::nullopt},
        {"constant runs of 1000 pixels",
         [] {
             std::vector<std::int64_t> values;
             while (static_cast<std::int64_t>(values.size()) < kCount)
                 values.resize(std::min<std::size_t>(values.size() + 1000, kCount), Uniform(-5000, 5000));
             return values;
         },
         std::nullopt},
        // 0.2 % of the pixels share the value at ranks 0.5 and 99.5 %, the rest spread out.
        {"spikes of equal values at the wanted ranks",
         [] {
             return Pixels([](std::int64_t k) -> std::int64_t {
                 const std::int64_t place = k * 7919 % kCount;  // every pixel once, scattered
                 if (place >= kCount * 49 / 10000 && place < kCount * 51 / 10000)
                     return 12345;
                 if (place >= kCount * 9949 / 10000 && place < kCount * 9951 / 10000)
                     return 987654;
                 return place * 16;  // ascending with the place, around the spikes
             });
         },
         std::nullopt},
        // The sample sees only the value 1000, the other pixels lie below it: the brackets
        // would gather three quarters of the image.
        {"sample above everything else",
         [] {
             return SampledApart([](std::int64_t) { return 1000; },
                                 [](std::int64_t) { return Uniform(0, 999); });
         },
         true},
        // The sample sees one value, which less than half of the pixels hold, the others
        // are the highest there is: the middle rank lies above its bracket one value wide.
        {"sample of one value, the rest at the top of the range",
         [] {
             return SampledApart([](std::int64_t) { return 1000; },
                                 [](std::int64_t k) { return k % 4 == 0 ? 1000 : kMax32; });
         },
         true},
        // The sample spreads over 0 to 999, but three quarters of the pixels lie between
        // 400 and 420, outside every bracket: the middle ranks lie above theirs.
        {"sample spread, most pixels in a gap between the brackets",
         [] {
             return SampledApart([](std::int64_t) { return Uniform(0, 999); },
                                 [](std::int64_t) { return Uniform(400, 420); });
         },
         true},
};

class SelectRanksOfWidePixels : public testing::TestWithParam<WideCase> { };

TEST_P(SelectRanksOfWidePixels, EqualTheSortedPixels)
{
    Timgbuffer image;
    FillImage(image, kWidth, kHeight, 4, GetParam().make());
    const std::vector<std::int64_t> sorted = SortedPixels(image);
    const std::vector<std::int64_t> ranks = RanksOf(kCount);
    for (const RankPass pass : {RankPass::Fastest, RankPass::Portable}) {
        SCOPED_TRACE(pass == RankPass::Fastest ? "fastest pass" : "portable pass");
        const RankedValues ranked = SelectRanks(image, ranks, pass);
        EXPECT_EQ(ranked.count, kCount);
        EXPECT_EQ(ranked.min, sorted.front());
        EXPECT_EQ(ranked.max, sorted.back());
        ASSERT_EQ(ranked.values.size(), ranks.size());
        for (std::size_t k = 0; k < ranks.size(); ++k)
            EXPECT_EQ(ranked.values[k], sorted[static_cast<std::size_t>(ranks[k])]) << "rank " << ranks[k];
        if (GetParam().misled) {
            EXPECT_EQ(ranked.sampleMisled, *GetParam().misled);
        }
        // The counts come with the ranks exactly when they were needed to settle them.
        EXPECT_EQ(ranked.counts.has_value(), ranked.sampleMisled);
    }
}

// Each central choice of a load and alone equals numpy's percentiles of the sorted
// pixels; the counts, made on first use, equal CountPixels even after the rows are flipped.
TEST_P(SelectRanksOfWidePixels, AutoLevelsEqualTheSortedPixels)
{
    Timgbuffer image;
    FillImage(image, kWidth, kHeight, 4, GetParam().make());
    const std::vector<std::int64_t> sorted = SortedPixels(image);
    const AutoLevels levels(image);
    const std::pair<AutoContrast, std::int64_t> central[] = {{AutoContrast::Central999, 5},
                                                             {AutoContrast::Central995, 25},
                                                             {AutoContrast::Central99, 50},
                                                             {AutoContrast::Central98, 100}};
    for (const auto& [choice, tail] : central) {
        const DisplayLevels got = levels.Levels(choice, image, BufferRowOrder::LastFileRowFirst);
        EXPECT_EQ(got.lower, Percentile(sorted, tail)) << AutoContrastName(choice);
        EXPECT_EQ(got.upper, Percentile(sorted, 10000 - tail)) << AutoContrastName(choice);
        const DisplayLevels alone = AutomaticLevels(image, choice, BufferRowOrder::LastFileRowFirst);
        EXPECT_EQ(alone.lower, got.lower) << AutoContrastName(choice);
        EXPECT_EQ(alone.upper, got.upper) << AutoContrastName(choice);
    }
    const DisplayLevels minMax
            = AutomaticLevels(image, AutoContrast::MinMax, BufferRowOrder::LastFileRowFirst);
    EXPECT_EQ(minMax.lower, sorted.front());
    EXPECT_EQ(minMax.upper, sorted.back());
    EXPECT_EQ(levels.Levels(AutoContrast::MinMax, image, BufferRowOrder::LastFileRowFirst).lower,
              sorted.front());

    image.FlipVertical();
    const PixelCounts counted = CountPixels(image);
    const PixelCounts& kept = levels.Counts();
    EXPECT_EQ(kept.count, counted.count);
    EXPECT_EQ(kept.min, counted.min);
    EXPECT_EQ(kept.max, counted.max);
    EXPECT_EQ(kept.shift, counted.shift);
    EXPECT_EQ(kept.bins, counted.bins);
    EXPECT_EQ(&levels.Counts(), &kept);  // made once
}

INSTANTIATE_TEST_SUITE_P(Images, SelectRanksOfWidePixels, testing::ValuesIn(kWideCases),
                         [](const testing::TestParamInfo<WideCase>& info) {
                             return CaseName(info.param.what);
                         });

// The narrower pixels and small images need no brackets: every rank from the counts (or
// from all the pixels, when the sample would be all of them); Min/Max alone from one
// range pass.
TEST(SelectRanks, NarrowPixelsAndSmallImages)
{
    struct Narrow {
        std::int32_t bytesPerPixel;
        std::int32_t width;
        std::int32_t height;
        std::int64_t low;
        std::int64_t high;
        bool counted;
    };
    for (const Narrow n : {Narrow {1, 600, 300, 0, 255, true}, Narrow {2, 600, 300, 900, 1100, true},
                           Narrow {2, 1, 1, 0, 65535, true}, Narrow {4, 1, 1, kMin32, kMax32, false},
                           Narrow {4, 200, 300, kMin32, kMax32, false}}) {
        std::vector<std::int64_t> values;
        for (std::int64_t k = 0; k < std::int64_t {n.width} * n.height; ++k)
            values.push_back(Uniform(n.low, n.high));
        Timgbuffer image;
        FillImage(image, n.width, n.height, n.bytesPerPixel, values);
        const std::vector<std::int64_t> sorted = SortedPixels(image);
        const std::vector<std::int64_t> ranks = RanksOf(static_cast<std::int64_t>(sorted.size()));
        const RankedValues ranked = SelectRanks(image, ranks);
        SCOPED_TRACE(std::to_string(n.bytesPerPixel) + " bytes, " + std::to_string(sorted.size())
                     + " pixels");
        EXPECT_EQ(ranked.min, sorted.front());
        EXPECT_EQ(ranked.max, sorted.back());
        for (std::size_t k = 0; k < ranks.size(); ++k)
            EXPECT_EQ(ranked.values[k], sorted[static_cast<std::size_t>(ranks[k])]) << "rank " << ranks[k];
        EXPECT_EQ(ranked.counts.has_value(), n.counted);
        EXPECT_FALSE(ranked.sampleMisled);
        const DisplayLevels minMax
                = AutomaticLevels(image, AutoContrast::MinMax, BufferRowOrder::LastFileRowFirst);
        EXPECT_EQ(minMax.lower, sorted.front());
        EXPECT_EQ(minMax.upper, sorted.back());
    }
    Timgbuffer empty;
    const std::int64_t rank[] = {0};
    const RankedValues none = SelectRanks(empty, rank);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.values, std::vector<std::int32_t> {0});
}

// Images large enough to be read in bands on several threads (where the machine has more
// than one core): the bands' findings joined give what the sorted pixels give.
TEST(SelectRanks, ImagesReadInBands)
{
    constexpr std::int32_t kBandedWidth = 2048;
    constexpr std::int32_t kBandedHeight = 1100;
    for (const std::int32_t bytesPerPixel : {2, 4}) {
        // A sky of a few hundred values around its level (a sum of three scattered
        // offsets, so the values bunch in the middle) with one star in 500.
        const std::int64_t level = bytesPerPixel == 2 ? 1000 : -100000;
        std::vector<std::int64_t> values(static_cast<std::size_t>(kBandedWidth) * kBandedHeight);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const std::uint64_t mixed = k * 0x9e3779b97f4a7c15ULL;
            values[k] = (mixed >> 20) % 500 == 0 ? static_cast<std::int64_t>((mixed >> 30) % 65536)
                                                 : level + static_cast<std::int64_t>((mixed >> 40) % 200)
                            + static_cast<std::int64_t>((mixed >> 48) % 200)
                            + static_cast<std::int64_t>((mixed >> 56) % 200);
        }
        values.back() = bytesPerPixel == 2 ? 0 : kMin32;  // the extremes in the last band
        values[values.size() / 2 + 1] = bytesPerPixel == 2 ? 65535 : kMax32;
        Timgbuffer image;
        FillImage(image, kBandedWidth, kBandedHeight, bytesPerPixel, values);
        const std::vector<std::int64_t> sorted = SortedPixels(image);
        const std::vector<std::int64_t> ranks = RanksOf(static_cast<std::int64_t>(sorted.size()));
        SCOPED_TRACE(std::to_string(bytesPerPixel) + " bytes");
        for (const RankPass pass : {RankPass::Fastest, RankPass::Portable}) {
            const RankedValues ranked = SelectRanks(image, ranks, pass);
            EXPECT_EQ(ranked.min, sorted.front());
            EXPECT_EQ(ranked.max, sorted.back());
            EXPECT_FALSE(ranked.sampleMisled);
            for (std::size_t k = 0; k < ranks.size(); ++k)
                EXPECT_EQ(ranked.values[k], sorted[static_cast<std::size_t>(ranks[k])])
                        << "rank " << ranks[k];
        }
        const PixelRange range = RangeOfPixels(image);
        EXPECT_EQ(range.min, sorted.front());
        EXPECT_EQ(range.max, sorted.back());
        const PixelCounts counts = CountPixels(image);
        std::uint64_t counted = 0;
        for (const std::uint32_t n : counts.bins)
            counted += n;
        EXPECT_EQ(counted, sorted.size());
        EXPECT_EQ(counts.bins.front(),
                  static_cast<std::uint64_t>(std::count(sorted.begin(), sorted.end(), sorted.front())));
    }
}

// One place in each of equal consecutive stretches, all different and in order; every
// pixel when the image is no larger than the sample.
TEST(RankSamplePlaces, OneInEachStretch)
{
    for (const std::int64_t count :
         {std::int64_t {1}, std::int64_t {65536}, std::int64_t {65537}, kCount, std::int64_t {8191} * 8193}) {
        const std::vector<std::int64_t> places = RankSamplePlaces(count);
        const std::int64_t sampled = std::min<std::int64_t>(count, 65536);
        ASSERT_EQ(static_cast<std::int64_t>(places.size()), sampled) << count;
        for (std::int64_t k = 0; k < sampled; ++k) {
            const std::int64_t place = places[static_cast<std::size_t>(k)];
            ASSERT_GE(place, count / sampled * k + count % sampled * k / sampled) << count;
            ASSERT_LT(place, count / sampled * (k + 1) + count % sampled * (k + 1) / sampled) << count;
        }
    }
    // Not always the same place in its stretch, so that it does not follow columns.
    const std::vector<std::int64_t> places = RankSamplePlaces(kCount);
    std::vector<std::int64_t> offsets;
    for (std::size_t k = 0; k < places.size(); ++k)
        offsets.push_back(places[k] - 4 * static_cast<std::int64_t>(k));
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(std::unique(offsets.begin(), offsets.end()) - offsets.begin(), 4);
}

}  // namespace
