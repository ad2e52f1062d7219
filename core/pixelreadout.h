#pragma once
// What the viewer shows under the mouse and velmora-info prints for --pixel: the FITS pixel
// position, its physical value and, with a celestial WCS, its sky position. One object
// per loaded image holds what the load decided (scaling, parsed WCS); each position asked
// for is read from the buffer as it is then.
#include <cstdint>
#include <optional>

#include "core/celestialwcs.h"
#include "core/imgbuffer.h"
#include "core/pixelvalue.h"
#include "core/roworder.h"

enum class ReadoutStatus {
    Ok,
    OutsideImage,  // x or y beyond 1 .. Width or 1 .. Height
    NoImage,       // nothing loaded, or the buffer no longer matches the load
};

struct PixelReadout {
    ReadoutStatus status = ReadoutStatus::NoImage;
    std::int32_t x = 0;  // FITS pixel coordinates: 1-based, y from the first file row
    std::int32_t y = 0;
    PixelValue value;                // when Ok
    std::optional<SkyPosition> sky;  // when Ok and the header has a celestial WCS
    CelestialAxes axes;              // the names of sky's axes
};

class ImageReadout {
public:
    ImageReadout() = default;  // nothing loaded: every position reads as NoImage
    ImageReadout(const PixelScaling& scaling, CelestialWcs wcs);

    // The pixel at FITS position (x, y) of buffer, whose rows are in order. Never reads
    // outside the pixels the buffer holds.
    PixelReadout Read(const Timgbuffer& buffer, BufferRowOrder order, std::int32_t x, std::int32_t y) const;

    const CelestialWcs& Wcs() const { return wcs_; }
    // How the loaded pixels relate to the file's values; none when nothing is loaded.
    const std::optional<PixelScaling>& Scaling() const { return scaling_; }

private:
    std::optional<PixelScaling> scaling_;
    CelestialWcs wcs_;
};

// For the buffer just loaded: its scaling and, for a FITS file, the WCS of its header
// card area (cards up to END).
ImageReadout ReadoutAfterLoad(const Timgbuffer& buffer, ImageOrigin origin);
