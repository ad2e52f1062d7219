#pragma once
// The main window's contrast rule: two scroll-bar positions (0 to 100) become a lower
// and an upper display level, and levels set otherwise find the positions nearest them.
#include <cstdint>
#include <string>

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

// A float image's levels in physical units.
struct PhysicalLevels {
    double lower = 0.0;
    double upper = 0.0;
};

// The scroll-bar rule of float images, spanning their defined range: each level is
// min + (max - min) × (position / 100)², positions outside 0 to 100 taken as the nearer
// end. Without a defined pixel (min or max NaN) both levels are 0.
PhysicalLevels PhysicalLevelsFromPositions(double min, double max, std::int32_t lowerPosition,
                                           std::int32_t upperPosition);

// A level as the labels and velmora-render show it: the shortest decimal text that reads
// back as the same double ("1500", "0.1", "-3.0000000000000004", "nan").
std::string LevelText(double level);
// A level as velmora-render prints and records it: a float image's (physical) as
// LevelText, an integer image's as the integer it is.
std::string ToolLevelText(double level, bool physical);

struct LevelPositions {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
};

// The scroll-bar positions whose levels under LevelsFromPositions lie nearest to levels,
// each level on its own; of positions equally near, the lowest.
LevelPositions NearestPositions(std::int32_t maxValue, DisplayLevels levels);

// The same for float images: the positions whose levels under PhysicalLevelsFromPositions
// (over min to max) lie nearest to levels; of positions equally near, the lowest. Both 0
// without a defined pixel.
LevelPositions NearestPhysicalPositions(double min, double max, PhysicalLevels levels);
