/*
 * Runs the gain kernel on small one-plane images, computing (v - offset) * factor + offset,
 * rounding halves up and limiting the result to 16 bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/colour/gain/GainKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(GainKernel, ScalesAboutTheOffsetThenRoundsAndClamps) {
    struct Case {
        double factor;
        int offset;
        std::vector<uint16_t> in, out;
    };
    // With factor 1/8, 4 gives 0.5 and becomes 1, while 3 gives 0.375 and becomes 0. With factor
    // 8, 8192 gives 65536 and is held at 65535. An infinite factor turns 0 into NaN, which must be
    // stored as 0.
    const Case cases[] = {
        {2.0, 0, {1000, 0, 32767, 32768}, {2000, 0, 65534, 65535}},
        // (1256 - 256) * 0.5 + 256 = 756; (257 - 256) * 0.5 + 256 = 256.5 rounds up; below the offset.
        {0.5, 256, {1256, 257, 0, 256}, {756, 257, 128, 256}},
        {8.0, 0, {10000, 8191, 8192, 1}, {65535, 65528, 65535, 8}},
        {std::pow(2.0, -3.0), 0, {3, 4, 12, 65535}, {0, 1, 2, 8192}},
        {std::numeric_limits<double>::infinity(), 0, {0, 1, 2, 3}, {0, 65535, 65535, 65535}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " offset " << c.offset);
        const Orvik::img<unsigned short> in = colourtest::makeImage(2, 2, {c.in});
        // The 9s are no expected result, so a sample the kernel failed to write would show up.
        Orvik::img<unsigned short> out = colourtest::makeImage(2, 2, {{9, 9, 9, 9}});
        colour::applyGain(in, out, 1, c.factor, c.offset);
        EXPECT_EQ(colourtest::planeSamples(out, 0), c.out);
    }
}

} // namespace
