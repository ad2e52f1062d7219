#include "core/pixelvalue.h"

#include "core/pixelpasses.h"

PixelScaling ScalingAfterLoad(const Timgbuffer& buffer, ImageOrigin origin)
{
    PixelScaling scaling;
    scaling.origin = origin;
    scaling.bytesPerPixel = buffer.PixelSize();
    if (origin == ImageOrigin::Bmp)
        return scaling;
    scaling.bzero = buffer.BZero;
    scaling.bscale = buffer.BScale;
    if (scaling.bytesPerPixel == 2 && buffer.IsUnsigned) {
        // The reader took BZERO 32768 into the pixels and set BZero to 0.
        scaling.offset16 = true;
        scaling.bzero = 32768.0;
    } else if (scaling.bytesPerPixel == 4 && buffer.BZero != 0.0) {
        scaling.offset32 = pixelpasses::Offset32Amount(buffer.BZero).value_or(0);
    }
    return scaling;
}

namespace {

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
            return static_cast<std::int32_t>(pixelpasses::LoadAt<std::uint32_t>(pixel, 0) - scaling.offset32);
    }
}

}  // namespace

PixelValue PhysicalValue(const PixelScaling& scaling, const std::uint8_t* pixel)
{
    if (scaling.origin == ImageOrigin::Bmp)
        return {static_cast<double>(pixelpasses::LoadAt<std::uint16_t>(pixel, 0)), false};
    const long double physical = static_cast<long double>(scaling.bzero)
            + static_cast<long double>(scaling.bscale)
                    * static_cast<long double>(StoredValue(scaling, pixel));
    return {static_cast<double>(physical), scaling.bscale != 1.0};
}
