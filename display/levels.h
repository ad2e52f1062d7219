#pragma once
// The main window's contrast rule: two scroll-bar positions (0 to 100) become a lower
// and an upper display level, and levels set otherwise find the positions nearest them.
#include <cstdint>

struct DisplayLevels {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
};

// Each level is maxValue times the square of position / 100. The square is formed in
// extended precision and held as a float, which decides ties (maxValue 1000 at position
// 15 gives 23); the product with maxValue is formed in extended precision and rounded
// half to even. Positions outside 0 to 100 are taken as the nearer end of that range.
DisplayLevels LevelsFromPositions(std::int32_t maxValue, std::int32_t lowerPosition,
                                  std::int32_t upperPosition);

// A level in physical units as an integer image's level: rounded half to even, held to
// the 32-bit range (NaN as its lowest value).
std::int32_t IntegerLevel(double level);

struct LevelPositions {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
};

// The scroll-bar positions whose levels under LevelsFromPositions lie nearest to levels,
// each level on its own; of positions equally near, the lowest.
LevelPositions NearestPositions(std::int32_t maxValue, DisplayLevels levels);
