#pragma once
// numpy.percentile's default ("linear") method on a float image's defined values, to the
// last bit: where the percentile falls among the n sorted values, and the interpolation
// between the two values there, in numpy's own floating-point steps (those of numpy 1.24).
// Compiled without contracting products and sums into fused operations, which round once
// where numpy rounds twice.
#include <cstdint>

#include "core/imgbuffer.h"

struct FloatPercentilePlace {
    std::int64_t below = 0;  // the ranks of the values on either side
    std::int64_t above = 0;
    double part = 0.0;  // how far from below towards above
};

// The place of percentile percent (0 to 100) among n >= 1 sorted values: numpy's virtual
// index (n - 1) q with q = percent / 100, its floor and fraction; at or past the last
// value, the last value.
FloatPercentilePlace PlaceOfFloatPercentile(std::int64_t n, double percent);

// The percentile from the values at the place's two ranks, as numpy interpolates pixels of
// format: the step above - below in the pixels' own type (float for Float32), then
// below + step × part, or above - step × (1 - part) from halfway on. Next to an infinite
// value (where numpy's arithmetic gives NaN or jumps) the nearer of the two values.
double InterpolatedPercentile(double below, double above, double part, PixelFormat format);
