#include "display/pixelcounts.h"
#include "display/vectorclones.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <type_traits>

#include "display/pixelvalues.h"
#include "support/pixelbands.h"

namespace {
constexpr int kMostBinBits = 16;  // at most 2^16 bins for 32-bit pixels

// Four tables take turns, so that a run of equal values (a flat sky) does not wait on
// the increment just made to the same counter. Images with fewer pixels than bins do
// not repay clearing and adding up the extra tables.
constexpr std::int64_t kTables = 4;

template <typename Pixel, typename BinOfValue>
void AddToHistogram(const Pixel* pixels, std::int64_t count, std::size_t binCount, BinOfValue binOf,
                    std::vector<std::uint32_t>& tables)
{
    const std::int64_t tableCount = count >= static_cast<std::int64_t>(binCount) ? kTables : 1;
    tables.assign(static_cast<std::size_t>(tableCount) * binCount, 0);
    std::int64_t i = 0;
    if (tableCount == kTables)
        for (; i + kTables <= count; i += kTables)
            for (std::int64_t t = 0; t < kTables; ++t)
                ++tables[static_cast<std::size_t>(t) * binCount + binOf(pixels[i + t])];
    for (; i < count; ++i)
        ++tables[binOf(pixels[i])];
    for (std::int64_t t = 1; t < tableCount; ++t)
        for (std::size_t b = 0; b < binCount; ++b)
            tables[b] += tables[static_cast<std::size_t>(t) * binCount + b];
    tables.resize(binCount);
}

// Each band of the image counted into tables of its own, added up at the end.
template <typename Pixel, typename BinOfValue>
std::vector<std::uint32_t> Histogram(const Pixel* pixels, std::int64_t count, std::size_t binCount,
                                     BinOfValue binOf)
{
    const std::size_t bands = pixelbands::BandCount(count);
    std::vector<std::vector<std::uint32_t>> counted(bands);
    // Reserved here, so that a lack of memory is an exception of the calling thread.
    for (std::vector<std::uint32_t>& tables : counted)
        tables.reserve(static_cast<std::size_t>(kTables) * binCount);
    pixelbands::ForEachBand(count, bands, [&](std::size_t band, std::int64_t begin, std::int64_t end) {
        AddToHistogram(pixels + begin, end - begin, binCount, binOf, counted[band]);
    });
    for (std::size_t band = 1; band < bands; ++band)
        for (std::size_t b = 0; b < binCount; ++b)
            counted[0][b] += counted[band][b];
    return std::move(counted[0]);
}

// 8- and 16-bit pixels: a bin per value from the type's smallest on; the range is where
// the counts begin and end.
// A BLANK value's bin is emptied afterwards.
template <typename Pixel>
void CountSmallValues(const Pixel* pixels, std::int64_t count, std::optional<std::int32_t> blank,
                      PixelCounts& counts)
{
    using Value = std::remove_cv_t<Pixel>;
    constexpr std::size_t kValues = std::size_t {1} << (8 * sizeof(Pixel));
    constexpr std::int32_t kFirst = std::numeric_limits<Value>::min();
    counts.firstValue = kFirst;
    counts.bins = Histogram(pixels, count, kValues,
                            [](std::int32_t value) { return static_cast<std::uint32_t>(value - kFirst); });
    if (blank && *blank >= kFirst && *blank - kFirst < static_cast<std::int64_t>(kValues)) {
        std::uint32_t& blanks = counts.bins[static_cast<std::size_t>(*blank - kFirst)];
        counts.count -= blanks;
        blanks = 0;
        if (counts.count == 0) {
            counts.bins.clear();
            return;
        }
    }
    const auto first
            = std::find_if(counts.bins.begin(), counts.bins.end(), [](std::uint32_t n) { return n > 0; });
    const auto last
            = std::find_if(counts.bins.rbegin(), counts.bins.rend(), [](std::uint32_t n) { return n > 0; });
    counts.min = kFirst + static_cast<std::int32_t>(first - counts.bins.begin());
    counts.max = kFirst + static_cast<std::int32_t>(counts.bins.rend() - last - 1);
}

// Branch-free, so that it vectorises; compiled also for AVX2 and AVX-512, the widest form
// the processor has picked at run time.
template <typename Pixel>
__attribute__((always_inline)) inline PixelRange BranchFreeRange(const Pixel* pixels, std::int64_t count)
{
    std::int32_t low = pixels[0];
    std::int32_t high = pixels[0];
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t value = pixels[i];
        low = value < low ? value : low;
        high = value > high ? value : high;
    }
    return {low, high};
}

VELMORA_VECTOR_CLONES PixelRange RangeOfBand(const std::uint8_t* pixels, std::int64_t count)
{
    return BranchFreeRange<std::uint8_t>(pixels, count);
}

VELMORA_VECTOR_CLONES PixelRange RangeOfBand(const pixelvalues::AliasedUint16* pixels, std::int64_t count)
{
    return BranchFreeRange<pixelvalues::AliasedUint16>(pixels, count);
}

VELMORA_VECTOR_CLONES PixelRange RangeOfBand(const pixelvalues::AliasedInt16* pixels, std::int64_t count)
{
    return BranchFreeRange<pixelvalues::AliasedInt16>(pixels, count);
}

