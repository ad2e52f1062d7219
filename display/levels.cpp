/*
 * Converts scroll-bar positions to display levels and back, and formats levels as text. Integer
 * levels square position/100 in extended precision, keep the square as a float, then scale
 * maxValue. Physical levels do the same square in double over a min-to-max range. The reverse
 * functions try every position against the forward rule rather than inverting it.
 */
#include "display/levels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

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
    // The float fraction is widened before the product, and nearbyint rounds half to even:
    // maxValue 255 at position 50 gives 0.25 × 255 = 63.75, which becomes 64.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<long double>(maxValue) * fraction));
}

// A hundred and one positions: trying each is cheaper than inverting the float rule.
std::int32_t NearestPosition(std::int32_t maxValue, std::int32_t level)
{
    std::int32_t best = 0;
    // Starting at the largest distance makes position 0 always the first best.
    std::int64_t bestDistance = INT64_MAX;
    for (std::int32_t position = 0; position <= kLastPosition; ++position) {
        const std::int64_t distance
                = std::llabs(std::int64_t {LevelAt(maxValue, SquaredFraction(position))} - level);
        // Strictly less keeps the first, so the lowest, of equally near positions.
        if (distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}
}  // namespace

DisplayLevels LevelsFromPositions(std::int32_t maxValue, std::int32_t lowerPosition,
                                  std::int32_t upperPosition)
{
    const float lowerFraction = SquaredFraction(lowerPosition);
    const float upperFraction = SquaredFraction(upperPosition);
    return {LevelAt(maxValue, lowerFraction), LevelAt(maxValue, upperFraction)};
}

PhysicalLevels PhysicalLevelsFromPositions(double min, double max, std::int32_t lowerPosition,
                                           std::int32_t upperPosition)
{
    if (std::isnan(min) || std::isnan(max))
        return {};
    const auto level = [min, max](std::int32_t position) {
        // Unlike SquaredFraction, the square stays in double and is not rounded through a float.
        const double part = std::clamp(position, 0, kLastPosition) / 100.0;
        return min + (max - min) * (part * part);
    };
    return {level(lowerPosition), level(upperPosition)};
}

std::string LevelText(double level)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, level);
    // If the text does not fit in the buffer, the result is an empty string.
    return error == std::errc() ? std::string(text, end) : std::string();
}

std::string ToolLevelText(double level, bool physical)
{
    // The cast truncates toward zero, so 12.7 prints as 12.
    return physical ? LevelText(level) : std::to_string(static_cast<std::int64_t>(level));
}

std::int32_t IntegerLevel(double level)
{
    // NaN fails every comparison, so it lands here with the lowest value.
    if (!(level > std::numeric_limits<std::int32_t>::min()))  // NaN too
        return std::numeric_limits<std::int32_t>::min();
    if (level >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    // Half to even here as well: 2.5 gives 2.
    return static_cast<std::int32_t>(std::nearbyint(level));
}

LevelPositions NearestPositions(std::int32_t maxValue, DisplayLevels levels)
{
    return {NearestPosition(maxValue, levels.lower), NearestPosition(maxValue, levels.upper)};
}

LevelPositions NearestPhysicalPositions(double min, double max, PhysicalLevels levels)
{
    const auto nearest = [min, max](double level) {
        std::int32_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::int32_t position = 0; position <= kLastPosition; ++position) {
            const double distance
                    = std::fabs(PhysicalLevelsFromPositions(min, max, position, 0).lower - level);
            if (distance < bestDistance) {
                best = position;
                bestDistance = distance;
            }
        }
        return best;
    };
    return {nearest(levels.lower), nearest(levels.upper)};
}
