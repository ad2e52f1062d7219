/*
 * Turns pixel values into display indices through one engine chosen at construction: the float
 * mapping ForLevels attaches, the linear level mapper for Linear, or a curve for the other
 * stretches, either as a table or as per-pixel arithmetic. MapRows, MapRun and IndexOf check the
 * pixels against the size, type or format the mapping was made for, then route to that same
 * engine, so a single value and a run holding it get the same index.
 */
#include "display/displaymapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "display/levels.h"
#include "display/pixelvalues.h"

namespace {
using pixelvalues::PixelType;

bool IsReadablePixelSize(std::int32_t size) { return size == 1 || size == 2 || size == 4; }

// The pixel size a float image's format needs; 0 for integer images.
std::int32_t FloatPixelSize(PixelFormat format)
{
    return format == PixelFormat::Float32 ? 4 : format == PixelFormat::Float64 ? 8 : 0;
}

// A value held to what a pixel of the type can hold.
std::int32_t NearestPixelValue(std::int64_t value, PixelType type)
{
    // Starts at the Unsigned8 range 0..255, which the other cases widen. For example, 300 stays
    // 300 as Signed16 but becomes 255 as Unsigned8, and -5 becomes 0 as Unsigned16.
    std::int64_t low = 0;
    std::int64_t high = 0xFF;
    switch (type) {
        case PixelType::Unsigned8:
            break;
        case PixelType::Unsigned16:
            high = 0xFFFF;
            break;
        case PixelType::Signed16:
            low = std::numeric_limits<std::int16_t>::min();
            high = std::numeric_limits<std::int16_t>::max();
            break;
        case PixelType::Signed32:
            low = std::numeric_limits<std::int32_t>::min();
            high = std::numeric_limits<std::int32_t>::max();
            break;
    }
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

// Every bit pattern of a pixel size in ascending order, as pixels of that size.
std::vector<std::uint8_t> EveryValue(std::int32_t size)
{
    // There are 2^(8 × size) values: 256 for one byte, 65536 for two.
    const std::size_t values = std::size_t {1} << (8 * size);
    std::vector<std::uint8_t> pixels(values * static_cast<std::size_t>(size));
    for (std::size_t v = 0; v < values; ++v) {
        const auto value = static_cast<std::uint16_t>(v);
        std::memcpy(pixels.data() + v * static_cast<std::size_t>(size), &value,
                    static_cast<std::size_t>(size));
    }
    return pixels;
}

// A curve's indices of every 8- or 16-bit pixel by its bits, made by the per-pixel pass
// itself so that looking them up gives the same indices. Tables pay where arithmetic is
// slower: always for 8-bit pixels (byte permutes look up 64 at a time), for 16-bit
// pixels without AVX-512.
std::vector<std::uint8_t> CurveTable(const CurveMapping& curve, PixelType type, MappingMethod method)
{
    // Signed32 has 2^32 values, too many to tabulate, so its curve is always computed pixel by
    // pixel.
    if (type == PixelType::Signed32)
        return {};
    const std::int32_t size = pixelvalues::SizeOf(type);
    // Fastest settles here: 8-bit pixels always take the table, and 16-bit ones take it unless
    // ArithmeticOutrunsTable says arithmetic is faster.
    if (method == MappingMethod::Fastest)
        method = size == 1 || !ArithmeticOutrunsTable() ? MappingMethod::Table : MappingMethod::Arithmetic;
    if (method != MappingMethod::Table)
        return {};
    static const std::vector<std::uint8_t> bytes = EveryValue(1);
    static const std::vector<std::uint8_t> words = EveryValue(2);
    const std::vector<std::uint8_t>& pixels = size == 1 ? bytes : words;
    std::vector<std::uint8_t> table(pixels.size() / static_cast<std::size_t>(size));
    // The table comes from the very run mapper used for arithmetic, entry v being pixel v's index,
    // so looking a pixel up cannot disagree with computing it.
    MapRunAlongCurve(curve, pixels.data(), static_cast<std::int64_t>(table.size()), type, table.data());
    return table;
}
}  // namespace

// The initialisers read levels_, type_ and curve_, so the member declarations must keep their
// order. For Linear the curve parts stay empty; for curves, linear_ is built with Arithmetic.
DisplayMapping::DisplayMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                               std::int32_t top, Stretch stretch, MappingMethod method)
    : levels_(MakeLevelMapping(image, lower, upper, top)), stretch_(stretch), method_(method),
      pixelSize_(image.PixelSize()), type_(pixelvalues::PixelTypeOf(image)),
      linear_(levels_, type_, stretch == Stretch::Linear ? method : MappingMethod::Arithmetic),
      curve_(stretch == Stretch::Linear ? CurveMapping {} : MakeCurveMapping(levels_, stretch)),
      curveTable_(stretch == Stretch::Linear ? std::vector<std::uint8_t> {}
                                             : CurveTable(curve_, type_, method))
{ }

