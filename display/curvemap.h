#pragma once
// The non-linear stretches as the display maps pixels. Each index is computed in single
// precision, the logarithm from the exponent and a short polynomial in the mantissa, so
// that every pixel of a rendering costs about as much as the linear mapping; each index
// lies within one of round(top × y) for the exact curve (StretchedShare), and equals it
// unless that product lies within about 0.003 of a half.
#include <array>
#include <cstdint>

#include "display/levelmap.h"
#include "display/pixelvalues.h"
#include "display/stretch.h"

// One non-linear stretch fixed between two levels for one rendering.
struct CurveMapping {
    Stretch stretch = Stretch::SquareRoot;
    std::int32_t lower = 0;
    std::uint32_t divisor = 1;
    // A difference d from lower (at most the divisor) becomes top² x = d × argumentScale
    // for the square root and 1000 x for the logarithm; for asinh, argumentScale is the
    // square of the knee, 0.1 × divisor.
    float argumentScale = 0.0f;
    // The index per octave of the logarithm's argument, and log2 on [1, 2) times that
    // weight as a polynomial in the mantissa, lowest power first, less the weight of the
    // exponent's bias (and of the knee for asinh).
    float octaveWeight = 0.0f;
    std::array<float, 6> mantissaWeights {};
    std::int32_t top = 255;
};

// The mapping of stretch (not Linear) between the levels, upper and divisor as
// MakeLevelMapping fixed them.
CurveMapping MakeCurveMapping(const LevelMapping& levels, Stretch stretch);

// Writes the indices of count pixels of the type read from pixels to out.
void MapRunAlongCurve(const CurveMapping& mapping, const std::uint8_t* pixels, std::int64_t count,
                      pixelvalues::PixelType type, std::uint8_t* out);
