/*
 * Tests the two halves of the kernel: the factor that luma and thresholds give, and the move of a
 * pixel toward its grey by that factor. Factor 0 keeps the colour and factor 1 replaces it with
 * the weighted luma.
 */
#include <gtest/gtest.h>

#include "plugins/colour/highlightdesaturation/HighlightDesaturationKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

// The order is dark, low, mid, high, then the red, green and blue weights. The weights add up to
// 1, so a neutral pixel is its own grey.
const colour::DesaturationSettings kDefaults = {0.0, 0.05, 0.85, 0.95, 0.299, 0.587, 0.114};

TEST(HighlightDesaturationKernel, FactorByLuma) {
    struct Case {
        double luma, factor;
    };
    // The factor falls from 1 to 0 between dark and low, and rises again between mid and high. For
    // 0.9 it is (0.9 - 0.85) / (0.95 - 0.85) = 0.5. Above high it stays at 1.
    const Case cases[] = {
        {0.0, 1.0}, {0.025, 0.5}, {0.05, 0.0}, {0.5, 0.0}, {0.85, 0.0}, {0.9, 0.5}, {0.95, 1.0}, {1.2, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(colour::desaturationFactor(c.luma, kDefaults), c.factor, 1e-12) << c.luma;
    // Empty ramps are steps, never a division by zero.
    const colour::DesaturationSettings steps = {0.1, 0.1, 0.8, 0.8, 0.299, 0.587, 0.114};
    EXPECT_EQ(colour::desaturationFactor(0.09, steps), 1.0);
    // With empty ramps, a luma equal to a threshold belongs to the kept band, on both sides.
    EXPECT_EQ(colour::desaturationFactor(0.1, steps), 0.0);
    EXPECT_EQ(colour::desaturationFactor(0.8, steps), 0.0);
    EXPECT_EQ(colour::desaturationFactor(0.8000001, steps), 1.0);
}

TEST(HighlightDesaturationKernel, PixelsTowardTheirGrey) {
    struct Case {
        std::vector<uint16_t> in, out;
    };
    // In the last case Y is 62624, or 0.9556 of 65536. That is past high, so all three samples
    // become 62624.
    const Case cases[] = {
        {{60000, 60000, 30000}, {59544, 59544, 33546}},  // Y 0.8633: f 0.1334
        {{0, 0, 0}, {0, 0, 0}},                          // black stays black
        {{30000, 20000, 10000}, {30000, 20000, 10000}},  // mid band: kept
        {{65535, 65535, 65535}, {65535, 65535, 65535}},
        {{65535, 65535, 40000}, {62624, 62624, 62624}},  // above high: fully grey
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in[0]);
        const Orvik::img<unsigned short> in = makeImage(1, 1, {{c.in[0]}, {c.in[1]}, {c.in[2]}});
        Orvik::img<unsigned short> out = makeImage(1, 1, {{1}, {1}, {1}});
        colour::applyHighlightDesaturation(in, out, kDefaults);
        EXPECT_EQ((std::vector<uint16_t>{out[0](0, 0), out[1](0, 0), out[2](0, 0)}), c.out);
    }
}

} // namespace
