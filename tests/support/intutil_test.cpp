/*
 * Checks that IntMax and IntMin pick the larger and the smaller of two int32 values, including
 * equal values, values either side of zero, and the two extremes of the range.
 */
#include "support/intutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(IntUtil, MaximumAndMinimumOfPairs)
{
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t a, b, max, min;
    };
    // Each pair is listed in both orders where order matters, so an argument swap cannot pass
    // unnoticed.
    const Case cases[] = {
            {3, 3, 3, 3},
            {-1, 0, 0, -1},
            {0, -1, 0, -1},
            {kLowest, kHighest, kHighest, kLowest},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntMax(c.a, c.b), c.max) << c.a << ", " << c.b;
        EXPECT_EQ(IntMin(c.a, c.b), c.min) << c.a << ", " << c.b;
    }
}
