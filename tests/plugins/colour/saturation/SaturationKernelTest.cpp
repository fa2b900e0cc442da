#include <gtest/gtest.h>

#include <cmath>

#include "plugins/colour/saturation/SaturationKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

const double kPiThird = 1.0471975511965976;

TEST(SaturationKernel, HlsValueOverTheHueCircle) {
    struct Case {
        double x, expected;
    };
    const Case cases[] = {
        {0.0, 10.0},                                // rising edge starts at p
        {kPiThird / 2.0, 15.0},                     // half way up
        {2.0, 20.0},                                // plateau up to pi
        {4.1887902047863905 - kPiThird / 2, 15.0},  // falling edge
        {5.0, 10.0},                                // low part
        {6.283185307179586, 10.0},                  // a full turn wraps to 0
        {-5.0, 20.0},                               // -5 + 2 pi = 1.283..., on the plateau
        {7.0, 10.0 + 10.0 * (7.0 - 6.283185307179586) / kPiThird},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(colour::hlsValue(10.0, 20.0, c.x), c.expected, 1e-9) << "x " << c.x;
}

TEST(SaturationKernel, PixelsThroughHlsAndBack) {
    struct Case {
        const char* what;
        double factor;
        std::vector<uint16_t> rgb, expected;
    };
    const Case cases[] = {
        {"factor 0 gives the lightness, truncated", 0.0, {1000, 3000, 2000}, {2000, 2000, 2000}},
        {"odd sum: lightness truncated", 0.0, {1, 2, 4}, {2, 2, 2}},
        {"grey stays grey", 2.0, {500, 500, 500}, {500, 500, 500}},
        // S = 1, H = 2 pi / 3, L = 32767.5; at factor 0.5 m2 = 49151.25 and m1 = 16383.75.
        {"pure green halved", 0.5, {0, 65535, 0}, {16383, 49151, 16383}},
        {"saturation limited to 1", 4.0, {0, 65535, 0}, {0, 65535, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{c.rgb[0]}, {c.rgb[1]}, {c.rgb[2]}});
        Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{9}, {9}, {9}});
        colour::applySaturation(in, out, c.factor);
        EXPECT_EQ((std::vector<uint16_t>{out[0](0, 0), out[1](0, 0), out[2](0, 0)}), c.expected);
    }
}

// Factor -1 mirrors each sample about the lightness (2L - c, truncated, so within 1 below).
TEST(SaturationKernel, NegativeOneMirrorsAboutTheLightness) {
    const std::vector<std::vector<uint16_t>> pixels = {{1000, 3000, 2000}, {40000, 10000, 20000}, {5, 60000, 700}};
    for (const auto& p : pixels) {
        const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{p[0]}, {p[1]}, {p[2]}});
        Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{0}, {0}, {0}});
        colour::applySaturation(in, out, -1.0);
        const double l = (std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) * 0.5;
        for (int c = 0; c < 3; ++c) {
            const double mirrored = 2.0 * l - p[static_cast<size_t>(c)];
            EXPECT_LE(out[c](0, 0), mirrored + 1e-6) << c;
            EXPECT_GE(out[c](0, 0), mirrored - 1.0) << c;
        }
    }
}

// Scaled saturations below -1 leave the sample range; the store limits them instead of wrapping.
TEST(SaturationKernel, FarNegativeFactorsAreLimitedToTheSampleRange) {
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{1000}, {60000}, {2000}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{7}, {7}, {7}});
    colour::applySaturation(in, out, -50.0);
    EXPECT_EQ(out[0](0, 0), 65535);
    EXPECT_EQ(out[1](0, 0), 0);
}

} // namespace
