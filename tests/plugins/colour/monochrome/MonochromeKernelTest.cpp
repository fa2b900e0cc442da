/*
 * Tests the monochrome kernel in its two steps: effectiveMonochromeWeights settles the weights,
 * dividing them by their sum when asked to, and applyMonochrome writes the weighted sum to the
 * three colour planes. The result is rounded and limited to 16 bits.
 */
#include <gtest/gtest.h>

#include "plugins/colour/monochrome/MonochromeKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

TEST(MonochromeKernel, WeightedSumIntoAllThreePlanes) {
    struct Case {
        double red, green, blue;
        bool normalize;
        std::vector<uint16_t> pixel;
        uint16_t grey;
    };
    // Normalising 1, 1, 1 gives a third each, so 7000 / 3 = 2333.3 is stored as 2333. Without it
    // the sum 90000 is held at 65535, and -4000 + 500 = -3500 is held at 0.
    const Case cases[] = {
        {0.2126, 0.7152, 0.0722, true, {1000, 2000, 3000}, 1860},  // 1859.6
        {1.0, 1.0, 1.0, true, {1000, 2000, 4000}, 2333},           // the mean
        {1.0, 1.0, 1.0, false, {30000, 30000, 30000}, 65535},      // the sum, limited
        {-1.0, 0.5, 0.0, false, {4000, 1000, 0}, 0},               // a negative sum
        {2.0, -1.0, 0.0, true, {1000, 500, 9}, 1500},              // sum 1: (500 * -1 + 1000 * 2)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        const Orvik::img<unsigned short> in = makeImage(1, 1, {{c.pixel[0]}, {c.pixel[1]}, {c.pixel[2]}});
        // The planes start with different values, so equal greys afterwards mean that each of them
        // was written.
        Orvik::img<unsigned short> out = makeImage(1, 1, {{1}, {2}, {3}});
        colour::applyMonochrome(in, out, colour::effectiveMonochromeWeights(c.red, c.green, c.blue, c.normalize));
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(out, p), std::vector<uint16_t>{c.grey}) << p;
    }
}

// Normalising weights that sum to zero would make every sample NaN.
TEST(MonochromeKernel, ZeroWeightSumIsRefusedWhenNormalising) {
    EXPECT_EQ(colourtest::thrownText([] { colour::effectiveMonochromeWeights(1.0, -1.0, 0.0, true); }),
              "monochrome weights (1.000000, -1.000000, 0.000000) sum to zero and cannot be normalized");
    // Without normalisation nothing is divided, so the same weights are valid and come back
    // unchanged.
    const colour::MonochromeWeights raw = colour::effectiveMonochromeWeights(1.0, -1.0, 0.0, false);
    EXPECT_EQ(raw.red, 1.0);
    EXPECT_EQ(raw.green, -1.0);
}

} // namespace
