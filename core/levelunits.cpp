#include "core/levelunits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr long double kLowest = std::numeric_limits<std::int32_t>::min();
constexpr long double kHighest = std::numeric_limits<std::int32_t>::max();

// A whole number (or NaN) as a 32-bit value, held to that range; NaN as its lowest value.
std::int32_t Held32(long double whole)
{
    if (!(whole > kLowest))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::min(whole, kHighest));
}
}  // namespace

double PhysicalLevel(const PixelScaling& scaling, std::int32_t held)
{
    if (scaling.origin == ImageOrigin::Bmp)
        return held;
    std::int64_t stored = held;
    if (scaling.bytesPerPixel == 2 && scaling.offset16)
        stored -= 32768;
    else if (scaling.bytesPerPixel == 4)
        stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(held) - scaling.offset32);
    return static_cast<double>(static_cast<long double>(scaling.bzero)
                               + static_cast<long double>(scaling.bscale) * static_cast<long double>(stored));
}

std::int32_t HeldLevel(const PixelScaling& scaling, double physical)
{
    if (scaling.origin == ImageOrigin::Bmp)
        return Held32(std::nearbyint(static_cast<long double>(physical)));
    // A BSCALE of 0 scales nothing back; the value is then taken as stored plus BZERO.
    const long double bscale = scaling.bscale != 0.0 && std::isfinite(scaling.bscale) ? scaling.bscale : 1.0;
    const long double stored = std::nearbyint((static_cast<long double>(physical) - scaling.bzero) / bscale);
    if (scaling.bytesPerPixel == 4) {
        // 32-bit pixels hold stored + offset modulo 2^32: the stored value must fit first.
        if (std::isnan(stored))
            return std::numeric_limits<std::int32_t>::min();
        const std::int32_t fitted = Held32(stored);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(fitted) + scaling.offset32);
    }
    return Held32(stored + (scaling.bytesPerPixel == 2 && scaling.offset16 ? 32768.0L : 0.0L));
}
