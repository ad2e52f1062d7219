#include "display/levelmap.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr std::int32_t kPalettisedEntries = 256;

// A negative level -p of unsigned data means p percent of MaxValue. Levels far beyond
// the 32-bit range (|p| well above 100 on a large MaxValue) are held at its ends.
std::int32_t PercentLevel(std::int32_t maxValue, std::int32_t level)
{
    if (level >= 0)
        return level;
    const long double percent = -static_cast<long double>(level);
    const long double value = std::nearbyint(static_cast<long double>(maxValue) * 0.01L * percent);
    constexpr long double low = std::numeric_limits<std::int32_t>::min();
    constexpr long double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}

// The mapping in integers. The float scale is mantissa / 2^shift exactly (mantissa below
// 2^24); a positive difference d below 2^32 makes d × mantissa below 2^56, so the product
// the extended-precision form holds exactly is held exactly here too, and its rounding
// half to even is done on the bits. Scales run from about 2^-26 to 255 (0 gives a zero
// mantissa), so shift lies between 16 and 50.
class IndexMapper {
public:
    explicit IndexMapper(const LevelMapping& mapping)
        : lower_(mapping.lower), top_(static_cast<std::uint64_t>(mapping.top))
    {
        int exponent = 0;
        const float fraction = std::frexp(mapping.scale, &exponent);  // scale = fraction × 2^exponent
        mantissa_ = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
        shift_ = kMantissaBits - exponent;
        half_ = std::uint64_t{1} << (shift_ - 1);
        mask_ = (std::uint64_t{1} << shift_) - 1;
    }

    std::uint8_t operator()(std::int64_t value) const
    {
        const std::int64_t difference = value - lower_;  // below 2^32 in magnitude
        const std::uint64_t d = difference > 0 ? static_cast<std::uint64_t>(difference) : 0;
        const std::uint64_t product = d * mantissa_;
        std::uint64_t index = product >> shift_;
        const std::uint64_t rest = product & mask_;
        index += static_cast<std::uint64_t>(rest > half_ || (rest == half_ && (index & 1) != 0));
        return static_cast<std::uint8_t>(index < top_ ? index : top_);
    }

private:
    static constexpr int kMantissaBits = 24;
    std::int64_t lower_;
    std::uint64_t top_;
    std::uint64_t mantissa_ = 0;
    int shift_ = kMantissaBits;
    std::uint64_t half_ = 0;
    std::uint64_t mask_ = 0;
};

template <typename Pixel>
Pixel LoadPixel(const std::uint8_t* at)
{
    Pixel value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Runs map over every pixel of image, row by row, so padded and unpadded rows take the
// same path without a division per pixel.
template <typename Pixel, typename Map>
void MapRows(const Timgbuffer& image, std::uint8_t* rows, std::int64_t stride, const Map& map)
{
    const std::int64_t width = image.Width;
    const std::int64_t rowBytes = width * static_cast<std::int64_t>(sizeof(Pixel));
    const std::uint8_t* source = image.Data.get();
    for (std::int64_t r = 0; r < image.Height; ++r) {
        const std::uint8_t* in = source + r * rowBytes;
        std::uint8_t* out = rows + r * stride;
        for (std::int64_t c = 0; c < width; ++c)
            out[c] = map(LoadPixel<Pixel>(in + c * static_cast<std::int64_t>(sizeof(Pixel))));
    }
}

// 8- and 16-bit pixels take few enough values to map each one once per rendering.
template <typename Pixel>
void MapRowsThroughTable(const Timgbuffer& image, const IndexMapper& mapper, std::uint8_t* rows,
                         std::int64_t stride)
{
    static constexpr std::size_t kValues = std::size_t{1} << (8 * sizeof(Pixel));
    std::array<std::uint8_t, kValues> table;
    for (std::size_t v = 0; v < kValues; ++v)
        table[v] = mapper(static_cast<std::int64_t>(v));
    MapRows<Pixel>(image, rows, stride, [&table](Pixel v) { return table[v]; });
}
}  // namespace

std::int32_t TopIndex(std::int32_t paletteSize) { return paletteSize == kPalettisedEntries ? 127 : 255; }

std::int64_t IndexRowStride(std::int32_t width) { return (std::int64_t{width} + 3) / 4 * 4; }

LevelMapping MakeLevelMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                              std::int32_t top)
{
    LevelMapping mapping;
    mapping.top = top;
    mapping.lower = image.IsUnsigned ? PercentLevel(image.MaxValue, lower) : lower;
    mapping.upper = image.IsUnsigned ? PercentLevel(image.MaxValue, upper) : upper;
    // Upper at or below lower counts as lower + 1: the divisor is at least 1. Differences
    // are taken in 64 bits, so no pair of levels wraps around.
    const std::int64_t divisor =
        mapping.upper > mapping.lower ? std::int64_t{mapping.upper} - mapping.lower : 1;
    if (std::int64_t{image.MaxValue} - mapping.lower >= 2)
        mapping.scale = static_cast<float>(static_cast<long double>(top) / static_cast<long double>(divisor));
    return mapping;
}

void MapIndexRows(const Timgbuffer& image, const LevelMapping& mapping, std::uint8_t* rows,
                  std::int64_t stride)
{
    if (image.Data == nullptr || image.Width <= 0 || image.Height <= 0)
        return;
    const IndexMapper mapper(mapping);
    switch (image.PixelSize()) {
    case 1:
        MapRowsThroughTable<std::uint8_t>(image, mapper, rows, stride);
        break;
    case 2:
        MapRowsThroughTable<std::uint16_t>(image, mapper, rows, stride);
        break;
    case 4:
        MapRows<std::int32_t>(image, rows, stride, mapper);
        break;
    default:
        break;  // an unknown pixel size maps nothing: the picture stays index 0
    }
}
