#include "display/curvemap.h"
#include "display/vectorclones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "display/pixelvalues.h"

namespace {
constexpr long double kLogScale = 1000.0L;  // LogStretch's a
constexpr long double kAsinhKnee = 0.1L;    // AsinhStretch's a
constexpr long double kExponentBias = 127.0L;

using Coefficients = std::array<long double, std::tuple_size_v<decltype(CurveMapping::mantissaWeights)>>;

// log2 on [1, 2] as the polynomial through its values at the Chebyshev points of that
// interval: within 1.7e-5 of it everywhere, which moves an index by at most 0.002
// (logarithmic) or 0.0011 (asinh). Newton's divided differences, then expanded in powers.
Coefficients Log2Polynomial()
{
    constexpr std::size_t n = std::tuple_size_v<Coefficients>;
    Coefficients nodes {};
    Coefficients differences {};
    for (std::size_t i = 0; i < n; ++i) {
        nodes[i] = 1.5L + 0.5L * std::cos((2.0L * i + 1.0L) * std::numbers::pi_v<long double> / (2.0L * n));
        differences[i] = std::log2(nodes[i]);
    }
    for (std::size_t order = 1; order < n; ++order)
        for (std::size_t i = n - 1; i >= order; --i)
            differences[i] = (differences[i] - differences[i - 1]) / (nodes[i] - nodes[i - order]);
    // p = d[n-1]; then p = p × (m - node[i]) + d[i] down to i = 0.
    Coefficients powers {};
    powers[0] = differences[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) {
        for (std::size_t k = n - 1; k >= 1; --k)
            powers[k] = powers[k - 1] - nodes[i] * powers[k];
        powers[0] = differences[i] - nodes[i] * powers[0];
    }
    return powers;
}

// round(top × y) for one difference, in single precision. log2(z) for z >= 1 is the
// exponent of z plus the polynomial in its mantissa m (in [1, 2)); both come out of the
// float's bits. The square root is exact to a float.
//
// The index needs no limits of its own: the logarithm's argument is at most its value at
// x = 1 times (1 + 2^-22), and the polynomial at most 1.7e-5 off log2, so the unrounded
// index lies above -0.01 and below top + 0.01. Rounding is adding 1.5 × 2^23, the float whose unit
// in the last place is 1: the sum is rounded half to even to an integer, and the low
// byte of its bits is that integer's (for sums between 0 and 2^22).
template <Stretch kStretch>
[[gnu::always_inline]] inline std::uint8_t CurveIndex(const CurveMapping& c, std::uint32_t d)
{
    constexpr float kRoundingShift = 12582912.0f;  // 1.5 × 2^23
    const auto difference = static_cast<float>(d);
    float index = 0.0f;
    if constexpr (kStretch == Stretch::SquareRoot) {
        index = std::sqrt(difference * c.argumentScale);
    } else {
        // asinh(u) = ln(u + √(u² + 1)) with u = d / k for the knee k = 0.1 × divisor is
        // ln(d + √(d² + k²)) - ln(k); ln(k) goes with the constant term.
        const float z = kStretch == Stretch::Logarithmic
                ? difference * c.argumentScale + 1.0f
                : difference + std::sqrt(difference * difference + c.argumentScale);
        const auto bits = std::bit_cast<std::int32_t>(z);
        const auto biasedOctave = static_cast<float>(bits >> 23);  // 127 more than the exponent
        const float m = std::bit_cast<float>((bits & 0x7FFFFF) | 0x3F800000);
        float share = c.mantissaWeights[5];
        for (int k = 4; k >= 0; --k)
            share = share * m + c.mantissaWeights[k];
        index = biasedOctave * c.octaveWeight + share;
    }
    return static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(index + kRoundingShift));
}

// Branch-free like the linear pass, so that the loops vectorise. The mapping is taken by
// value: stores to out could otherwise alias it and force it to be read again each time.
template <Stretch kStretch, typename Pixel>
[[gnu::always_inline]] inline void MapRunOf(const CurveMapping c, const Pixel* in, std::int64_t count,
                                            std::uint8_t* out)
{
    for (std::int64_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::int32_t>(in[i]);
        const std::uint32_t difference
                = static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(c.lower);
        out[i] = CurveIndex<kStretch>(c, value > c.lower ? std::min(difference, c.divisor) : 0);
    }
}

