#pragma once
// Values at ranks of an image's defined pixels in ascending order, exact, by counting the
// pixels' keys 16 bits at a time from the top (a radix count): one pass counts every
// defined pixel by its top 16 bits, and each further pass counts, for the bins that hold
// a rank asked for, the next 16 bits (one more pass for integers and float32, up to three
// for float64). Nothing is copied or sorted.
//
// Defined: every pixel of a float image but NaN (infinities are defined), every pixel of
// an integer image but those holding its BLANK value (BlankPixel), in the units the
// display reads them in (pixelvalues.h).
#include <cstdint>
#include <span>
#include <vector>

#include "core/imgbuffer.h"

class DefinedRanks {
public:
    // The first pass. image must outlive this object and keep its pixels (the rows may be
    // flipped: ranks do not depend on the order).
    explicit DefinedRanks(const Timgbuffer& image);

    // How many pixels are defined.
    std::int64_t Count() const { return count_; }

    // The value of each rank (0 for the smallest defined pixel, Count() - 1 for the largest),
    // in the order asked, as a double (exact for every pixel type); 0 for a rank outside
    // that span.
    std::vector<double> ValuesAt(std::span<const std::int64_t> ranks) const;

private:
    const Timgbuffer* image_;
    std::int64_t count_ = 0;
    std::vector<std::uint64_t> topCounts_;  // defined pixels by the top 16 bits of their key
};

// Whether an image marks pixels undefined: a float image, or an integer image with a
// BLANK value.
bool MarksUndefinedPixels(const Timgbuffer& image);
