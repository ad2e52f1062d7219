/*
 * Reads the pixel under a FITS position of a loaded image. ReadoutAfterLoad records the load's
 * scaling and, for a FITS file, a WCS parsed from the header parts. Read first checks that the
 * buffer still matches that scaling, then the bounds, then addresses the pixel in the requested
 * row order and converts it through PhysicalValue and the WCS.
 */
#include "core/pixelreadout.h"

#include <utility>

namespace {

// Pixel sizes the scaling can read, and the buffer still holding pixels of that size.
bool Readable(const PixelScaling& scaling, const Timgbuffer& buffer)
{
    const std::int32_t size = scaling.bytesPerPixel;
    // A BMP picture is always read as 2-byte pixels, whatever format the scaling names.
    const bool known = scaling.origin == ImageOrigin::Bmp ? size == 2
            : scaling.format == PixelFormat::Integer      ? size == 1 || size == 2 || size == 4
            : scaling.format == PixelFormat::Float32      ? size == 4
                                                          : size == 8;
    // A later load of another size or format makes the buffer unreadable with this scaling, and
    // Read then reports NoImage.
    return known && buffer.PixelSize() == size && buffer.Format == scaling.format;
}

}  // namespace

ImageReadout::ImageReadout(const PixelScaling& scaling, CelestialWcs wcs)
    : scaling_(scaling), wcs_(std::move(wcs))
{ }

PixelReadout ImageReadout::Read(const Timgbuffer& buffer, BufferRowOrder order, std::int32_t x,
                                std::int32_t y) const
{
    PixelReadout readout;
    readout.x = x;
    readout.y = y;
    if (!scaling_ || !Readable(*scaling_, buffer))
        return readout;
    if (x < 1 || x > buffer.Width || y < 1 || y > buffer.Height) {
        readout.status = ReadoutStatus::OutsideImage;
        return readout;
    }
    // y counts from the first file row, so FileRowOf converts it for the row order before the
    // buffer is addressed.
    const std::uint8_t* pixel = buffer.PixelAddress(x, FileRowOf(order, y, buffer.Height));
    if (pixel == nullptr)
        return readout;  // sizes that describe more than the memory held
    readout.status = ReadoutStatus::Ok;
    readout.value = PhysicalValue(*scaling_, pixel);
    readout.sky = wcs_.PixelToSky(x, y);
    // Axis names are filled in only when the WCS gave a sky position.
    if (readout.sky)
        readout.axes = wcs_.Axes();
    return readout;
}

ImageReadout ReadoutAfterLoad(const Timgbuffer& buffer, ImageOrigin origin)
{
    CelestialWcs wcs = origin == ImageOrigin::Fits ? CelestialWcs(buffer.HeaderParts()) : CelestialWcs();
    return ImageReadout(ScalingAfterLoad(buffer, origin), std::move(wcs));
}
