#include "display/floatmap.h"

#include <cmath>
#include <cstring>

namespace {
template <typename Value>
void MapRunOf(const FloatMapping& mapping, const std::uint8_t* pixels, std::int64_t count, std::uint8_t* out)
{
    for (std::int64_t i = 0; i < count; ++i) {
        Value value;
        std::memcpy(&value, pixels + i * static_cast<std::int64_t>(sizeof(Value)), sizeof value);
        out[i] = mapping.IndexOf(static_cast<double>(value));
    }
}
}  // namespace

std::int32_t FloatTopIndex(std::int32_t top) { return top < kUndefinedIndex ? top : kUndefinedIndex - 1; }

Palette WithUndefinedColour(Palette palette)
{
    palette.colours[kUndefinedIndex] = kUndefinedColour;
    return palette;
}

FloatMapping::FloatMapping(double lower, double upper, std::int32_t top, Stretch stretch)
    : lower_(lower), upper_(upper), scale_(0.0), top_(FloatTopIndex(top)), stretch_(stretch)
{
    if (upper > lower)
        scale_ = top_ / (upper - lower);
}

std::uint8_t FloatMapping::IndexOf(double value) const
{
    if (std::isnan(value))
        return kUndefinedIndex;
    if (value <= lower_)
        return 0;
    if (value >= upper_)
        return static_cast<std::uint8_t>(top_);
    // Between the levels, so upper > lower and the share lies in (0, 1).
    if (stretch_ == Stretch::Linear)
        return static_cast<std::uint8_t>(std::nearbyint((value - lower_) * scale_));
    const double x = (value - lower_) / (upper_ - lower_);
    return static_cast<std::uint8_t>(std::nearbyint(top_ * StretchedShare(stretch_, x)));
}

void FloatMapping::MapRun(const std::uint8_t* pixels, std::int64_t count, PixelFormat format,
                          std::uint8_t* out) const
{
    if (format == PixelFormat::Float32)
        MapRunOf<float>(*this, pixels, count, out);
    else if (format == PixelFormat::Float64)
        MapRunOf<double>(*this, pixels, count, out);
}