VELMORA_VECTOR_CLONES PixelRange RangeOfBand(const pixelvalues::AliasedInt32* pixels, std::int64_t count)
{
    return BranchFreeRange<pixelvalues::AliasedInt32>(pixels, count);
}

// The range of the pixels that do not hold blank; low above high when there are none.
template <typename Pixel>
__attribute__((always_inline)) inline PixelRange
BranchFreeRangeWithout(const Pixel* pixels, std::int64_t count, std::int32_t blank)
{
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t value = pixels[i];
        const bool defined = value != blank;
        low = defined && value < low ? value : low;
        high = defined && value > high ? value : high;
    }
    return {low, high};
}

// The range without a BLANK value's pixels, on every core; none when every pixel holds it.
template <typename Pixel>
std::optional<PixelRange> RangeWithout(const Pixel* pixels, std::int64_t count, std::int32_t blank)
{
    const std::size_t bands = pixelbands::BandCount(count);
    std::vector<PixelRange> ranges(bands);
    pixelbands::ForEachBand(count, bands, [&](std::size_t band, std::int64_t begin, std::int64_t end) {
        ranges[band] = BranchFreeRangeWithout(pixels + begin, end - begin, blank);
    });
    PixelRange range = ranges[0];
    for (const PixelRange& band : ranges) {
        range.min = std::min(range.min, band.min);
        range.max = std::max(range.max, band.max);
    }
    if (range.min > range.max)
        return std::nullopt;
    return range;
}

// The bands' ranges joined.
template <typename Pixel> PixelRange RangeOf(const Pixel* pixels, std::int64_t count)
{
    const std::size_t bands = pixelbands::BandCount(count);
    std::vector<PixelRange> ranges(bands);
    pixelbands::ForEachBand(count, bands, [&](std::size_t band, std::int64_t begin, std::int64_t end) {
        ranges[band] = RangeOfBand(pixels + begin, end - begin);
    });
    PixelRange range = ranges[0];
    for (const PixelRange& band : ranges) {
        range.min = std::min(range.min, band.min);
        range.max = std::max(range.max, band.max);
    }
    return range;
}

// 32-bit pixels: the range first, then bins of 2^shift values from the smallest, as
// narrow as 2^16 bins allow.
void CountWideValues(const pixelvalues::AliasedInt32* pixels, std::int64_t count, PixelCounts& counts)
{
    const auto [low, high] = RangeOf(pixels, count);
    counts.min = low;
    counts.max = high;
    counts.firstValue = low;
    const auto span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
    counts.shift = std::max(0, static_cast<int>(std::bit_width(span)) - kMostBinBits);
    const int shift = counts.shift;
    const auto first = static_cast<std::uint32_t>(low);
    counts.bins
            = Histogram(pixels, count, (span >> shift) + std::size_t {1}, [first, shift](std::int32_t value) {
                  return (static_cast<std::uint32_t>(value) - first) >> shift;
              });
}

// The same without a BLANK value's pixels: the range of the others, and the BLANK pixels
// counted into one bin more, dropped at the end.
void CountWideValuesWithout(const pixelvalues::AliasedInt32* pixels, std::int64_t count, std::int32_t blank,
                            PixelCounts& counts)
{
    const std::optional<PixelRange> range = RangeWithout(pixels, count, blank);
    if (!range) {
        counts.count = 0;
        return;
    }
    counts.min = range->min;
    counts.max = range->max;
    counts.firstValue = range->min;
    const auto span = static_cast<std::uint32_t>(range->max) - static_cast<std::uint32_t>(range->min);
    counts.shift = std::max(0, static_cast<int>(std::bit_width(span)) - kMostBinBits);
    const int shift = counts.shift;
    const auto first = static_cast<std::uint32_t>(range->min);
    const std::uint32_t blankBin = (span >> shift) + 1;
    counts.bins = Histogram(
            pixels, count, blankBin + std::size_t {1}, [first, shift, blank, blankBin](std::int32_t value) {
                return value == blank ? blankBin : (static_cast<std::uint32_t>(value) - first) >> shift;
            });
    counts.count -= counts.bins.back();
    counts.bins.pop_back();
}
}  // namespace

PixelCounts CountPixels(const Timgbuffer& image)
{
    PixelCounts counts;
    pixelvalues::WithPixels(image, [&counts, &image](const auto* pixels, std::int64_t count) {
        counts.count = count;
        using Pixel = std::remove_cv_t<std::remove_pointer_t<decltype(pixels)>>;
        if constexpr (sizeof(Pixel) == 4) {
            if (image.BlankPixel)
                CountWideValuesWithout(pixels, count, *image.BlankPixel, counts);
            else
                CountWideValues(pixels, count, counts);
        } else {
            CountSmallValues(pixels, count, image.BlankPixel, counts);
        }
    });
    return counts;
}

PixelRange RangeOfPixels(const Timgbuffer& image)
{
    PixelRange range;
    pixelvalues::WithPixels(image, [&](const auto* pixels, std::int64_t count) {
        if (image.BlankPixel)
            range = RangeWithout(pixels, count, *image.BlankPixel).value_or(PixelRange {});
        else
            range = RangeOf(pixels, count);
    });
    return range;
}
