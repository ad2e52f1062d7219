/*
 * Derives how a loaded buffer's pixels relate to the file's values and converts held pixels into
 * physical ones. ScalingAfterLoad captures, right after a load, the format, size, BLANK value and
 * the zero offset the reader folded into the pixels. HeldValueOf maps a stored file value into
 * held units, and PhysicalValue goes the other way: it undoes the offset to recover the stored
 * value, then applies BZERO and BSCALE in extended precision. A BLANK match is tested in held
 * units before any scaling.
 */
#include "core/pixelvalue.h"

#include <cmath>
#include <limits>

#include "core/pixelpasses.h"

PixelScaling ScalingAfterLoad(const Timgbuffer& buffer, ImageOrigin origin)
{
    PixelScaling scaling;
    scaling.origin = origin;
    scaling.bytesPerPixel = buffer.PixelSize();
    // A BMP picture keeps the defaults: Integer format, no offset, BZERO 0 and BSCALE 1.
    if (origin == ImageOrigin::Bmp)
        return scaling;
    scaling.format = buffer.Format;
    scaling.blank = buffer.BlankPixel;
    // Float pixels already hold physical values, so no offset or scale is recorded.
    if (scaling.format != PixelFormat::Integer)
        return scaling;
    scaling.bzero = buffer.BZero;
    scaling.bscale = buffer.BScale;
    // A 2-byte buffer marked unsigned means the 32768 offset was added; the original BZERO is
    // restored here so the physical value comes out unchanged.
    if (scaling.bytesPerPixel == 2 && buffer.IsUnsigned) {
        // The reader took BZERO 32768 into the pixels and set BZero to 0.
        scaling.offset16 = true;
        scaling.bzero = 32768.0;
    } else if (scaling.bytesPerPixel == 4 && buffer.BZero != 0.0) {
        // With BZERO 2147483648 the amount is 2147483648, so a stored -1 is held as 2147483647;
        // when no amount exists, 0 is recorded.
        scaling.offset32 = pixelpasses::Offset32Amount(buffer.BZero).value_or(0);
    }
    return scaling;
}

std::optional<std::int32_t> HeldValueOf(const PixelScaling& scaling, std::int64_t stored)
{
    switch (scaling.bytesPerPixel) {
        case 1:
            // A stored value outside the range of the pixel size cannot occur in the file, so
            // there is no held value for it.
            if (stored < 0 || stored > 255)
                return std::nullopt;
            return static_cast<std::int32_t>(stored);
        case 2:
            if (stored < -32768 || stored > 32767)
                return std::nullopt;
            // With the 16-bit offset, a stored -32768 is held as 0 and 32767 as 65535.
            return static_cast<std::int32_t>(stored + (scaling.offset16 ? 32768 : 0));
        case 4:
            if (stored < std::numeric_limits<std::int32_t>::min()
                || stored > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            // The offset is added modulo 2^32, matching the wrap-around the reader applied.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(stored) + scaling.offset32);
        default:
            return std::nullopt;
    }
}

namespace {

// The pixel's value as the buffer holds it, in the units of HeldValueOf.
std::int32_t HeldValue(const PixelScaling& scaling, const std::uint8_t* pixel)
{
    switch (scaling.bytesPerPixel) {
        case 1:
            return pixelpasses::LoadAt<std::uint8_t>(pixel, 0);
        case 2:
            // Offset 16-bit pixels are read unsigned so that a held 65535 does not come back as
            // -1.
            return scaling.offset16 ? pixelpasses::LoadAt<std::uint16_t>(pixel, 0)
                                    : pixelpasses::LoadAt<std::int16_t>(pixel, 0);
        default:
            return pixelpasses::LoadAt<std::int32_t>(pixel, 0);
    }
}

// A float pixel's value, NaN undefined.
PixelValue FloatValue(const PixelScaling& scaling, const std::uint8_t* pixel)
{
    const double value = scaling.format == PixelFormat::Float32
            ? static_cast<double>(pixelpasses::LoadAt<float>(pixel, 0))
            : pixelpasses::LoadAt<double>(pixel, 0);
    return {value, true, !std::isnan(value)};
}

// The value the data unit stored for the pixel.
std::int64_t StoredValue(const PixelScaling& scaling, const std::uint8_t* pixel)
{
    switch (scaling.bytesPerPixel) {
        case 1:
            return pixelpasses::LoadAt<std::uint8_t>(pixel, 0);
        case 2:
            if (scaling.offset16)
                return std::int64_t {pixelpasses::LoadAt<std::uint16_t>(pixel, 0)} - 32768;
            return pixelpasses::LoadAt<std::int16_t>(pixel, 0);
        default:
            // The offset is subtracted modulo 2^32 and the result read as signed: a held 0 with
            // offset 2147483648 gives a stored -2147483648.
            return static_cast<std::int32_t>(pixelpasses::LoadAt<std::uint32_t>(pixel, 0) - scaling.offset32);
    }
}

}  // namespace

PixelValue PhysicalValue(const PixelScaling& scaling, const std::uint8_t* pixel)
{
    if (scaling.origin == ImageOrigin::Bmp)
        return {static_cast<double>(pixelpasses::LoadAt<std::uint16_t>(pixel, 0)), false};
    if (scaling.format != PixelFormat::Integer)
        return FloatValue(scaling, pixel);
    // BlankPixel is in held units, so it is compared with the raw held value rather than the
    // stored one.
    if (scaling.blank && HeldValue(scaling, pixel) == *scaling.blank)
        return {std::numeric_limits<double>::quiet_NaN(), scaling.bscale != 1.0, false};
    const long double physical = static_cast<long double>(scaling.bzero)
            + static_cast<long double>(scaling.bscale)
                    * static_cast<long double>(StoredValue(scaling, pixel));
    return {static_cast<double>(physical), scaling.bscale != 1.0};
}
