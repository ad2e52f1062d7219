/*
 * Regroups pixel counts into power-of-two-wide bins starting at the smallest value, no more than
 * mostBins of them (at least one). It also answers which bin a value falls in, which values a bin
 * covers and how tall its bar is.
 */
#include "display/histogram.h"

#include <algorithm>
#include <cmath>

std::size_t ValueHistogram::BinOf(std::int64_t value) const
{
    if (counts.empty() || value <= first)
        return 0;
    // Bins are 2^shift values wide, counted from first. With first 100 and shift 2, value 107
    // falls in bin 1, which covers 104 to 107.
    return std::min(static_cast<std::size_t>((value - first) >> shift), counts.size() - 1);
}

std::int64_t ValueHistogram::LowestValue(std::size_t bin) const
{
    return std::int64_t {first} + (static_cast<std::int64_t>(bin) << shift);
}

std::int64_t ValueHistogram::HighestValue(std::size_t bin) const
{
    return std::min<std::int64_t>(LowestValue(bin + 1) - 1, last);
}

double ValueHistogram::LogHeight(std::size_t bin) const
{
    if (peak == 0 || bin >= counts.size())
        return 0.0;
    return std::log1p(static_cast<double>(counts[bin])) / std::log1p(static_cast<double>(peak));
}

ValueHistogram MakeValueHistogram(const PixelCounts& counts, std::size_t mostBins)
{
    ValueHistogram histogram;
    if (counts.count == 0)
        return histogram;
    histogram.first = counts.min;
    histogram.last = counts.max;
    // The counts' bins never straddle a histogram bin: they start at the smallest value
    // (or hold one value each), and the histogram's bins are as wide or wider, by a power
    // of two.
    const std::int64_t span = std::int64_t {counts.max} - counts.min;
    int shift = counts.shift;
    // Doubles the bin width until the bins fit. Starting from shift 0, span 1000 with mostBins 512
    // needs shift 1, giving 501 bins.
    while ((span >> shift) + 1 > static_cast<std::int64_t>(std::max<std::size_t>(mostBins, 1)))
        ++shift;
    histogram.shift = shift;
    histogram.counts.assign(static_cast<std::size_t>((span >> shift) + 1), 0);
    for (std::size_t b = 0; b < counts.bins.size(); ++b) {
        const std::int64_t start = counts.BinStart(b);
        // Empty bins, and bins starting below the smallest value, add nothing.
        if (counts.bins[b] > 0 && start >= counts.min)
            histogram.counts[static_cast<std::size_t>((start - counts.min) >> shift)] += counts.bins[b];
    }
    histogram.peak = *std::max_element(histogram.counts.begin(), histogram.counts.end());
    return histogram;
}
