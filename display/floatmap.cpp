#include "display/floatmap.h"

#include <cmath>
#include <cstring>

#include "display/vectorclones.h"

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

// The linear rule without branches, so that the loop vectorises: the product held to
// [0, top] gives 0 at or below lower and top at or above upper (the product at upper lies
// within rounding of top); adding and taking off 1.5 × 2^52 rounds it half to even.
// NaN fails both comparisons and is told apart at the end.
template <typename Value>
[[gnu::always_inline]] inline void MapLinearRunOf(const Value* in, std::int64_t count, double lower,
                                                  double scale, double top, std::uint8_t* out)
{
    constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 × 2^52
    for (std::int64_t i = 0; i < count; ++i) {
        const double value = in[i];
        double product = (value - lower) * scale;
        product = product > 0.0 ? product : 0.0;
        product = product < top ? product : top;
        const auto index = static_cast<std::uint8_t>(
                static_cast<std::int32_t>((product + kRoundingShift) - kRoundingShift));
        out[i] = value == value ? index : kUndefinedIndex;
    }
}

using AliasedFloat = float __attribute__((may_alias));
using AliasedDouble = double __attribute__((may_alias));

VELMORA_VECTOR_CLONES void MapLinearRun(const std::uint8_t* pixels, std::int64_t count, PixelFormat format,
                                        double lower, double scale, double top, std::uint8_t* out)
{
    if (format == PixelFormat::Float32)
        MapLinearRunOf(reinterpret_cast<const AliasedFloat*>(pixels), count, lower, scale, top, out);
    else
        MapLinearRunOf(reinterpret_cast<const AliasedDouble*>(pixels), count, lower, scale, top, out);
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
    // Between the levels, so upper > lower and the share lies in [0, 1); a level that is
    // infinite makes the share of a finite value NaN (infinity over infinity, or infinity
    // times a zero scale): it lies at the bottom of an endless span.
    const double index = stretch_ == Stretch::Linear
            ? (value - lower_) * scale_
            : top_ * StretchedShare(stretch_, (value - lower_) / (upper_ - lower_));
    return std::isnan(index) ? 0 : static_cast<std::uint8_t>(std::nearbyint(index));
}

void FloatMapping::MapRun(const std::uint8_t* pixels, std::int64_t count, PixelFormat format,
                          std::uint8_t* out) const
{
    if (format == PixelFormat::Integer)
        return;
    // A finite scale with upper above lower; otherwise (and for the curves) value by value.
    if (stretch_ == Stretch::Linear && upper_ > lower_ && std::isfinite(lower_) && std::isfinite(upper_)
        && std::isfinite(scale_))
        MapLinearRun(pixels, count, format, lower_, scale_, top_, out);
    else if (format == PixelFormat::Float32)
        MapRunOf<float>(*this, pixels, count, out);
    else if (format == PixelFormat::Float64)
        MapRunOf<double>(*this, pixels, count, out);
}
