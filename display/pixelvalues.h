#pragma once
// Pixel values in the units the display reads them in (MapIndexRows): 1-byte pixels as
// unsigned 8-bit, 2-byte pixels (and a pixel size of 0) as unsigned 16-bit when
// IsUnsigned holds and as signed 16-bit otherwise (as ComputeRange and the readout read
// them), 4-byte pixels as signed 32-bit. Images of any other pixel size or format, or
// without pixel memory, have no pixels to read.
#include <cstdint>
#include <cstring>

#include "core/imgbuffer.h"

namespace pixelvalues {

// Pixel memory is read through types that may alias its bytes.
using AliasedUint16 = std::uint16_t __attribute__((may_alias));
using AliasedInt16 = std::int16_t __attribute__((may_alias));
using AliasedInt32 = std::int32_t __attribute__((may_alias));

// How the display reads one integer pixel.
enum class PixelType { Unsigned8, Unsigned16, Signed16, Signed32 };

// The type of pixels of size bytes (0 counts as 2); signed tells how 2-byte pixels read.
inline PixelType PixelTypeOfSize(std::int32_t size, bool isSigned)
{
    switch (size) {
        case 1:
            return PixelType::Unsigned8;
        case 0:
        case 2:
            return isSigned ? PixelType::Signed16 : PixelType::Unsigned16;
        default:
            return PixelType::Signed32;
    }
}

inline PixelType PixelTypeOf(const Timgbuffer& image)
{
    return PixelTypeOfSize(image.PixelSize(), !image.IsUnsigned);
}

inline std::int32_t SizeOf(PixelType type)
{
    return type == PixelType::Unsigned8 ? 1 : type == PixelType::Signed32 ? 4 : 2;
}

// Width × Height when the pixels can be read, else 0.
inline std::int64_t ReadableCount(const Timgbuffer& image)
{
    const std::int32_t size = image.PixelSize();
    if (image.Format != PixelFormat::Integer || image.Data == nullptr || image.Width <= 0 || image.Height <= 0
        || (size != 1 && size != 2 && size != 4))
        return 0;
    return std::int64_t {image.Width} * image.Height;
}

// Calls visit(pixels, count) with the pixel memory as an array of the type it is read as
// (std::uint8_t, AliasedUint16, AliasedInt16 or AliasedInt32); nothing without readable
// pixels.
template <typename Visit> void WithPixels(const Timgbuffer& image, Visit&& visit)
{
    const std::int64_t count = ReadableCount(image);
    if (count == 0)
        return;
    const std::uint8_t* data = image.Data.get();
    switch (PixelTypeOf(image)) {
        case PixelType::Unsigned8:
            visit(data, count);
            break;
        case PixelType::Unsigned16:
            visit(reinterpret_cast<const AliasedUint16*>(data), count);
            break;
        case PixelType::Signed16:
            visit(reinterpret_cast<const AliasedInt16*>(data), count);
            break;
        case PixelType::Signed32:
            visit(reinterpret_cast<const AliasedInt32*>(data), count);
            break;
    }
}

// The value of pixel index (row-major from buffer row 1) of an image with readable pixels.
inline std::int32_t ValueAt(const Timgbuffer& image, std::int64_t index)
{
    const std::uint8_t* at = image.Data.get() + index * image.PixelSize();
    switch (PixelTypeOf(image)) {
        case PixelType::Unsigned8:
            return *at;
        case PixelType::Unsigned16: {
            std::uint16_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        case PixelType::Signed16: {
            std::int16_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        default: {
            std::int32_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
    }
}

}  // namespace pixelvalues
