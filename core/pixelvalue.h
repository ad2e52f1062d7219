#pragma once
// Physical pixel values, BZERO + BSCALE × stored value, from what the buffer holds after
// a load: the FITS reader adds 32768 to 16-bit pixels with BZERO 32768 and an amount
// derived from BZERO to 32-bit pixels, and a BMP picture has no scaling at all.
#include <cstdint>
#include <optional>

#include "core/imgbuffer.h"

enum class ImageOrigin { Fits, Bmp };

// How a loaded buffer's pixels relate to the file's values; made right after a successful
// load, since the buffer keeps an earlier FITS file's BZero and BScale through a BMP load.
struct PixelScaling {
    ImageOrigin origin = ImageOrigin::Bmp;
    PixelFormat format = PixelFormat::Integer;  // float pixels hold physical values already
    std::int32_t bytesPerPixel = 2;             // the buffer's PixelSize() at the load
    bool offset16 = false;                      // 16-bit pixels hold stored value + 32768
    std::uint32_t offset32 = 0;                 // added to 32-bit pixels, modulo 2^32
    double bzero = 0.0;                         // the file's BZERO (32768 where offset16)
    double bscale = 1.0;
    std::optional<std::int32_t> blank;  // the buffer's BlankPixel at the load
};

PixelScaling ScalingAfterLoad(const Timgbuffer& buffer, ImageOrigin origin);

// The value a pixel stored in the file as stored holds in the buffer after the zero-offset
// rules; none when no pixel of that size can hold it.
std::optional<std::int32_t> HeldValueOf(const PixelScaling& scaling, std::int64_t stored);

struct PixelValue {
    double physical = 0.0;
    bool scaled = false;  // BSCALE is not 1, or a float pixel: shown with at most 6 significant digits
    bool defined = true;  // false for NaN and the BLANK value: shown as "NaN", null in JSON
};

// The value of the pixel whose scaling.bytesPerPixel bytes start at pixel.
PixelValue PhysicalValue(const PixelScaling& scaling, const std::uint8_t* pixel);