DisplayMapping DisplayMapping::ForLevels(const Timgbuffer& image, double lower, double upper,
                                         std::int32_t top, Stretch stretch)
{
    if (image.Format == PixelFormat::Integer)
        return DisplayMapping(image, IntegerLevel(lower), IntegerLevel(upper), top, stretch);
    // A float image gets integer parts at levels 0 and 0 with no table. floats_ then takes every
    // request, and format_ lets ReadsPixels check for 4- or 8-byte pixels.
    DisplayMapping mapping(image, 0, 0, top, stretch, MappingMethod::Arithmetic);
    mapping.floats_.emplace(lower, upper, top, stretch);
    mapping.format_ = image.Format;
    return mapping;
}

std::uint8_t DisplayMapping::IndexOfValue(double value) const
{
    if (floats_)
        return floats_->IndexOf(value);
    // Without a float mapping, NaN stands for no pixel value and takes index 0.
    if (std::isnan(value))
        return 0;
    // Held far beyond any pixel type, whose nearer end IndexOf takes.
    return IndexOf(static_cast<std::int64_t>(std::clamp(std::nearbyint(value), -9.0e18, 9.0e18)));
}

std::uint8_t DisplayMapping::IndexOf(std::int64_t value) const
{
    if (floats_)
        return floats_->IndexOf(static_cast<double>(value));
    if (stretch_ == Stretch::Linear)
        return ::IndexOf(levels_, value);
    // One pixel through the same pass as whole runs, so both agree on every value.
    const std::int32_t size = pixelvalues::SizeOf(type_);
    // Held to the type first so that the cast to its width cannot wrap: 70000 as Unsigned16
    // becomes 65535, not 4464.
    const std::int32_t pixel = NearestPixelValue(value, type_);
    // Laid out as the pixel would be in image memory, in host order, so MapCurveRun reads it like
    // any run.
    std::uint8_t bytes[4];
    if (size == 1) {
        bytes[0] = static_cast<std::uint8_t>(pixel);
    } else if (size == 2) {
        const auto word = static_cast<std::uint16_t>(pixel);
        std::memcpy(bytes, &word, 2);
    } else {
        std::memcpy(bytes, &pixel, 4);
    }
    std::uint8_t index = 0;
    MapCurveRun(bytes, 1, &index);
    return index;
}

bool DisplayMapping::ReadsPixels() const
{
    return floats_ ? pixelSize_ == FloatPixelSize(format_) : IsReadablePixelSize(pixelSize_);
}

void DisplayMapping::MapRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const
{
    if (!ReadsPixels())
        return;
    if (floats_)
        floats_->MapRun(pixels, count, format_, out);
    else if (stretch_ == Stretch::Linear)
        linear_.MapRun(pixels, count, out);
    else
        MapCurveRun(pixels, count, out);
}

void DisplayMapping::MapRows(const Timgbuffer& image, std::uint8_t* rows, std::int64_t stride) const
{
    const std::int32_t size = image.PixelSize();
    if (floats_) {
        // Nothing is written unless the image has pixel memory and the format and pixel size the
        // mapping was made for.
        if (image.Format != format_ || size != pixelSize_ || !ReadsPixels() || image.Data == nullptr)
            return;
        // Source rows lie back to back, so a 1000-pixel Float32 row spans 4000 bytes, while output
        // rows sit stride bytes apart.
        const std::int64_t rowBytes = std::int64_t {image.Width} * size;
        for (std::int64_t r = 0; r < image.Height; ++r)
            floats_->MapRun(image.Data.get() + r * rowBytes, image.Width, format_, rows + r * stride);
        return;
    }
    if (size != pixelSize_ || pixelvalues::PixelTypeOf(image) != type_
        || pixelvalues::ReadableCount(image) == 0)
        return;
    if (stretch_ == Stretch::Linear) {
        MapIndexRows(image, levels_, rows, stride, method_);
        return;
    }
    const std::int64_t rowBytes = std::int64_t {image.Width} * size;
    for (std::int64_t r = 0; r < image.Height; ++r)
        MapCurveRun(image.Data.get() + r * rowBytes, image.Width, rows + r * stride);
}

void DisplayMapping::MapCurveRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const
{
    // An empty table means the curve is computed per pixel: for Signed32, for an Arithmetic
    // method, or for 16-bit pixels where Fastest chose arithmetic.
    if (curveTable_.empty())
        MapRunAlongCurve(curve_, pixels, count, type_, out);
    else
        LookUpIndices(curveTable_, pixels, count, pixelvalues::SizeOf(type_), out);
}
