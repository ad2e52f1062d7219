// Thumbnail sizes and the area-averaging rule, on pictures small enough to work by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/common/case_names.h"
#include "tools/thumbnail.h"

namespace {
struct FitCase {
    PictureSize picture;
    std::int32_t maxSide;
    PictureSize expected;
};

TEST(FitWithin, TheLongerSideBecomesTheLimitAndNothingGrows)
{
    const FitCase cases[] = {
            {{100, 50}, 200, {100, 50}},  // fits: unchanged, never scaled up
            {{100, 50}, 100, {100, 50}},  // exactly fits
            {{100, 50}, 10, {10, 5}},     // wide
            {{50, 100}, 10, {5, 10}},     // tall
            {{3, 2}, 2, {2, 1}},          // 4/3 = 1.33 rounds down
            {{4, 3}, 2, {2, 2}},          // 1.5 rounds half up
            {{10000, 1}, 100, {100, 1}},  // the shorter side is at least 1
            {{7, 7}, 3, {3, 3}},
    };
    for (const FitCase& c : cases) {
        const PictureSize got = FitWithin(c.picture, c.maxSide);
        EXPECT_EQ(got.width, c.expected.width)
                << c.picture.width << "x" << c.picture.height << " in " << c.maxSide;
        EXPECT_EQ(got.height, c.expected.height)
                << c.picture.width << "x" << c.picture.height << " in " << c.maxSide;
    }
}

struct AverageCase {
    const char* what;
    PictureSize source;
    std::vector<std::uint8_t> pixels;  // rows top first
    PictureSize target;
    std::vector<std::uint8_t> expected;
};

// Each expectation worked out by hand from the covered areas.
const AverageCase kAverages[] = {
        // 2 × 2 boxes: plain means; (1+2+3+4)/4 = 2.5 → 2 (even), (5+6+7+8)/4 = 6.5 → 6.
        {"integer ratio, halves to even", {4, 2}, {1, 2, 5, 6, 3, 4, 7, 8}, {2, 1}, {2, 6}},
        // (3+4+4+4)/4 = 3.75 → 4 and (1+1+1+2)/4 = 1.25 → 1.
        {"integer ratio, nearest", {2, 4}, {3, 4, 4, 4, 1, 1, 1, 2}, {1, 2}, {4, 1}},
        // 3 → 2 across: target 0 covers pixel 0 and half of pixel 1, target 1 the other half
        // and pixel 2. [0, 10, 20]: (0 + 5)/1.5 = 3.33 → 3, (5 + 20)/1.5 = 16.67 → 17.
        {"fractional ratio across", {3, 1}, {0, 10, 20}, {2, 1}, {3, 17}},
        // 3 → 2 down, the same weights on a column: [9, 0, 0] gives 9/1.5 = 6 and 0.
        {"fractional ratio down", {1, 3}, {9, 0, 0}, {1, 2}, {6, 0}},
        // 3 × 3 → 2 × 2, one bright centre pixel of 255: each target holds a quarter of it
        // over an area of 2.25 pixels: 63.75 / 2.25 = 28.33 → 28.
        {"fractional ratio both ways", {3, 3}, {0, 0, 0, 0, 255, 0, 0, 0, 0}, {2, 2}, {28, 28, 28, 28}},
        // 5 → 2: target 0 covers pixels 0, 1 and half of 2: (4 + 4 + 1)/2.5 = 3.6 → 4,
        // target 1: (1 + 0 + 0)/2.5 = 0.4 → 0.
        {"five to two", {5, 1}, {4, 4, 2, 0, 0}, {2, 1}, {4, 0}},
        // Exactly a half between two integers after weighting: [1, 2] → 1.5 → 2 (even);
        // [2, 3] → 2.5 → 2 (even).
        {"halves to even after weighting", {4, 1}, {1, 2, 2, 3}, {2, 1}, {2, 2}},
        {"all white stays white", {5, 3}, std::vector<std::uint8_t>(15, 255), {2, 1}, {255, 255}},
        {"one pixel from many", {3, 2}, {10, 20, 30, 40, 50, 60}, {1, 1}, {35}},
};

class AverageDownCases : public testing::TestWithParam<AverageCase> { };

TEST_P(AverageDownCases, GivesTheAreaWeightedMeanRoundedHalfToEven)
{
    const AverageCase& c = GetParam();
    const IndexRows rows {c.pixels.data(), c.source, c.source.width};
    EXPECT_EQ(AverageDown(rows, c.target), c.expected);
}

INSTANTIATE_TEST_SUITE_P(HandValues, AverageDownCases, testing::ValuesIn(kAverages),
                         [](const testing::TestParamInfo<AverageCase>& info) {
                             return CaseName(info.param.what);
                         });

// Rows read bottom up (the viewer's flip) give the thumbnail of the flipped picture.
TEST(AverageDown, ReadsRowsUpwardWithANegativeStride)
{
    const std::vector<std::uint8_t> pixels {0, 0, 0, 0, 0, 0, 90, 90, 90};  // 3 × 3, bright bottom row
    const IndexRows upward {pixels.data() + 6, {3, 3}, -3};
    // Now the bright row is on top: target row 0 covers it and half of the middle row.
    EXPECT_EQ(AverageDown(upward, {1, 2}), (std::vector<std::uint8_t> {60, 0}));
}

// A float picture's undefined pixels (index 255 here) stay out of the means: a target
// pixel shows the mean of the defined pixels it covers, or the undefined index when it
// covers none.
TEST(AverageDown, LeavesUndefinedPixelsOutOfTheMeans)
{
    struct Case {
        const char* what;
        PictureSize source;
        std::vector<std::uint8_t> pixels;
        PictureSize target;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
            // (10 + 20) / 2 = 15; without the rule (10 + 20 + 255 + 255) / 4 = 135.
            {"half undefined", {2, 2}, {10, 255, 20, 255}, {1, 1}, {15}},
            {"all undefined", {2, 1}, {255, 255}, {1, 1}, {255}},
            // 3 → 2: target 0 covers pixel 0 whole and half of the undefined pixel 1 → 40;
            // target 1 the other half of it and pixel 2 → 7.
            {"fractional cover", {3, 1}, {40, 255, 7}, {2, 1}, {40, 7}},
            {"undefined beside an undefined target", {4, 1}, {255, 255, 3, 4}, {2, 1}, {255, 4}},
    };
    for (const Case& c : cases) {
        const IndexRows rows {c.pixels.data(), c.source, c.source.width};
        EXPECT_EQ(AverageDown(rows, c.target, std::uint8_t {255}), c.expected) << c.what;
    }
    // Without an undefined index 255 is an index like any other.
    const std::vector<std::uint8_t> pixels {10, 255, 20, 255};
    EXPECT_EQ(AverageDown({pixels.data(), {2, 2}, 2}, {1, 1}), (std::vector<std::uint8_t> {135}));
}
}  // namespace
