#include <gtest/gtest.h>

#include "display/levels.h"

#include <limits>
#include <string>

namespace {
struct LevelCase {
    std::int32_t maxValue;
    std::int32_t position;
    std::int32_t level;
};

// The float-held square decides the ties: 0.15^2 as a float lies above 0.0225.
const LevelCase kLevelCases[] = {
        {1000, 15, 23},
        {1000, 35, 123},
        {1000, 45, 203},
        {1000, 55, 303},
        {1000, 65, 423},
        {1000, 85, 723},
        {65535, 100, 65535},
        {65535, 10, 655},
        {65535, 0, 0},
        {255, 50, 64},
        {1000, 100, 1000},
        {-1, 100, -1},
        {2147483647, 100, 2147483647},
        {-2147483647 - 1, 100, -2147483647 - 1},
        {1000, -5, 0},
        {1000, 150, 1000},  // beyond a scroll bar's range: its nearer end
};

TEST(LevelsFromPositions, GivesTheLevelOfEachPosition)
{
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(testing::Message() << "MaxValue " << c.maxValue << " position " << c.position);
        EXPECT_EQ(LevelsFromPositions(c.maxValue, c.position, 0).lower, c.level);
        EXPECT_EQ(LevelsFromPositions(c.maxValue, 0, c.position).upper, c.level);
    }
}

TEST(LevelsFromPositions, KeepsLowerAboveUpperWhenThePositionsSaySo)
{
    const DisplayLevels levels = LevelsFromPositions(1000, 85, 15);
    EXPECT_EQ(levels.lower, 723);
    EXPECT_EQ(levels.upper, 23);
}

struct NearestCase {
    std::int32_t maxValue;
    std::int32_t level;
    std::int32_t position;
};

const NearestCase kNearestCases[] = {
        {1000, 23, 15},  // exactly a position's level
        {1000, 24, 15},  // 23 at 15, 26 at 16
        {1000, 25, 16},
        {1000, 11, 10},  // 1 from both 10 at 10 and 12 at 11: the lower position
        {1000, 1000, 100},
        {1000, 5000, 100},  // beyond every level: the end nearest it
        {1000, -40, 0},
        {255, 0, 0},     // positions 0 to 4 all give 0
        {255, 250, 99},  // 249.9 at 99, 255 at 100
        {255, 253, 100},
        {65535, 32768, 71},  // 33036 at 71, 32112 at 70
        {0, 0, 0},
        {-1000, -250, 50},  // levels fall with the position for a negative MaxValue
        {2147483647, -2147483647 - 1, 0},
        {-2147483647 - 1, 2147483647, 0},
};

TEST(NearestPositions, FindsThePositionWhoseLevelComesNearest)
{
    for (const NearestCase& c : kNearestCases) {
        SCOPED_TRACE(testing::Message() << "MaxValue " << c.maxValue << " level " << c.level);
        const LevelPositions positions = NearestPositions(c.maxValue, {c.level, 0});
        EXPECT_EQ(positions.lower, c.position);
        EXPECT_EQ(NearestPositions(c.maxValue, {0, c.level}).upper, c.position);
    }
}

}  // namespace

// The float images' bar rule spans the defined range; the text of a level reads back as
// the same double.
TEST(PhysicalLevels, PositionsSpanTheDefinedRange)
{
    struct Case {
        double min, max;
        std::int32_t lowerPosition, upperPosition;
        double lower, upper;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
            {-100.0, 300.0, 0, 100, -100.0, 300.0}, {-100.0, 300.0, 50, 10, 0.0, -96.0},
            {0.5, 0.5, 30, 70, 0.5, 0.5},           {2.0, 6.0, -5, 250, 2.0, 6.0},
            {nan, nan, 20, 80, 0.0, 0.0},           {1e-6, 3e-6, 100, 0, 3e-6, 1e-6},
    };
    for (const Case& c : cases) {
        const PhysicalLevels levels
                = PhysicalLevelsFromPositions(c.min, c.max, c.lowerPosition, c.upperPosition);
        EXPECT_DOUBLE_EQ(levels.lower, c.lower) << c.min << " " << c.max << " at " << c.lowerPosition;
        EXPECT_DOUBLE_EQ(levels.upper, c.upper) << c.min << " " << c.max << " at " << c.upperPosition;
    }
}

TEST(PhysicalLevels, TextReadsBackAsTheSameLevel)
{
    for (const double level : {1500.0, 0.1, -3.0000000000000004, 1e-300, 6.02214076e23, -0.0, 0.1 + 0.2}) {
        const std::string text = LevelText(level);
        EXPECT_EQ(std::stod(text), level) << text;
        EXPECT_LE(text.size(), 24u) << text;
    }
    EXPECT_EQ(LevelText(1500.0), "1500");
    EXPECT_EQ(LevelText(0.1), "0.1");
}

// Typed levels of a float image move the bars to the positions whose levels come nearest.
TEST(PhysicalLevels, NearestPositionsComeClosestUnderTheBarRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double min, max, level;
        std::int32_t position;
    } cases[] = {
            {-100.0, 300.0, -100.0, 0}, {-100.0, 300.0, 300.0, 100}, {-100.0, 300.0, 0.0, 50},
            {-100.0, 300.0, 1.9, 50},   // 0 at 50, 4.04 at 51
            {-100.0, 300.0, 2.03, 51},  // 2.03 from 0, 2.01 from 4.04
            {-100.0, 300.0, -500.0, 0}, {-100.0, 300.0, 1e9, 100},   {0.5, 0.5, 7.0, 0},
            {nan, nan, 3.0, 0},         {0.0, 1.0, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max << " level " << c.level);
        EXPECT_EQ(NearestPhysicalPositions(c.min, c.max, {c.level, 0.0}).lower, c.position);
        EXPECT_EQ(NearestPhysicalPositions(c.min, c.max, {0.0, c.level}).upper, c.position);
    }
}
