#include "display/displaymapping.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
bool IsReadablePixelSize(std::int32_t size) { return size == 1 || size == 2 || size == 4; }

// A value held to what a pixel of the size can hold, as the pixel's bytes.
std::int32_t NearestPixelValue(std::int64_t value, std::int32_t size)
{
    const std::int64_t low = size == 4 ? std::numeric_limits<std::int32_t>::min() : 0;
    const std::int64_t high = size == 1 ? 0xFF
            : size == 2                 ? 0xFFFF
                                        : std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}
}  // namespace

DisplayMapping::DisplayMapping(const Timgbuffer& image, std::int32_t lower, std::int32_t upper,
                               std::int32_t top, Stretch stretch, MappingMethod method)
    : levels_(MakeLevelMapping(image, lower, upper, top)), stretch_(stretch), pixelSize_(image.PixelSize())
      // Only the linear stretch uses the linear mapper: no table is made for the others.
      ,
      linear_(levels_, pixelSize_, stretch == Stretch::Linear ? method : MappingMethod::Arithmetic),
      curve_(stretch == Stretch::Linear ? CurveMapping {} : MakeCurveMapping(levels_, stretch))
{ }

std::uint8_t DisplayMapping::IndexOf(std::int64_t value) const
{
    if (stretch_ == Stretch::Linear)
        return ::IndexOf(levels_, value);
    // One pixel through the same pass as whole runs, so both agree on every value.
    const std::int32_t size = IsReadablePixelSize(pixelSize_) ? pixelSize_ : 4;
    const std::int32_t pixel = NearestPixelValue(value, size);
    std::uint8_t bytes[4];
    if (size == 1)
        bytes[0] = static_cast<std::uint8_t>(pixel);
    else if (size == 2) {
        const auto half = static_cast<std::uint16_t>(pixel);
        std::memcpy(bytes, &half, 2);
    } else
        std::memcpy(bytes, &pixel, 4);
    std::uint8_t index = 0;
    MapRunAlongCurve(curve_, bytes, 1, size, &index);
    return index;
}

void DisplayMapping::MapRun(const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out) const
{
    if (stretch_ == Stretch::Linear)
        linear_.MapRun(pixels, count, out);
    else
        MapRunAlongCurve(curve_, pixels, count, pixelSize_, out);
}

void DisplayMapping::MapRows(const Timgbuffer& image, std::uint8_t* rows, std::int64_t stride) const
{
    const std::int32_t size = image.PixelSize();
    if (image.Data == nullptr || image.Width <= 0 || image.Height <= 0 || size != pixelSize_
        || !IsReadablePixelSize(size))
        return;
    if (stretch_ == Stretch::Linear) {
        MapIndexRows(image, levels_, rows, stride, method_);
        return;
    }
    const std::int64_t rowBytes = std::int64_t {image.Width} * size;
    for (std::int64_t r = 0; r < image.Height; ++r)
        MapRunAlongCurve(curve_, image.Data.get() + r * rowBytes, image.Width, size, rows + r * stride);
}
