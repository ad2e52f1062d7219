#pragma once
// The histogram window's data: how many pixels take the values between the smallest and
// the largest, in at most kHistogramBins bins of 2^shift consecutive values each, the
// narrowest such bins (one per value for 8-bit data). Made from the counts of a load, and
// the window's arithmetic: which bin a value falls in, which values a bin holds, and bar
// heights on a logarithmic scale.
#include <cstdint>
#include <vector>

#include "display/pixelcounts.h"

inline constexpr std::size_t kHistogramBins = 512;

struct ValueHistogram {
    std::int32_t first = 0;  // the lowest value of bin 0: the smallest pixel value
    std::int32_t last = 0;   // the largest pixel value
    int shift = 0;           // each bin holds 2^shift consecutive values
    std::vector<std::uint64_t> counts;
    std::uint64_t peak = 0;  // the largest count

    // The bin of a value; values outside first to last go to the nearer end bin.
    std::size_t BinOf(std::int64_t value) const;
    // The lowest and the highest value of a bin (the highest at most last).
    std::int64_t LowestValue(std::size_t bin) const;
    std::int64_t HighestValue(std::size_t bin) const;
    // A bar's height as a share of the highest bar's: log(1 + count) / log(1 + peak);
    // 0 without pixels.
    double LogHeight(std::size_t bin) const;
};

// No bins for counts without pixels. mostBins below 1 counts as 1.
ValueHistogram MakeValueHistogram(const PixelCounts& counts, std::size_t mostBins = kHistogramBins);
