/*
 * Runs the colour matrix functions on tiny images and compares the results with values worked out
 * by hand. The plain matrix comes first, then the plane check, then the two adaptive variants,
 * which fall back from the matrix to the input colour as saturation or colour difference grows.
 * Most inputs sit at a limit or just beside one, so a change in rounding, clamping or thresholds
 * shows up as a different sample.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

// Only the diagonal is set; the zeros elsewhere come from the default Matrix3, which is the
// identity.
colour::Matrix3 scaled(double f) {
    colour::Matrix3 m;
    for (int i = 0; i < 3; ++i)
        m.m[i][i] = f;
    return m;
}

TEST(ColorMatrixKernel, OffsetIsTakenOffAndPutBack) {
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 3, {{200, 0, 40000}, {0, 256, 1}, {1000, 300, 2}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 3, {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    colour::applyColourMatrix(in, out, 0, 1, scaled(2.0), 256);
    // (200 - 256) * 2 + 256.5 = 144.5; 0 gives -255.5, limited to 0; 40000 overflows to 65535.
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{144, 0, 65535}));
    // The 0.5 is added together with the offset before truncation: 256 gives 0 + 256.5, so 256,
    // and 1 gives -510 + 256.5, limited to 0.
    EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{0, 256, 0}));
    // 1000 gives 744 * 2 + 256.5 = 1744.5, truncated to 1744.
    EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{1744, 344, 0}));
}

TEST(ColorMatrixKernel, RowsMixTheInputChannels) {
    colour::Matrix3 m;
    // The first index is the output plane and the second the input plane. Swapping them would give
    // 500 - 1000 + 370.4 in plane 0, limited to 0 instead of the expected 1750.
    const double rows[3][3] = {{0.5, 0.25, 0.25}, {-0.5, 1.5, 0.0}, {0.1234567, 0.0, 1.0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = rows[r][c];
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{1000}, {2000}, {3000}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{0}, {0}, {0}});
    colour::applyColourMatrix(in, out, 0, 1, m, 0);
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{1750}));
    EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{2500}));
    // 0.1234567 * 1000 + 3000 = 3123.4567, and adding 0.5 does not reach 3124.
    EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{3123}));
}

TEST(ColorMatrixKernel, PlanesAreChecked) {
    EXPECT_EQ(colourtest::thrownText([] { colour::checkColourPlanes(colourtest::makeImage(1, 1, {{1}, {2}})); }),
              "Minimum 3 color channels required (input image has only 2)");
    Orvik::img<unsigned short> uneven = colourtest::makeImage(2, 3, {std::vector<uint16_t>(6, 1),
                                                                      std::vector<uint16_t>(6, 1),
                                                                      std::vector<uint16_t>(6, 1)});
    // Plane 2 replaced by a narrower one: the loops would read past its rows.
    Orvik::matrix<unsigned short> narrow(2, 2, colourtest::engineAlignment(), *colourtest::heap());
    uneven[2] = narrow;
    EXPECT_EQ(colourtest::thrownText([&] { colour::checkColourPlanes(uneven); }),
              "plane 2 (2x2) is smaller than plane 0 (2x3)");
    // More than three planes are accepted, so an image with a further plane passes the check.
    EXPECT_EQ(colourtest::thrownText([] {
                  colour::checkColourPlanes(colourtest::makeImage(1, 1, {{1}, {2}, {3}, {4}}));
              }),
              "<nothing thrown>");
}

TEST(ColorMatrixKernel, AdaptiveBlendBySaturation) {
    colour::Matrix3 m = scaled(2.0);
    const Orvik::img<unsigned short> in =
        colourtest::makeImage(1, 3, {{1000, 65535, 30000}, {1000, 0, 20000}, {1000, 0, 20000}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // The offset is 0, the thresholds are 0.5 and 0.75, and the last argument, 1.0, leaves
    // negative results unscaled.
    colour::applyAdaptiveMatrix(in, out, 0, 1, m, 0, 0.5, 0.75, 1.0);
    // Grey gets the whole matrix, full red (s = 1) none of it; s of the third pixel is about 0.023.
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{2000, 65535, 60000}));
    EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{2000, 0, 40000}));

    // Between the thresholds: t = 0.5 mixes matrix and input half and half.
    const double s = colour::saturationOf(30000, 20000, 20000);
    // The thresholds lie evenly around the saturation of the third pixel, which puts it exactly
    // halfway between them. The output image is used again, and only that pixel is looked at.
    colour::applyAdaptiveMatrix(in, out, 0, 1, m, 0, s - 0.01, s + 0.01, 1.0);
    // Red is 0.5 * 60000 + 0.5 * 30000 = 45000, and green is 0.5 * 40000 + 0.5 * 20000 = 30000.
    EXPECT_EQ(out[0](0, 2), 45000);
    EXPECT_EQ(out[1](0, 2), 30000);
}

TEST(ColorMatrixKernel, AdaptiveNegativeValueGain) {
    colour::Matrix3 m;
    m.m[0][0] = -1.0;
    // Equal channels have no saturation, so the pixel is below the lower threshold and the matrix
    // applies in full.
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{1256}, {1256}, {1256}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{0}, {0}, {0}});
    // Gains 1 and 0.5 lead to -744 and -244, both limited to 0. Gain 0 removes the negative part
    // and leaves the offset, 256.
    for (const double gain : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(gain);
        colour::applyAdaptiveMatrix(in, out, 0, 1, m, 256, 0.5, 0.75, gain);
        // -1000 scaled by the gain, the offset added back.
        EXPECT_EQ(out[0](0, 0), static_cast<uint16_t>(std::max(0.0, 256 - 1000 * gain)));
        // Green comes out positive, so the gain does not touch it, even at 0.
        EXPECT_EQ(out[1](0, 0), 1256);
    }
}

TEST(ColorMatrixKernel, GainOffsAlgorithms) {
    colour::Matrix3 m = scaled(0.5);
    const double k = 1.526624237246948e-5;
    const double low = 512 * k / 2, high = (512 + 4095) * k / 2;
    // q = 2 d^2 for a red difference d (12-bit): d = 256 gives q = 131072, the last full-matrix value;
    // d = 257 starts the mix.
    struct Case {
        int algorithm;
        int red;
        uint16_t expectedRed;
    };
    // Red 1000 + 257 * 16 = 5112 would give 2556 under the full matrix; the expected 2558 shows
    // that the input colour has begun to mix in.
    const Case cases[] = {
        {0, 1000 + 256 * 16, 2548},  // a = 0: (4096 * 0.5 * 5096) >> 12
        {0, 1000 + 257 * 16, 2558},  // q = 132098, y = 516, a = 4: (4092 * 2556 + 4 * 5112) >> 12
        {0, 1000, 500},              // grey
        {1, 1000, 500},
        {1, 65535, 65535},  // far beyond high: the input colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.red);
        // Green and blue stay at 1000, so red alone sets the colour difference.
        const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{static_cast<uint16_t>(c.red)}, {1000}, {1000}});
        Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{0}, {0}, {0}});
        colour::applyAdaptiveGainOffsMatrix(in, out, m, 0, c.algorithm, 2.0, 512.0, low, high);
        EXPECT_EQ(out[0](0, 0), c.expectedRed);
    }
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 1, {{1}, {2}, {3}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 1, {{0}, {0}, {0}});
    // A number other than 0 or 1, here 2, throws instead of falling back to one of the two
    // algorithms.
    EXPECT_EQ(colourtest::thrownText([&] { colour::applyAdaptiveGainOffsMatrix(in, out, m, 0, 2, 2.0, 512.0, low, high); }),
              "invalid algorithm 2");
}

} // namespace
