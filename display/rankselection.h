#pragma once
// Values at given ranks of an image's pixels in ascending order, exact, read in as few
// passes as the pixels allow. 8- and 16-bit pixels are counted value by value
// (CountPixels), which answers every rank at once. 32-bit pixels are read once: each rank
// is bracketed from a sorted sample of the pixels, and one pass (on every core) counts
// the pixels below and at the ends of each bracket and gathers the few inside, among
// which the rank is chosen. When the sample has misled the brackets (a rank falls outside
// its bracket, or a bracket holds too many pixels to gather), the counts settle every
// rank instead, as for the narrower pixels.
//
// Why this shape: exact percentiles of 64 M pixels must take at most about 30 ms, which
// the bracketed pass meets and a full count does not. The counts as fallback were measured
// against a two-pass radix count of the defined values (display/definedranks) on an image
// built to mislead the sample: 351 against 613 ms (bench/levels_bench, "Misled"), so the
// counts stay.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/imgbuffer.h"
#include "display/pixelcounts.h"

struct RankedValues {
    std::int64_t count = 0;  // pixels read
    std::int32_t min = 0;    // the smallest and the largest value; both 0 without pixels
    std::int32_t max = 0;
    std::vector<std::int32_t> values;  // the value of each rank asked, in the order asked
    // CountPixels(image) when the ranks were settled from it, none otherwise.
    std::optional<PixelCounts> counts;
    bool sampleMisled = false;  // 32-bit pixels whose brackets failed, so the counts were made
};

// How the bracketed pass reads 32-bit pixels: the fastest form the processor offers
// (AVX-512 where there is one), or the form every processor runs, which is otherwise
// used only where AVX-512 is missing. Both give the same.
enum class RankPass { Fastest, Portable };

// ranks: 0 for the smallest pixel up to ReadableCount(image) - 1 for the largest; an image
// without readable pixels gives 0 for each. Every pixel is ranked, a BLANK value's too:
// automatic levels take images with a BLANK value to DefinedRanks instead.
RankedValues SelectRanks(const Timgbuffer& image, std::span<const std::int64_t> ranks,
                         RankPass pass = RankPass::Fastest);

// Which pixels (row-major from buffer row 1) the brackets of an image of count pixels are
// drawn from: one at a fixed scattered place in each of equal consecutive stretches, every
// pixel when there are no more than the sample holds.
std::vector<std::int64_t> RankSamplePlaces(std::int64_t count);
