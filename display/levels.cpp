#include "display/levels.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::int32_t kLastPosition = 100;

// (position / 100)^2 formed in extended precision and held as a float, as the scroll
// bars' levels have always been computed; the float decides the ties.
float SquaredFraction(std::int32_t position)
{
    const long double part = static_cast<long double>(std::clamp(position, 0, kLastPosition)) * 0.01L;
    return static_cast<float>(part * part);
}

std::int32_t LevelAt(std::int32_t maxValue, float fraction)
{
    return static_cast<std::int32_t>(std::nearbyint(static_cast<long double>(maxValue) * fraction));
}
}  // namespace

DisplayLevels LevelsFromPositions(std::int32_t maxValue, std::int32_t lowerPosition,
                                  std::int32_t upperPosition)
{
    const float lowerFraction = SquaredFraction(lowerPosition);
    const float upperFraction = SquaredFraction(upperPosition);
    return {LevelAt(maxValue, lowerFraction), LevelAt(maxValue, upperFraction)};
}
