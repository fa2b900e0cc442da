/*
 * Checks the arithmetic that scales samples about an offset, first on a single plane and then with
 * one gain for each colour plane. Expected samples are written out by hand, and the outputs are
 * filled beforehand so that untouched samples can be told apart.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColorBalanceKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

TEST(ColorBalanceKernel, ScalesAboutTheOffsetRoundingHalfUp) {
    struct Case {
        double gain;
        int offset;
        std::vector<uint16_t> in, out;
    };
    // With gain 1e300 the sample equal to the offset stays 256, since its difference is zero,
    // while 0 goes far below zero and is limited to 0.
    const Case cases[] = {
        {1.0, 0, {0, 1, 65535}, {0, 1, 65535}},
        {0.5, 0, {3, 1, 0}, {2, 1, 0}},           // 1.5 + 0.5 and 0.5 + 0.5 round up
        {2.0, 100, {300, 50, 100}, {500, 0, 100}},  // 50 gives 0 - 0.5: limited to 0
        {40000.0, 0, {65535, 2, 0}, {65535, 65535, 0}},
        {1e300, 256, {65535, 0, 256}, {65535, 0, 256}},  // huge products limited before the conversion
        {-1.0, 0, {5, 0, 7}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        const Orvik::img<unsigned short> in = makeImage(1, 3, {c.in});
        // No case expects a 9, so a sample left unwritten fails the comparison.
        Orvik::img<unsigned short> out = makeImage(1, 3, {{9, 9, 9}});
        colour::scaleRowsAboutOffset(in[0], out[0], 0, 1, 3, c.gain, c.offset);
        EXPECT_EQ(planeSamples(out, 0), c.out);
    }
}

TEST(ColorBalanceKernel, ChannelGainsPerPlaneOverTheRowsAsked) {
    const Orvik::img<unsigned short> in = makeImage(3, 1, {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}});
    Orvik::img<unsigned short> out = makeImage(3, 1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    const double gains[3] = {2.0, 1.0, 0.5};
    // The row range is half open: rows 1 and 2 are scaled, row 0 keeps its zero. Plane 3 has no
    // gain and is not written.
    colour::applyChannelGains(in, out, gains, 0, 1, 3);
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{0, 40, 60}));
    EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{0, 20, 30}));
    EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{0, 10, 15}));
    EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{0, 0, 0}));
}

} // namespace
