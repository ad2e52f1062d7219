#include "display/displaymapping.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "display/pixelvalues.h"

namespace {
bool IsReadablePixelSize(std::int32_t size) { return size == 1 || size == 2 || size == 4; }

// A value held to what a pixel of the size can hold.
std::int32_t NearestPixelValue(std::int64_t value, std::int32_t size)
{
    const std::int64_t low = size == 4 ? std::numeric_limits<std::int32_t>::min() : 0;
    const std::int64_t high = size == 1 ? 0xFF
            : size == 2                 ? 0xFFFF
                                        : std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

// Every value of a pixel size in ascending order, as pixels of that size.
std::vector<std::uint8_t> EveryValue(std::int32_t size)
{
    const std::size_t values = std::size_t {1} << (8 * size);
    std::vector<std::uint8_t> pixels(values * static_cast<std::size_t>(size));
    for (std::size_t v = 0; v < values; ++v) {
        const auto value = static_cast<std::uint16_t>(v);
        std::memcpy(pixels.data() + v * static_cast<std::size_t>(size), &value,
                    static_cast<std::size_t>(size));
    }
    return pixels;
}

// A curve's indices of every 8- or 16-bit value, made by the per-pixel pass itself so
// that looking them up gives the same indices. Tables pay where arithmetic is slower:
// always for 8-bit pixels (byte permutes look up 64 at a time), for 16-bit pixels
// without AVX-512.
std::vector<std::uint8_t> CurveTable(const CurveMapping& curve, std::int32_t size, MappingMethod method)
{
    if (size != 1 && size != 2)
        return {};
    if (method == MappingMethod::Fastest)
        method = size == 1 || !ArithmeticOutrunsTable() ? MappingMethod::Table : MappingMethod::Arithmetic;
    if (method != MappingMethod::Table)
        return {};
    static const std::vector<std::uint8_t> bytes = EveryValue(1);
    static const std::vector<std::uint8_t> words = EveryValue(2);
    const std::vector<std::uint8_t>& pixels = size == 1 ? bytes : words;
    std::vector<std::uint8_t> table(pixels.size() / static_cast<std::size_t>(size));
    MapRunAlongCurve(curve, pixels.data(), static_cast<std::int64_t>(table.size()), size, table.data());
    return table;
}
}  // namespace

DisplayMapping::DisplayMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                               std::int32_t top, Stretch stretch, MappingMethod method)
    : levels_(MakeLevelMapping(image, lower, upper, top)), stretch_(stretch), method_(method),
      pixelSize_(image.PixelSize()),
      linear_(levels_, pixelSize_, stretch == Stretch::Linear ? method : MappingMethod::Arithmetic),
      curve_(stretch == Stretch::Linear ? CurveMapping {} : MakeCurveMapping(levels_, stretch)),
      curveTable_(stretch == Stretch::Linear ? std::vector<std::uint8_t> {}
                                             : CurveTable(curve_, pixelSize_, method))
{ }

std::uint8_t DisplayMapping::IndexOf(std::int64_t value) const
{
    if (stretch_ == Stretch::Linear)
        return ::IndexOf(levels_, value);
    // One pixel through the same pass as whole runs, so both agree on every value.
    const std::int32_t size = IsReadablePixelSize(pixelSize_) ? pixelSize_ : 4;
    const std::int32_t pixel = NearestPixelValue(value, size);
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
    MapCurveRun(bytes, 1, size, &index);
    return index;
}

bool DisplayMapping::ReadsPixels() const { return IsReadablePixelSize(pixelSize_); }

void DisplayMapping::MapRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const
{
    if (stretch_ == Stretch::Linear)
        linear_.MapRun(pixels, count, out);
    else
        MapCurveRun(pixels, count, pixelSize_, out);
}

void DisplayMapping::MapRows(const Timgbuffer& image, std::uint8_t* rows, std::int64_t stride) const
{
    const std::int32_t size = image.PixelSize();
    if (size != pixelSize_ || pixelvalues::ReadableCount(image) == 0)
        return;
    if (stretch_ == Stretch::Linear) {
        MapIndexRows(image, levels_, rows, stride, method_);
        return;
    }
    const std::int64_t rowBytes = std::int64_t {image.Width} * size;
    for (std::int64_t r = 0; r < image.Height; ++r)
        MapCurveRun(image.Data.get() + r * rowBytes, image.Width, size, rows + r * stride);
}

void DisplayMapping::MapCurveRun(const std::uint8_t* pixels, std::int64_t count, std::int32_t size,
                                 std::uint8_t* out) const
{
    if (curveTable_.empty())
        MapRunAlongCurve(curve_, pixels, count, size, out);
    else
        LookUpIndices(curveTable_, pixels, count, size, out);
}
