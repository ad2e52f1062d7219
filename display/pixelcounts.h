#pragma once
// Every pixel of an image counted once, in the units the display reads them in
// (pixelvalues.h): the statistics a load is worth keeping for automatic levels and the
// histogram window. Pixels holding the image's BLANK value (BlankPixel) are undefined and
// left out of the counts and the range. 8- and 16-bit pixels get one bin per possible value (from -32768 for
// signed 16-bit pixels); 32-bit pixels
// get at most 65536 bins of 2^shift consecutive values from the smallest value on.
#include <cstdint>
#include <vector>

#include "core/imgbuffer.h"

struct PixelCounts {
    std::int64_t count = 0;  // pixels counted
    std::int32_t min = 0;    // the smallest and the largest value; both 0 without pixels
    std::int32_t max = 0;
    std::int32_t firstValue = 0;  // the lowest value of bin 0: the type's smallest for 8- and 16-bit pixels
    int shift = 0;                // each bin holds 2^shift consecutive values
    std::vector<std::uint32_t> bins;

    // The lowest value of a bin.
    std::int64_t BinStart(std::size_t bin) const
    {
        return std::int64_t {firstValue} + (static_cast<std::int64_t>(bin) << shift);
    }
};

struct PixelRange {
    std::int32_t min = 0;  // both 0 without pixels
    std::int32_t max = 0;
};

// The smallest and the largest value, from one pass over the pixels (on every core).
PixelRange RangeOfPixels(const Timgbuffer& image);

// Reads every pixel once (twice for 32-bit pixels: the range first). An image without
// readable pixels (or whose every pixel is BLANK) gives count 0 and no bins. Large images are counted on
// every core.
PixelCounts CountPixels(const Timgbuffer& image);
