#pragma once
// The reference the automatic levels are checked against: every pixel, sorted, and
// numpy.percentile's default linear method on them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/imgbuffer.h"
#include "display/pixelvalues.h"

namespace display_test {

// Every pixel in the units the display reads them in, ascending.
inline std::vector<std::int64_t> SortedPixels(const Timgbuffer& image)
{
    std::vector<std::int64_t> values(static_cast<std::size_t>(pixelvalues::ReadableCount(image)));
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = pixelvalues::ValueAt(image, static_cast<std::int64_t>(k));
    std::sort(values.begin(), values.end());
    return values;
}

// numpy.percentile's linear method on the sorted pixels, percentile q in hundredths of a
// percent, rounded half to even: the place q (n - 1) / 10000 split into whole and part in
// integers, the step to the next value in extended precision, which holds the product and
// a result of exactly one half exactly.
inline std::int32_t Percentile(const std::vector<std::int64_t>& sorted, std::int64_t q)
{
    const std::int64_t scaled = q * static_cast<std::int64_t>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(scaled / 10000);
    const std::int64_t part = scaled % 10000;
    long double value = static_cast<long double>(sorted[below]);
    if (part > 0)
        value += static_cast<long double>((sorted[below + 1] - sorted[below]) * part) / 10000.0L;
    return static_cast<std::int32_t>(std::nearbyint(value));
}

}  // namespace display_test
