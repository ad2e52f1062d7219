/*
 * Places a percentile among sorted ranks and interpolates between the two values there, following
 * numpy's rounding steps.
 */
#include "display/floatpercentile.h"

#include <cmath>

FloatPercentilePlace PlaceOfFloatPercentile(std::int64_t n, double percent)
{
    const double q = percent / 100.0;
    // With n = 5 at 30 percent, the place is about 1.2: ranks 1 and 2, part about 0.2. With n = 1
    // or at 100 percent, it lands on the last value.
    const double place = static_cast<double>(n - 1) * q;
    if (place >= static_cast<double>(n - 1))
        return {n - 1, n - 1, 0.0};
    const double below = std::floor(place);
    const auto rank = static_cast<std::int64_t>(below);
    return {rank, rank + 1, place - below};
}

double InterpolatedPercentile(double below, double above, double part, PixelFormat format)
{
    // Equal values return before subtracting, so two equal infinities never give NaN.
    if (part == 0.0 || below == above)
        return below;
    if (!std::isfinite(below) || !std::isfinite(above))
        return part < 0.5 ? below : above;
    const double step = format == PixelFormat::Float32
            ? static_cast<double>(static_cast<float>(above) - static_cast<float>(below))
            : above - below;
    return part < 0.5 ? below + step * part : above - step * (1.0 - part);
}
