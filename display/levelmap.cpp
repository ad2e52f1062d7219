#include "display/levelmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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

// Branch-free, so the data decide nothing but values and the loops vectorise.
inline std::uint8_t IndexOf(const IntegerMapping& m, std::int32_t value)
{
    // As 32-bit unsigned numbers the difference is exact whenever value exceeds lower.
    const std::uint32_t difference = static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(m.lower);
    const std::uint32_t d = value > m.lower ? std::min(difference, m.cap) : 0;
    const std::uint64_t product = std::uint64_t {d} * m.mantissa;
    // Adding half - 1 carries into the integer part exactly when the rest exceeds a half;
    // the integer part's lowest bit adds the carry at exactly a half.
    const std::uint64_t oddBit = (product >> m.shift) & 1;
    return static_cast<std::uint8_t>((product + m.roundingBias + oddBit) >> m.shift);
}

// Pixel memory is read through types that may alias its bytes.
using AliasedUint16 = std::uint16_t __attribute__((may_alias));
using AliasedInt32 = std::int32_t __attribute__((may_alias));

// One run of pixels through a table of every value's index. A block of pixels is read
// before its indices are written in one store: reads waiting behind single-byte writes at
// the same offset within a page cost twice.
template <typename Pixel>
inline void MapRunThroughTable(const std::uint8_t* table, const Pixel* in, std::int64_t count,
                               std::uint8_t* out)
{
    constexpr std::int64_t kBlock = 8;
    std::int64_t c = 0;
    for (; c + kBlock <= count; c += kBlock) {
        std::array<std::uint8_t, kBlock> indices;
        for (std::int64_t k = 0; k < kBlock; ++k)
            indices[k] = table[in[c + k]];
        std::memcpy(out + c, indices.data(), kBlock);
    }
    for (; c < count; ++c)
        out[c] = table[in[c]];
}

// The index of every value an 8- or 16-bit pixel can take.
template <typename Pixel> void FillTable(const IntegerMapping& mapping, std::uint8_t* table)
{
    static constexpr std::size_t kValues = std::size_t {1} << (8 * sizeof(Pixel));
    for (std::size_t v = 0; v < kValues; ++v)
        table[v] = IndexOf(mapping, static_cast<std::int32_t>(v));
}

// 8- and 16-bit pixels take few enough values to map each one once per rendering.
template <typename Pixel>
void MapRowsThroughTable(const Timgbuffer& image, const IntegerMapping& mapping, std::uint8_t* rows,
                         std::int64_t stride)
{
    static constexpr std::size_t kValues = std::size_t {1} << (8 * sizeof(Pixel));
    std::array<std::uint8_t, kValues> table;
    FillTable<Pixel>(mapping, table.data());
    const std::int64_t width = image.Width;
    for (std::int64_t r = 0; r < image.Height; ++r)
        MapRunThroughTable(table.data(), reinterpret_cast<const Pixel*>(image.Data.get()) + r * width, width,
                           rows + r * stride);
}

// The arithmetic pass over one run of one pixel type, inlined into each processor form
// below.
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

// Every pixel mapped by arithmetic. Compiled also for AVX2 and for AVX-512 (the x86-64-v4
// level), the widest form the processor has being picked at run time.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void
MapRowsByArithmetic(const Timgbuffer& image, IntegerMapping mapping, std::uint8_t* rows, std::int64_t stride)
{
    const std::uint8_t* data = image.Data.get();
    switch (image.PixelSize()) {
        case 1:
            MapRowsOf(data, image.Width, image.Height, mapping, rows, stride);
            break;
        case 2:
            MapRowsOf(reinterpret_cast<const AliasedUint16*>(data), image.Width, image.Height, mapping, rows,
                      stride);
            break;
        default:
            MapRowsOf(reinterpret_cast<const AliasedInt32*>(data), image.Width, image.Height, mapping, rows,
                      stride);
            break;
    }
}

// One run of pixels (of size 1, 2 or 4 bytes) mapped by arithmetic, in the same processor
// forms.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void
MapRunByArithmetic(const std::uint8_t* in, std::int32_t size, std::int64_t count, IntegerMapping mapping,
                   std::uint8_t* out)
{
    switch (size) {
        case 1:
            MapRunOf(in, count, mapping, out);
            break;
        case 2:
            MapRunOf(reinterpret_cast<const AliasedUint16*>(in), count, mapping, out);
            break;
        default:
            MapRunOf(reinterpret_cast<const AliasedInt32*>(in), count, mapping, out);
            break;
    }
}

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
}  // namespace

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

void MapIndexRows(const Timgbuffer& image, const LevelMapping& mapping, std::uint8_t* rows,
                  std::int64_t stride, MappingMethod method)
{
    const std::int32_t size = image.PixelSize();
    if (image.Data == nullptr || image.Width <= 0 || image.Height <= 0
        || (size != 1 && size != 2 && size != 4))
        return;  // nothing to read: the picture stays index 0
    const IntegerMapping integers = MakeIntegerMapping(mapping);
    if (method == MappingMethod::Fastest)
        method = ArithmeticOutrunsTable() ? MappingMethod::Arithmetic : MappingMethod::Table;
    if (method == MappingMethod::Table && size == 1)
        MapRowsThroughTable<std::uint8_t>(image, integers, rows, stride);
    else if (method == MappingMethod::Table && size == 2)
        MapRowsThroughTable<AliasedUint16>(image, integers, rows, stride);
    else
        MapRowsByArithmetic(image, integers, rows, stride);
}

std::uint8_t IndexOf(const LevelMapping& mapping, std::int64_t value)
{
    // Every level lies within the 32-bit range, so a value beyond it maps like its end.
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return IndexOf(MakeIntegerMapping(mapping), static_cast<std::int32_t>(std::clamp(value, low, high)));
}

IndexMapper::IndexMapper(const Timgbuffer& image, const LevelMapping& mapping) : mapping_(mapping)
{
    const std::int32_t size = image.PixelSize();
    if (size != 1 && size != 2 && size != 4)
        return;  // a size MapIndexRows does not read: every index 0
    pixelSize_ = size;
    const IntegerMapping integers = MakeIntegerMapping(mapping);
    if (size == 1) {
        table_.resize(std::size_t {1} << 8);
        FillTable<std::uint8_t>(integers, table_.data());
    } else if (size == 2) {
        table_.resize(std::size_t {1} << 16);
        FillTable<std::uint16_t>(integers, table_.data());
    }
    byTable_ = !table_.empty() && !ArithmeticOutrunsTable();
}

void IndexMapper::MapPixels(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const
{
    if (count <= 0)
        return;
    if (pixelSize_ == 0)
        std::memset(out, 0, static_cast<std::size_t>(count));
    else if (byTable_ && pixelSize_ == 1)
        MapRunThroughTable(table_.data(), pixels, count, out);
    else if (byTable_)
        MapRunThroughTable(table_.data(), reinterpret_cast<const AliasedUint16*>(pixels), count, out);
    else
        MapRunByArithmetic(pixels, pixelSize_, count, MakeIntegerMapping(mapping_), out);
}