template <Stretch kStretch>
[[gnu::always_inline]] inline void MapRunOfType(const CurveMapping c, const std::uint8_t* pixels,
                                                std::int64_t count, pixelvalues::PixelType type,
                                                std::uint8_t* out)
{
    using pixelvalues::PixelType;
    switch (type) {
        case PixelType::Unsigned8:
            MapRunOf<kStretch>(c, pixels, count, out);
            break;
        case PixelType::Unsigned16:
            MapRunOf<kStretch>(c, reinterpret_cast<const pixelvalues::AliasedUint16*>(pixels), count, out);
            break;
        case PixelType::Signed16:
            MapRunOf<kStretch>(c, reinterpret_cast<const pixelvalues::AliasedInt16*>(pixels), count, out);
            break;
        case PixelType::Signed32:
            MapRunOf<kStretch>(c, reinterpret_cast<const pixelvalues::AliasedInt32*>(pixels), count, out);
            break;
    }
}

// Compiled also for AVX2 and AVX-512, the widest form the processor has picked at run
// time. Every caller, the single-value one included, goes through here, so that one
// processor always gives the same index for the same value.
VELMORA_VECTOR_CLONES void MapRunAlongCurveForms(const CurveMapping& mapping, const std::uint8_t* pixels,
                                                 std::int64_t count, pixelvalues::PixelType type,
                                                 std::uint8_t* out)
{
    switch (mapping.stretch) {
        case Stretch::SquareRoot:
            MapRunOfType<Stretch::SquareRoot>(mapping, pixels, count, type, out);
            break;
        case Stretch::Logarithmic:
            MapRunOfType<Stretch::Logarithmic>(mapping, pixels, count, type, out);
            break;
        case Stretch::Asinh:
            MapRunOfType<Stretch::Asinh>(mapping, pixels, count, type, out);
            break;
        case Stretch::Linear:
            break;
    }
}
}  // namespace

CurveMapping MakeCurveMapping(const LevelMapping& levels, Stretch stretch)
{
    static const Coefficients log2Polynomial = Log2Polynomial();
    CurveMapping c;
    c.stretch = stretch;
    c.lower = levels.lower;
    c.divisor = levels.divisor;
    c.top = levels.top;
    const long double divisor = levels.divisor;
    const long double top = levels.top;
    long double octaveWeight = 0.0L;
    long double offset = kExponentBias;  // octaves taken off with the constant term
    switch (stretch) {
        case Stretch::SquareRoot:
            c.argumentScale = static_cast<float>(top * top / divisor);
            break;
        case Stretch::Logarithmic:
            c.argumentScale = static_cast<float>(kLogScale / divisor);
            octaveWeight = top / std::log2(kLogScale + 1.0L);
            break;
        case Stretch::Asinh: {
            const long double knee = kAsinhKnee * divisor;
            c.argumentScale = static_cast<float>(knee * knee);
            octaveWeight = top * std::numbers::ln2_v<long double> / std::asinh(1.0L / kAsinhKnee);
            offset += std::log2(knee);
            break;
        }
        case Stretch::Linear:
            break;
    }
    c.octaveWeight = static_cast<float>(octaveWeight);
    for (std::size_t k = 0; k < c.mantissaWeights.size(); ++k)
        c.mantissaWeights[k] = static_cast<float>(log2Polynomial[k] * octaveWeight);
    // The exponent's bias (and the knee's octaves) are taken off with the constant term,
    // in extended precision: one rounding of at most 2^-11 of an index where it would be
    // a step.
    c.mantissaWeights[0] = static_cast<float>((log2Polynomial[0] - offset) * octaveWeight);
    return c;
}

void MapRunAlongCurve(const CurveMapping& mapping, const std::uint8_t* pixels, std::int64_t count,
                      pixelvalues::PixelType type, std::uint8_t* out)
{
    if (count > 0)
        MapRunAlongCurveForms(mapping, pixels, count, type, out);
}
