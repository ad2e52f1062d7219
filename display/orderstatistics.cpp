#include "display/orderstatistics.h"

#include <algorithm>
#include <limits>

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

// The bins holding the places, counted value by value in one pass over the pixels.
std::vector<std::int32_t> RefineWideBins(const Timgbuffer& image, const PixelCounts& counts,
                                         const std::vector<Place>& places)
{
    constexpr std::uint16_t kNotWanted = std::numeric_limits<std::uint16_t>::max();
    std::vector<std::uint16_t> slotOf(counts.bins.size(), kNotWanted);
    std::uint16_t slots = 0;
    for (const Place& place : places)
        if (slotOf[place.bin] == kNotWanted)
            slotOf[place.bin] = slots++;
    const int shift = counts.shift;
    const std::size_t width = std::size_t {1} << shift;
    const std::uint32_t mask = static_cast<std::uint32_t>(width - 1);
    std::vector<std::uint32_t> fine(slots * width);
    pixelvalues::WithPixels(image, [&](const auto* pixels, std::int64_t count) {
        const auto first = static_cast<std::uint32_t>(counts.firstValue);
        const std::size_t binCount = slotOf.size();
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint32_t offset = static_cast<std::uint32_t>(pixels[i]) - first;
            const std::size_t bin = offset >> shift;
            if (bin < binCount && slotOf[bin] != kNotWanted)  // counts of another image stay in bounds
                ++fine[slotOf[bin] * width + (offset & mask)];
        }
    });
    std::vector<std::int32_t> values;
    for (const Place& place : places) {
        const std::uint32_t* table = fine.data() + slotOf[place.bin] * width;
        values.push_back(static_cast<std::int32_t>(counts.BinStart(place.bin)
                                                   + OffsetOfRank(table, width, place.within)));
    }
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
