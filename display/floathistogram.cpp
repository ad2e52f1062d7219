#include "display/floathistogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/pixelbands.h"

namespace {
// Calls visit(value) for every defined (not NaN) pixel of a float image, as a double.
template <typename Float, typename Visit>
void ForEachDefined(const std::uint8_t* data, std::int64_t begin, std::int64_t end, Visit& visit)
{
    for (std::int64_t i = begin; i < end; ++i) {
        Float value;
        std::memcpy(&value, data + i * static_cast<std::int64_t>(sizeof value), sizeof value);
        if (!std::isnan(value))
            visit(static_cast<double>(value));
    }
}

// Calls make() for each band of the image's pixels, then visit(value) through it: make
// gives each band its own visitor, so that the bands run at once.
template <typename Make> auto VisitBands(const Timgbuffer& image, Make make)
{
    using Visitor = decltype(make());
    std::int64_t count = 0;
    if (image.Format != PixelFormat::Integer && image.Data != nullptr && image.Width > 0 && image.Height > 0
        && image.BytesPerPixel == (image.Format == PixelFormat::Float32 ? 4 : 8))
        count = std::int64_t {image.Width} * image.Height;
    const std::size_t bands = pixelbands::BandCount(std::max<std::int64_t>(count, 1));
    std::vector<Visitor> visitors;
    for (std::size_t b = 0; b < bands; ++b)
        visitors.push_back(make());
    if (count > 0)
        pixelbands::ForEachBand(count, bands, [&](std::size_t band, std::int64_t begin, std::int64_t end) {
            if (image.Format == PixelFormat::Float32)
                ForEachDefined<float>(image.Data.get(), begin, end, visitors[band]);
            else
                ForEachDefined<double>(image.Data.get(), begin, end, visitors[band]);
        });
    return visitors;
}

struct FiniteRange {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool any = false;  // any defined pixel, infinite too

    void operator()(double value)
    {
        any = true;
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
};

struct BinCounter {
    const FloatHistogram* histogram;
    std::vector<std::uint64_t> counts;

    void operator()(double value) { ++counts[histogram->BinOf(value)]; }
};
}  // namespace

std::size_t FloatHistogram::BinOf(double value) const
{
    const std::size_t bins = counts.size();
    if (bins <= 1 || !(value > first))
        return 0;
    if (value >= last)
        return bins - 1;
    // numpy's index from the scaled distance, corrected by the edges themselves.
    auto bin = static_cast<std::size_t>((value - first) * norm);
    bin = std::min(bin, bins - 1);
    if (value < edges[bin])
        --bin;
    else if (bin + 1 < bins && value >= edges[bin + 1])
        ++bin;
    return bin;
}

double FloatHistogram::LogHeight(std::size_t bin) const
{
    if (peak == 0 || bin >= counts.size())
        return 0.0;
    return std::log1p(static_cast<double>(counts[bin])) / std::log1p(static_cast<double>(peak));
}

FloatHistogram MakeFloatHistogram(const Timgbuffer& image, std::size_t bins)
{
    FloatHistogram histogram;
    FiniteRange range;
    for (const FiniteRange& band : VisitBands(image, [] { return FiniteRange {}; })) {
        range.any = range.any || band.any;
        range.low = std::min(range.low, band.low);
        range.high = std::max(range.high, band.high);
    }
    if (!range.any)
        return histogram;
    const bool finite = range.low <= range.high;  // else every defined pixel is infinite
    histogram.first = finite ? range.low : 0.0;
    histogram.last = finite ? range.high : 0.0;
    const std::size_t binCount = histogram.first < histogram.last ? std::max<std::size_t>(bins, 1) : 1;
    histogram.counts.assign(binCount, 0);
    // numpy.linspace(first, last, bins + 1): k × step + first, or (k / bins) × span where the
    // step is too small to be a number apart from 0; the last edge last itself.
    const double span = histogram.last - histogram.first;
    const double step = span / static_cast<double>(binCount);
    for (std::size_t k = 0; k < binCount; ++k)
        histogram.edges.push_back(step == 0.0 ? static_cast<double>(k) / static_cast<double>(binCount) * span
                                                  + histogram.first
                                              : static_cast<double>(k) * step + histogram.first);
    histogram.edges.push_back(histogram.last);
    histogram.norm = static_cast<double>(binCount) / span;
    for (const BinCounter& band : VisitBands(image, [&histogram, binCount] {
             return BinCounter {&histogram, std::vector<std::uint64_t>(binCount, 0)};
         }))
        for (std::size_t b = 0; b < binCount; ++b)
            histogram.counts[b] += band.counts[b];
    histogram.peak = *std::max_element(histogram.counts.begin(), histogram.counts.end());
    return histogram;
}
