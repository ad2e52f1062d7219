#pragma once
// The histogram window's data for a float image: how many defined pixels fall in each of
// kHistogramBins equal bins over the finite defined range, exactly as
// numpy.histogram(values, bins=512) counts the values as float64: bin edges
// first + k × (last - first) / 512 (the last edge last itself), each bin holding its lower
// edge, the last bin its upper edge too. Infinite pixels are counted in the end bins; all
// finite values equal make one bin. NaN pixels are left out.
#include <cstdint>
#include <vector>

#include "core/imgbuffer.h"
#include "display/histogram.h"

struct FloatHistogram {
    double first = 0.0;  // the smallest and the largest finite defined value
    double last = 0.0;
    std::vector<std::uint64_t> counts;  // none without a defined pixel
    std::uint64_t peak = 0;             // the largest count
    std::vector<double> edges;          // counts.size() + 1 bin edges, the last one last
    double norm = 0.0;                  // counts.size() / (last - first): numpy's scale to a bin

    // The bin of a value: the one whose edges hold it; values beyond the range (and
    // infinities) go to the nearer end bin, NaN to bin 0.
    std::size_t BinOf(double value) const;
    // The lower edge of a bin; Edge(counts.size()) is last.
    double Edge(std::size_t bin) const { return bin < edges.size() ? edges[bin] : last; }
    // log(1 + count) / log(1 + peak), as ValueHistogram's bars; 0 without pixels.
    double LogHeight(std::size_t bin) const;
};

// Two passes over the pixels: the finite range, then the counts. bins below 1 count as 1.
FloatHistogram MakeFloatHistogram(const Timgbuffer& image, std::size_t bins = kHistogramBins);
