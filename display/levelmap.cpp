#include "display/levelmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/indextable.h"
#include "display/pixelvalues.h"
#include "display/vectorclones.h"

namespace {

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

// The mapping in integers, exact. The float scale is mantissa / 2^shift exactly (mantissa
// below 2^24); a difference d below 2^32 makes d × mantissa below 2^56, so the product the
// extended-precision form holds exactly is held exactly here too, and is rounded half to
// even on its bits. Scales run from about 2^-26 to 255 (0 gives a zero mantissa), so
// shift lies between 16 and 50.
//
// Differences beyond the divisor D = upper - lower are mapped like D itself: D × scale is
// top within a relative 2^-24 (the scale is top / D rounded to a float), so D maps to
// exactly top, and as the index never falls with d, every larger difference reaches top
// or more and is held at top. So the index needs no upper limit of its own, and d fits
// in 32 bits.
struct IntegerMapping {
    std::int32_t lower;
    std::uint32_t cap;  // the divisor
    std::uint32_t mantissa;
    int shift;
    std::uint64_t roundingBias;  // a half, less one unit of the product
};

IntegerMapping MakeIntegerMapping(const LevelMapping& mapping)
{
    constexpr int kMantissaBits = 24;
    int exponent = 0;
    const float fraction = std::frexp(mapping.scale, &exponent);  // scale = fraction × 2^exponent
    IntegerMapping m {};
    m.lower = mapping.lower;
    m.cap = mapping.divisor;
    m.mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, kMantissaBits));
    m.shift = kMantissaBits - exponent;
    m.roundingBias = (std::uint64_t {1} << (m.shift - 1)) - 1;
    return m;
}

// The index of a difference d from lower, at most the divisor.
inline std::uint8_t IndexOfDifference(const IntegerMapping& m, std::uint32_t d)
{
    const std::uint64_t product = std::uint64_t {d} * m.mantissa;
    // Adding half - 1 carries into the integer part exactly when the rest exceeds a half;
    // the integer part's lowest bit adds the carry at exactly a half.
    const std::uint64_t oddBit = (product >> m.shift) & 1;
    return static_cast<std::uint8_t>((product + m.roundingBias + oddBit) >> m.shift);
}

// Branch-free, so the data decide nothing but values and the loops vectorise.
inline std::uint8_t IndexOf(const IntegerMapping& m, std::int32_t value)
{
    // As 32-bit unsigned numbers the difference is exact whenever value exceeds lower.
    const std::uint32_t difference = static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(m.lower);
    return IndexOfDifference(m, value > m.lower ? std::min(difference, m.cap) : 0);
}

using pixelvalues::AliasedInt16;
using pixelvalues::AliasedInt32;
using pixelvalues::AliasedUint16;
using pixelvalues::PixelType;

// 8- and 16-bit pixels take few enough values to map each one once per rendering. The
// table is looked up by the pixel's bits, so a signed pixel's entry holds the index of
// the value those bits have as a signed number.
std::vector<std::uint8_t> IndexTable(const IntegerMapping& mapping, PixelType type)
{
    std::vector<std::uint8_t> table(std::size_t {1} << (8 * pixelvalues::SizeOf(type)));
    for (std::size_t v = 0; v < table.size(); ++v) {
        const auto value = type == PixelType::Signed16 ? std::int32_t {static_cast<std::int16_t>(v)}
                                                       : static_cast<std::int32_t>(v);
        table[v] = IndexOf(mapping, value);
    }
    return table;
}

void MapRowsThroughTable(const Timgbuffer& image, const IntegerMapping& mapping, std::uint8_t* rows,
                         std::int64_t stride)
{
    const std::int32_t size = image.PixelSize();
    const std::vector<std::uint8_t> table = IndexTable(mapping, pixelvalues::PixelTypeOf(image));
    const std::int64_t rowBytes = std::int64_t {image.Width} * size;
    for (std::int64_t r = 0; r < image.Height; ++r)
        LookUpIndices(table, image.Data.get() + r * rowBytes, image.Width, size, rows + r * stride);
}

// The arithmetic pass over one pixel type, inlined into each processor form below.
template <typename Pixel>
[[gnu::always_inline]] inline void MapRunOf(const Pixel* in, std::int64_t count,
                                            const IntegerMapping& mapping, std::uint8_t* out)
{
    for (std::int64_t c = 0; c < count; ++c)
        out[c] = IndexOf(mapping, static_cast<std::int32_t>(in[c]));
}

template <typename Pixel>
[[gnu::always_inline]] inline void MapRowsOf(const Pixel* pixels, std::int64_t width, std::int64_t height,
                                             const IntegerMapping& mapping, std::uint8_t* rows,
                                             std::int64_t stride)
{
    for (std::int64_t r = 0; r < height; ++r)
        MapRunOf(pixels + r * width, width, mapping, rows + r * stride);
}

