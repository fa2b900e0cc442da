/*
 * Tests the brightness arithmetic on small images: each sample is scaled about the offset, rounded
 * by adding 0.5 and truncating, and clamped to 16 bits. One test goes through factors and offsets,
 * including ones that are not usable numbers; the other covers several planes with the same image
 * as input and output.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/colour/brightness/BrightnessKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(BrightnessKernel, ScalesAboutTheOffsetRoundsAndClamps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double brightness;
        int offset;
        std::vector<uint16_t> in, out;
    };
    // A sample at the offset yields a zero difference, so even 1e300 leaves 0 at 0 while 1 already
    // clamps to 65535. With NaN each sample comes out as 0.
    const Case cases[] = {
        // (1000 - 256) * 2 + 256 + 0.5 = 1744.5; 40000 overflows; (100 - 256) * 2 + 256 + 0.5 = -55.5.
        {2.0, 256, {1000, 40000, 100, 256}, {1744, 65535, 0, 256}},
        // Factor 1 rounds each sample through the loop and gives it back.
        {1.0, 0, {0, 1, 65534, 65535}, {0, 1, 65534, 65535}},
        // 1.5 + 0.5 and 0.5 + 0.5 round up; 0.25 + 0.5 truncates.
        {0.5, 0, {3, 1, 0, 65535}, {2, 1, 0, 32768}},
        {0.25, 0, {1, 2, 6, 7}, {0, 1, 2, 2}},
        // Below the offset the signal is scaled the other way: (200 - 256) * 0.5 + 256 + 0.5 = 228.5.
        {0.5, 256, {200, 0, 256, 65535}, {228, 128, 256, 32896}},
        // Factors far beyond the sample range and NaN stay defined.
        {1e300, 0, {0, 1, 2, 3}, {0, 65535, 65535, 65535}},
        {-1e300, 0, {0, 1, 2, 3}, {0, 0, 0, 0}},
        {nan, 0, {0, 1, 2, 3}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " offset " << c.offset);
        const Orvik::img<unsigned short> in = colourtest::makeImage(2, 2, {c.in});
        // Prefilled with 9, a value that no case expects, so an unwritten sample fails the
        // comparison.
        Orvik::img<unsigned short> out = colourtest::makeImage(2, 2, {{9, 9, 9, 9}});
        colour::applyBrightness(in, out, 1, c.brightness, c.offset);
        EXPECT_EQ(colourtest::planeSamples(out, 0), c.out);
    }
}

TEST(BrightnessKernel, EveryPlaneOverPlaneZerosSizeAndInPlace) {
    Orvik::img<unsigned short> image = colourtest::makeImage(1, 3, {{1, 2, 3}, {10, 20, 30}, {100, 200, 300}, {7, 8, 9}});
    // Input and output are the same image. That works because a result depends on no sample but
    // the one at its own position; the offset is 0, so the samples simply double.
    colour::applyBrightness(image, image, 4, 2.0, 0);
    EXPECT_EQ(colourtest::planeSamples(image, 0), (std::vector<uint16_t>{2, 4, 6}));
    EXPECT_EQ(colourtest::planeSamples(image, 2), (std::vector<uint16_t>{200, 400, 600}));
    // The plane count given is 4, so the plane after the three colours is scaled too.
    EXPECT_EQ(colourtest::planeSamples(image, 3), (std::vector<uint16_t>{14, 16, 18}));
}

} // namespace
