#pragma once
// Values at given places of an image's pixels in ascending order, exact, from the counts
// of a load without sorting a copy of the image: a bin of one value answers at once; the
// wider bins of 32-bit pixels that hold places are refined in one more pass over the
// image for all places at once, counted value by value, or, when they hold fewer pixels
// than values, those pixels gathered and sorted.
#include <cstdint>
#include <span>
#include <vector>

#include "core/imgbuffer.h"
#include "display/pixelcounts.h"

// The value of rank r (0 for the smallest pixel, counts.count - 1 for the largest) for each
// rank asked, in the order asked. counts must be CountPixels(image); every rank must lie
// between 0 and counts.count - 1.
std::vector<std::int32_t> ValuesAtRanks(const Timgbuffer& image, const PixelCounts& counts,
                                        std::span<const std::int64_t> ranks);