// Every pixel mapped by arithmetic, the whole image in one call and runs of pixels.
// Compiled also for AVX2 and for AVX-512 (the x86-64-v4 level), the widest form the
// processor has being picked at run time.
VELMORA_VECTOR_CLONES void MapRowsByArithmetic(const Timgbuffer& image, IntegerMapping mapping,
                                               std::uint8_t* rows, std::int64_t stride)
{
    const std::uint8_t* data = image.Data.get();
    switch (pixelvalues::PixelTypeOf(image)) {
        case PixelType::Unsigned8:
            MapRowsOf(data, image.Width, image.Height, mapping, rows, stride);
            break;
        case PixelType::Unsigned16:
            MapRowsOf(reinterpret_cast<const AliasedUint16*>(data), image.Width, image.Height, mapping, rows,
                      stride);
            break;
        case PixelType::Signed16:
            MapRowsOf(reinterpret_cast<const AliasedInt16*>(data), image.Width, image.Height, mapping, rows,
                      stride);
            break;
        case PixelType::Signed32:
            MapRowsOf(reinterpret_cast<const AliasedInt32*>(data), image.Width, image.Height, mapping, rows,
                      stride);
            break;
    }
}

VELMORA_VECTOR_CLONES void MapRunByArithmetic(const std::uint8_t* pixels, std::int64_t count, PixelType type,
                                              IntegerMapping mapping, std::uint8_t* out)
{
    switch (type) {
        case PixelType::Unsigned8:
            MapRunOf(pixels, count, mapping, out);
            break;
        case PixelType::Unsigned16:
            MapRunOf(reinterpret_cast<const AliasedUint16*>(pixels), count, mapping, out);
            break;
        case PixelType::Signed16:
            MapRunOf(reinterpret_cast<const AliasedInt16*>(pixels), count, mapping, out);
            break;
        case PixelType::Signed32:
            MapRunOf(reinterpret_cast<const AliasedInt32*>(pixels), count, mapping, out);
            break;
    }
}

}  // namespace

// The arithmetic pass in its AVX-512 form maps 8- and 16-bit pixels faster than the table
// lookups; its narrower forms do not (the AVX2 form takes about 1.7 times as long). The
// features are those of the x86-64-v4 level, which picks that form.
bool ArithmeticOutrunsTable()
{
    static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq")
            && __builtin_cpu_supports("avx512vl");
    return wide;
}

std::int64_t IndexRowStride(std::int32_t width) { return (std::int64_t {width} + 3) / 4 * 4; }

LevelMapping MakeLevelMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                              std::int32_t top)
{
    LevelMapping mapping;
    mapping.top = top;
    mapping.lower = image.IsUnsigned ? PercentLevel(image.MaxValue, lower) : lower;
    mapping.upper = image.IsUnsigned ? PercentLevel(image.MaxValue, upper) : upper;
    // Upper at or below lower counts as lower + 1: the divisor is at least 1. Differences
    // are taken in 64 bits, so no pair of levels wraps around.
    mapping.divisor = mapping.upper > mapping.lower
            ? static_cast<std::uint32_t>(std::int64_t {mapping.upper} - mapping.lower)
            : 1;
    if (std::int64_t {image.MaxValue} - mapping.lower >= 2)
        mapping.scale = static_cast<float>(static_cast<long double>(top)
                                           / static_cast<long double>(mapping.divisor));
    return mapping;
}

std::uint8_t IndexOf(const LevelMapping& mapping, std::int64_t value)
{
    if (value <= mapping.lower)
        return 0;
    const std::int64_t difference = value - mapping.lower;  // both within 32 bits: no overflow
    const auto d = static_cast<std::uint32_t>(std::min<std::int64_t>(difference, mapping.divisor));
    return IndexOfDifference(MakeIntegerMapping(mapping), d);
}

LinearRunMapper::LinearRunMapper(const LevelMapping& mapping, PixelType type, MappingMethod method)
    : mapping_(mapping), type_(type)
{
    if (method == MappingMethod::Fastest)
        method = ArithmeticOutrunsTable() ? MappingMethod::Arithmetic : MappingMethod::Table;
    if (method == MappingMethod::Table && type_ != PixelType::Signed32)
        table_ = IndexTable(MakeIntegerMapping(mapping_), type_);
}

void LinearRunMapper::MapRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const
{
    if (count <= 0)
        return;
    if (!table_.empty())
        LookUpIndices(table_, pixels, count, pixelvalues::SizeOf(type_), out);
    else
        MapRunByArithmetic(pixels, count, type_, MakeIntegerMapping(mapping_), out);
}

void MapIndexRows(const Timgbuffer& image, const LevelMapping& mapping, std::uint8_t* rows,
                  std::int64_t stride, MappingMethod method)
{
    if (pixelvalues::ReadableCount(image) == 0)
        return;  // nothing to read: the picture stays index 0
    const std::int32_t size = image.PixelSize();
    const IntegerMapping integers = MakeIntegerMapping(mapping);
    if (method == MappingMethod::Fastest)
        method = ArithmeticOutrunsTable() ? MappingMethod::Arithmetic : MappingMethod::Table;
    if (method == MappingMethod::Table && size != 4)
        MapRowsThroughTable(image, integers, rows, stride);
    else
        MapRowsByArithmetic(image, integers, rows, stride);
}
