#pragma once
// How the pixels of a float image (physical values, NaN where undefined) become display
// indices between a lower and an upper level in the same units. Every stretch maps
// x = (value - lower) / (upper - lower), held to [0, 1], to round(top × StretchedShare(x))
// rounded half to even: 0 at or below lower, top at or above upper (upper at or below
// lower leaves nothing between). An undefined pixel gets kUndefinedIndex, which no
// defined pixel takes: the picture shows it in kUndefinedColour whatever the colour table.
#include <cstdint>

#include <QRgb>

#include "core/imgbuffer.h"
#include "display/colortable.h"
#include "display/stretch.h"

// The last palette entry is the undefined pixels' colour in float pictures, so their
// defined pixels use the indices below it.
inline constexpr std::uint8_t kUndefinedIndex = 255;
// Magenta: no shipped colour table and no grey ramp holds it.
inline constexpr QRgb kUndefinedColour = 0xFFFF00FFu;

// The highest index a defined pixel of a float image takes on a palette with top index top.
std::int32_t FloatTopIndex(std::int32_t top);

// palette with its last entry set to kUndefinedColour: what float pictures are coloured with.
Palette WithUndefinedColour(Palette palette);

class FloatMapping {
public:
    // top is the palette's top index; defined pixels take 0..FloatTopIndex(top).
    FloatMapping(double lower, double upper, std::int32_t top, Stretch stretch);

    std::uint8_t IndexOf(double value) const;

    // Writes the indices of count pixels of format (Float32 or Float64; nothing for
    // Integer), read from pixels (host order), to out.
    void MapRun(const std::uint8_t* pixels, std::int64_t count, PixelFormat format, std::uint8_t* out) const;

    double Lower() const { return lower_; }
    double Upper() const { return upper_; }
    std::int32_t Top() const { return top_; }

private:
    double lower_;
    double upper_;
    double scale_;  // top / (upper - lower), for the linear stretch
    std::int32_t top_;
    Stretch stretch_;
};
