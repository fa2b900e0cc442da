/*
 * Pins how doubles become table entries: one truncation, one rounding, and a clamp to 16 bits, all
 * with defined results for infinities, NaN and values beyond int.
 */
#include "plugins/curves/generators/LutEntry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(LutEntry, ConversionsAreDefinedForEveryDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        int trunc, round;
        unsigned short clamped;  // clampToU16(round)
    } cases[] = {
        {0.0, 0, 0, 0},
        {0.49999, 0, 0, 0},
        {0.5, 0, 1, 1},
        {-0.5, 0, 0, 0},
        {-0.50001, 0, -1, 0},
        {1.99, 1, 2, 2},
        {-1.99, -1, -2, 0},
        {65535.4, 65535, 65535, 65535},
        {65535.5, 65535, 65536, 65535},
        {1e12, INT_MAX, INT_MAX, 65535},
        {-1e12, INT_MIN, INT_MIN, 0},
        {inf, INT_MAX, INT_MAX, 65535},
        {-inf, INT_MIN, INT_MIN, 0},
        {nan, 0, 0, 0},
    };
    // Rounding is floor(x + 0.5), so -0.5 gives 0 but -0.50001 gives -1. 65535.5 rounds to 65536
    // and needs the clamp.
    for (const Case& c : cases) {
        EXPECT_EQ(lutentry::truncToInt(c.x), c.trunc) << c.x;
        EXPECT_EQ(lutentry::roundHalfUpToInt(c.x), c.round) << c.x;
        EXPECT_EQ(lutentry::clampToU16(lutentry::roundHalfUpToInt(c.x)), c.clamped) << c.x;
    }
}
