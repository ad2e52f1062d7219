#include "display/orderstatistics.h"

#include <algorithm>

#include "display/pixelvalues.h"

namespace {
// Where a rank falls: its bin, and its rank among the pixels of that bin.
struct Place {
    std::size_t bin;
    std::uint64_t within;
};

std::vector<Place> PlacesOf(const PixelCounts& counts, std::span<const std::int64_t> ranks)
{
    std::vector<std::uint64_t> totals(counts.bins.size());  // pixels in this bin and all before it
    std::uint64_t running = 0;
    for (std::size_t b = 0; b < counts.bins.size(); ++b)
        totals[b] = running += counts.bins[b];
    std::vector<Place> places;
    for (const std::int64_t rank : ranks) {
        const auto r = static_cast<std::uint64_t>(rank);
        const std::size_t bin = std::min<std::size_t>(
                std::upper_bound(totals.begin(), totals.end(), r) - totals.begin(), totals.size() - 1);
        places.push_back({bin, r - (bin > 0 ? totals[bin - 1] : 0)});
    }
    return places;
}

// The value counts reach within + 1 at, counting from the start of a table.
std::int64_t OffsetOfRank(const std::uint32_t* table, std::size_t size, std::uint64_t within)
{
    std::uint64_t running = 0;
    for (std::size_t v = 0; v < size; ++v) {
        running += table[v];
        if (running > within)
            return static_cast<std::int64_t>(v);
    }
    return static_cast<std::int64_t>(size) - 1;
}

// At most this many bins are refined in one pass (slot 0 stands for every other bin).
constexpr std::size_t kBinsPerPass = 255;

// Slot k + 1 for bins[k], 0 for every other bin.
std::vector<std::uint8_t> SlotsOf(const PixelCounts& counts, std::span<const std::size_t> bins)
{
    std::vector<std::uint8_t> slotOf(counts.bins.size(), 0);
    for (std::size_t k = 0; k < bins.size(); ++k)
        slotOf[bins[k]] = static_cast<std::uint8_t>(k + 1);
    return slotOf;
}

// Calls take(slot, offset) for every pixel: its value's offset from the first value, and
// the slot of its bin.
template <typename Take>
void ForEachPixel(const Timgbuffer& image, const PixelCounts& counts, const std::vector<std::uint8_t>& slotOf,
                  Take take)
{
    pixelvalues::WithPixels(image, [&](const auto* pixels, std::int64_t count) {
        const auto first = static_cast<std::uint32_t>(counts.firstValue);
        const int shift = counts.shift;
        const std::size_t lastBin = slotOf.size() - 1;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint32_t offset = static_cast<std::uint32_t>(pixels[i]) - first;
            // Held to the last bin, so that counts of another image stay in bounds.
            take(slotOf[std::min<std::size_t>(offset >> shift, lastBin)], offset);
        }
    });
}

// Bins holding many pixels: counted value by value, every other bin into a spare table,
// so that the pass has no branches.
void CountBins(const Timgbuffer& image, const PixelCounts& counts, const std::vector<std::uint8_t>& slotOf,
               std::size_t slots, const std::vector<Place>& places, std::vector<std::int32_t>& values)
{
    const std::size_t width = std::size_t {1} << counts.shift;
    const std::uint32_t mask = static_cast<std::uint32_t>(width - 1);
    std::vector<std::uint32_t> fine((slots + 1) * width);
    ForEachPixel(image, counts, slotOf,
                 [&](std::uint8_t slot, std::uint32_t offset) { ++fine[slot * width + (offset & mask)]; });
    for (std::size_t k = 0; k < places.size(); ++k)
        if (const std::uint8_t slot = slotOf[places[k].bin]; slot != 0)
            values[k] = static_cast<std::int32_t>(
                    counts.BinStart(places[k].bin)
                    + OffsetOfRank(fine.data() + slot * width, width, places[k].within));
}

// Bins holding fewer pixels than they have values: their pixels gathered and sorted.
void SortBins(const Timgbuffer& image, const PixelCounts& counts, const std::vector<std::uint8_t>& slotOf,
              std::size_t slots, const std::vector<Place>& places, std::vector<std::int32_t>& values)
{
    std::vector<std::vector<std::uint32_t>> gathered(slots + 1);
    ForEachPixel(image, counts, slotOf, [&](std::uint8_t slot, std::uint32_t offset) {
        if (slot != 0)
            gathered[slot].push_back(offset);
    });
    for (std::vector<std::uint32_t>& offsets : gathered)
        std::sort(offsets.begin(), offsets.end());
    for (std::size_t k = 0; k < places.size(); ++k)
        if (const std::uint8_t slot = slotOf[places[k].bin]; slot != 0)
            values[k] = static_cast<std::int32_t>(
                    std::int64_t {counts.firstValue}
                    + gathered[slot].at(static_cast<std::size_t>(places[k].within)));
}

// The values of the places in bins (at most kBinsPerPass distinct bins), from one more
// pass over the pixels.
void RefineBins(const Timgbuffer& image, const PixelCounts& counts, std::span<const std::size_t> bins,
                const std::vector<Place>& places, std::vector<std::int32_t>& values)
{
    const std::vector<std::uint8_t> slotOf = SlotsOf(counts, bins);
    std::uint64_t pixels = 0;
    for (const std::size_t bin : bins)
        pixels += counts.bins[bin];
    if (pixels > bins.size() << counts.shift)
        CountBins(image, counts, slotOf, bins.size(), places, values);
    else
        SortBins(image, counts, slotOf, bins.size(), places, values);
}

// Bins wider than one value: the bins holding the places are refined, a pass for every
// kBinsPerPass of them.
std::vector<std::int32_t> RefineWideBins(const Timgbuffer& image, const PixelCounts& counts,
                                         const std::vector<Place>& places)
{
    std::vector<std::size_t> bins;
    for (const Place& place : places)
        bins.push_back(place.bin);
    std::sort(bins.begin(), bins.end());
    bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
    std::vector<std::int32_t> values(places.size(), 0);
    for (std::size_t first = 0; first < bins.size(); first += kBinsPerPass)
        RefineBins(image, counts,
                   std::span<const std::size_t>(bins).subspan(first,
                                                              std::min(kBinsPerPass, bins.size() - first)),
                   places, values);
    return values;
}
}  // namespace

std::vector<std::int32_t> ValuesAtRanks(const Timgbuffer& image, const PixelCounts& counts,
                                        std::span<const std::int64_t> ranks)
{
    if (counts.count == 0 || ranks.empty())
        return std::vector<std::int32_t>(ranks.size(), 0);
    const std::vector<Place> places = PlacesOf(counts, ranks);
    if (counts.shift > 0)
        return RefineWideBins(image, counts, places);
    std::vector<std::int32_t> values;
    for (const Place& place : places)
        values.push_back(static_cast<std::int32_t>(counts.BinStart(place.bin)));
    return values;
}
