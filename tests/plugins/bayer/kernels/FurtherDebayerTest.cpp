/*
 * Checks crosstalk correction, red/blue sharpening, Laplacian-selected interpolation and the
 * clearing of unsampled planes against models that follow the same formulas. A model works in
 * place on a Planes copy of the input, the kernel on an Image16 made from the same data, and
 * firstDifference must then return an empty text. The models rely on the raw mosaic standing in
 * each plane: they read blue sites from plane 0 and the second green from plane 2. Hand-worked
 * numbers pin single pixels as well, so a mistake shared by model and kernel would still show.
 */
#include "plugins/bayer/kernels/FurtherDebayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "MosaicFixture.h"
#include "ReferenceDebayer.h"
#include "plugins/bayer/kernels/DeBayer.h"
#include "plugins/bayer/kernels/FullSizeDebayer.h"

using namespace bayertest;
namespace bk = BayerKernels;

namespace {

bk::RgbViews views(Image16& im) { return bk::RgbViews{bk::viewOf(im[0]), bk::viewOf(im[1]), bk::viewOf(im[2])}; }

int clamp4095(long long v) { return static_cast<int>(v < 0 ? 0 : (v > 4095 ? 4095 : v)); }

// Models, formula by formula.
void modelCrosstalk(Planes& m) {
    // Starting at 2 and ending before H - 2 keeps the samples around both greens inside the
    // mosaic, since the Gb at (y + 1, x + 1) reads down to row y + 2. Quads at the border keep
    // their values.
    for (int y = 2; y < m.H - 2; y += 2)
        for (int x = 2; x < m.W - 2; x += 2) {
            // Gb comes from plane 2, reds and blues from plane 0, while results go to plane 1
            // only. No quad sees a neighbour's corrected value, so the visiting order has no
            // effect.
            const int Gr = m.at(1, y, x), Gb = m.at(2, y + 1, x + 1);
            // Classes are 32 wide: Gr - Gb = 100 gives floor(4211 / 32) - 121 = 10. Classes 0 to
            // 14 span differences from -239 to 240; outside them the factor is 0 and a green
            // changes only if the clamp to 4095 cuts it.
            const int k = static_cast<int>(std::floor((Gr - Gb + 4111) / 32.0)) - 121;
            // The inner division truncates towards zero but the outer one floors, so a negative
            // sum gets a negative class instead of slipping into class 0. For d = -4000: -3999 / 2
            // = -1999, plus 4127 is 2128, and 2128 / 64 gives class 33.
            auto cls = [](int d) { return static_cast<int>(std::floor((((d + 1) / 2) + 4127) / 64.0)); };
            auto factor = [&](int d) { return k >= 0 && k <= 14 ? bk::crosstalkFactor(cls(d), k) : 0.0; };
            const int dR = m.at(0, y, x - 1) + m.at(0, y, x + 1) - m.at(0, y - 1, x) - m.at(0, y + 1, x);
            m.at(1, y, x) = clamp4095(static_cast<long long>(dR * factor(dR) + Gr));
            const int dB = m.at(0, y, x + 1) + m.at(0, y + 2, x + 1) - m.at(0, y + 1, x) - m.at(0, y + 1, x + 2);
            m.at(1, y + 1, x + 1) = clamp4095(static_cast<long long>(dB * -factor(dB) + Gb));
        }
}

// Adds a high-pass of green to red and blue alike. The Laplacian L is scaled by about 1 + g / 512,
// so bright areas are sharpened more; the result is then divided, compressed beyond a knee and
// cored by 8. Any t from -17 to 71 ends as 0.
void modelSharpen(Planes& m) {
    for (int y = 2; y <= m.H - 3; ++y)
        for (int x = 2; x <= m.W - 3; ++x) {
            const long long g = m.at(1, y, x);
            const long long L = 4 * g - m.at(1, y, x - 1) - m.at(1, y - 1, x) - m.at(1, y, x + 1) - m.at(1, y + 1, x);
            const long long t = (g * L) / 512 + L;
            long long d;
            if (t > 0) {
                d = t / 8;
                if (d > 32) d = d / 8 + 32;
                d = std::max(d - 8, 0LL);
            } else {
                d = t / 2;
                if (d < -64) d = d / 8 - 64;
                d = std::min(d + 8, 0LL);
            }
            m.at(0, y, x) = clamp4095(m.at(0, y, x) + d);
            m.at(2, y, x) = clamp4095(m.at(2, y, x) + d);
            // Green is limited during the scan, so L sees the left and upper neighbours already
            // cut to 4095, but the centre and the right and lower neighbours as they came in. With
            // samples above 4095 the row-by-row order therefore affects the result.
            m.at(1, y, x) = std::min(m.at(1, y, x), 4095);
        }
}

// Where both direction measures stay below the threshold, green becomes mean4(); otherwise the
// direction with the smaller measure wins, and a tie goes to vert(). The border is filled first
// because the loops leave out the two outer rows and columns.
void modelLaplacianGreen(Planes& m, int threshold) {
    ref::fillGreenBorder(m);
    if (m.H - 2 <= 2) return;
    for (int y = 2; y <= m.H - 3; ++y)
        for (int x = y % 2 ? 2 : 3; x <= m.W - 3; x += 2) {
            const ref::Site s = ref::site(m, y, x);
            const int h = ref::ch(m, 0, y, x), v = ref::cv(m, 0, y, x);
            m.at(1, y, x) = h < threshold && v < threshold ? s.mean4() : (h < v ? s.horz() : s.vert());
        }
}

// Mean of two colour samples minus half the green second difference, each half truncated on its
// own, then held in 16 bits. For 1000, 2000, 1500, 1700, 1800 this is 1500 - (-400 / 2) = 1700.
int differenceRule(int cA, int cB, int gA, int gB, int g) {
    const long long r = (cA + cB) / 2 - (gA + gB - 2 * g) / 2;
    return static_cast<int>(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

// Gr 2100, Gb 2000, reds 1000, blues 3000: dR = dB = -4000 (class 33), imbalance class 10.
Planes crosstalkMosaic(int gr, int gb, int red, int blue) {
    return mosaicPlanes(6, 6, [=](int y, int x) {
        if ((x + y) % 2 == 0) return y % 2 == 0 ? gr : gb;
        return y % 2 == 0 ? red : blue;
    });
}

} // namespace

TEST(CrosstalkTable, KnownEntriesAndZeroBands) {
    EXPECT_EQ(bk::crosstalkFactor(40, 3), -0.018905);
    EXPECT_EQ(bk::crosstalkFactor(40, 14), 0.030269);
    EXPECT_EQ(bk::crosstalkFactor(84, 2), 0.030644);
    EXPECT_EQ(bk::crosstalkFactor(84, 13), -0.038538);
    EXPECT_EQ(bk::crosstalkFactor(33, 10), 0.011532);
    // The 129 rows cover any 12-bit difference: d = -8190 falls in class 0 and d = 8190 in class
    // 128.
    for (int r = 0; r < 129; ++r)
        for (int c = 0; c < 15; ++c) {
            const double f = bk::crosstalkFactor(r, c);
            const bool zeroBand = (c >= 6 && c <= 8) || r < 10 || (r >= 63 && r <= 65) || r > 103;
            // Rows below 63 belong to negative differences and columns from 9 up to Gr above Gb.
            // With these signs the correction lowers the larger green and raises the smaller one,
            // whichever sign the colour difference has.
            const bool nonPositive = (r < 63 && c <= 5) || (r > 65 && c >= 9);
            const bool nonNegative = (r < 63 && c >= 9) || (r > 65 && c <= 5);
            if (zeroBand) {
                EXPECT_EQ(f, 0.0) << r << "," << c;
            }
            if (nonPositive) {
                EXPECT_LE(f, 0.0) << r << "," << c;
            }
            if (nonNegative) {
                EXPECT_GE(f, 0.0) << r << "," << c;
            }
        }
    // Classes of differences beyond 12 bits fall outside the table.
    EXPECT_EQ(bk::crosstalkFactor(-1, 10), 0.0);
    EXPECT_EQ(bk::crosstalkFactor(129, 10), 0.0);
    EXPECT_EQ(bk::crosstalkFactor(40, 15), 0.0);
}

TEST(CorrectGreenCrosstalk, CorrectsBothGreensOfTheInnerQuad) {
    Image16 im = toImage(crosstalkMosaic(2100, 2000, 1000, 3000), 3);
    bk::correctGreenCrosstalk(views(im));
    EXPECT_EQ(im[1](2, 2), 2053); // 2100 - 4000 * 0.011532 = 2053.872
    EXPECT_EQ(im[1](3, 3), 2046); // 2000 + 4000 * 0.011532 = 2046.128
    // Only the quad at (2, 2) of a 6 x 6 image is inner.
    EXPECT_EQ(im[1](0, 0), 2100);
    EXPECT_EQ(im[1](4, 4), 2100);
}

TEST(CorrectGreenCrosstalk, LeavesGreensWhereTheFactorIsZero) {
    struct Case {
        const char* why;
        int gr, gb, red, blue;
    } cases[] = {
        {"imbalance class beyond the table", 3100, 2000, 1000, 3000},
        {"imbalance class 7, a zero column", 2000, 2000, 1000, 3000},
        {"difference class 64, a zero row", 2100, 2000, 2000, 2000},
    };
    for (const Case& c : cases) {
        Image16 im = toImage(crosstalkMosaic(c.gr, c.gb, c.red, c.blue), 3);
        bk::correctGreenCrosstalk(views(im));
        EXPECT_EQ(im[1](2, 2), c.gr) << c.why;
        EXPECT_EQ(im[1](3, 3), c.gb) << c.why;
    }
}

TEST(CorrectGreenCrosstalk, MatchesTheModel) {
    // Greens pulled towards each other so the imbalance classes meet the table's columns.
    Noise n(31);
    Planes in = mosaicPlanes(12, 14, [&](int y, int x) {
        if ((x + y) % 2 == 0) return 2000 + n.next(400);
        return n.next(4095);
    });
    for (int maxValue : {4095, 65535}) {
        // This pass replaces the tuned mosaic, so it must come second. Its 16-bit samples can
        // leave the table's classes and exceed the 4095 clamp.
        if (maxValue == 65535) in = noiseMosaic(12, 14, 32, 65535);
        Image16 im = toImage(in, 3, 1);
        bk::correctGreenCrosstalk(views(im));
        Planes expected = in;
        modelCrosstalk(expected);
        EXPECT_EQ(firstDifference(fromImage(im), expected), "") << maxValue;
    }
}

TEST(SharpenRedBlue12Bit, CoredAndCompressedHighPass) {
    struct Case {
        int centre, neighbour; // green at (2, 2) and its four neighbours
        int expectedDelta;
    } cases[] = {
        {1000, 900, 42},   // L = 400, t = 781 + 400 = 1181, d = 147 -> 147 / 8 + 32 = 50 -> 42
        {900, 900, 0},     // L = 0: t = 0, d = min(0 + 8, 0)
        {100, 98, 0},      // L = 8, t = 9, d = 1 - 8 < 0 -> 0
        {800, 900, -120},  // L = -400, t = -625 - 400 = -1025, d = -512 -> -512 / 8 - 64 = -128 -> -120
    };
    for (const Case& c : cases) {
        Planes in(5, 5);
        // Only (2, 2) lies two samples from each edge of a 5 x 5 image, so one pixel is sharpened
        // per case.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                in.at(0, y, x) = in.at(2, y, x) = 2000;
                in.at(1, y, x) = (y == 2 && x == 2) ? c.centre : c.neighbour;
            }
        Planes expected = in;
        modelSharpen(expected);
        Image16 im = toImage(in, 3);
        bk::sharpenRedBlue12Bit(views(im));
        EXPECT_EQ(firstDifference(fromImage(im), expected), "") << c.centre;
        EXPECT_EQ(im[0](2, 2), 2000 + c.expectedDelta) << c.centre;
        EXPECT_EQ(im[0](2, 2), im[2](2, 2));
    }
}

TEST(SharpenRedBlue12Bit, MatchesTheModelAndLimitsGreen) {
    for (int maxValue : {4095, 65535}) {
        const Planes in = noiseMosaic(9, 11, 40, maxValue);
        Planes expected = in;
        modelSharpen(expected);
        Image16 im = toImage(in, 3);
        bk::sharpenRedBlue12Bit(views(im));
        EXPECT_EQ(firstDifference(fromImage(im), expected), "") << maxValue;
    }
}

TEST(DebayerSharpened12Bit, ComposesItsSteps) {
    const Planes in = smoothMosaic(12, 12, 41, 4095);
    for (bool crosstalk : {false, true}) {
        Planes expected = in;
        if (crosstalk) modelCrosstalk(expected);
        // The order matters: crosstalk needs raw samples, red and blue are interpolated with the
        // help of finished greens, and sharpening takes its Laplacian from the full green plane.
        ref::greenNearestRel(expected, 128, 0, 65535);
        ref::redBlue(expected, ref::k30Rule);
        modelSharpen(expected);
        Image16 im = toImage(in, 3);
        ASSERT_FALSE(DeBayer<16>().DebayerSharpened12Bit(im, 128, crosstalk).isError());
        EXPECT_EQ(firstDifference(fromImage(im), expected), "") << crosstalk;
    }
}

TEST(DebayerLaplacian, DifferenceRuleAndModel) {
    EXPECT_EQ(bk::DifferenceRule()(1000, 2000, 1500, 1700, 1800), 1700);
    EXPECT_EQ(bk::DifferenceRule()(0, 0, 65535, 65535, 0), 0);
    EXPECT_EQ(bk::DifferenceRule()(65535, 65535, 0, 0, 65535), 65535);
    EXPECT_EQ(bk::DifferenceRule()(1001, 0, 1, 0, 0), 500); // (1001 / 2) - (1 / 2), both truncated
    // At 1 << 30 the mean is the expected choice, while at 0 any non-negative measure sends the
    // decision to the direction comparison.
    for (int threshold : {0, 300, 1 << 30})
        for (int kind = 0; kind < 2; ++kind) {
            const Planes in = kind ? smoothMosaic(10, 12, 42, 65535) : noiseMosaic(7, 9, 43, 65535);
            Planes expected = in;
            modelLaplacianGreen(expected, threshold);
            ref::redBlue(expected, differenceRule);
            Image16 im = toImage(in, 3, 1);
            ASSERT_FALSE(bk::debayerLaplacian(im, threshold).isError());
            EXPECT_EQ(firstDifference(fromImage(im), expected), "") << threshold << " " << kind;
        }
}

TEST(ClearUnsampledColors, KeepsOnlyTheFilterColour) {
    // Odd and even sizes are mixed so that the last row and column are met in both phases of the
    // pattern.
    for (int H : {4, 5})
        for (int W : {6, 7}) {
            Image16 im = toImage(mosaicPlanes(H, W, [](int, int) { return 321; }), 3);
            ASSERT_FALSE(bk::clearUnsampledColors(im).isError());
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const int own = (x + y) % 2 == 0 ? 1 : (y % 2 == 0 ? 0 : 2);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(im[c](y, x), c == own ? 321 : 0) << H << "x" << W << " (" << y << "," << x << ")";
                }
        }
}
