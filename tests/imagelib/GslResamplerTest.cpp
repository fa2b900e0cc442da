#include "imagelib/GslResampler.h"

#include <gtest/gtest.h>

#include <limits>

#include "PlaneFixture.h"
#include "foundation/LogCapture.h"

using namespace Orvik;
using testutil::makePlane;

TEST(GslResampler, TypesAndSampleCounts) {
    const struct {
        int method;
        const gsl_interp_type* type;
        unsigned samples;
    } cases[] = {{11, gsl_interp_linear, 2}, {12, gsl_interp_polynomial, 3}, {13, gsl_interp_cspline, 3},
                 {14, gsl_interp_akima, 5}};
    for (const auto& c : cases) {
        gslResampler<unsigned short> r(c.method);
        EXPECT_EQ(r.interpolationType(), c.type) << c.method;
        EXPECT_EQ(r.sampleCount(), c.samples) << c.method;
    }
    auto& capture = testutil::globalCapture();
    gslResampler<unsigned short> fallback(3);
    EXPECT_EQ(fallback.interpolationType(), gsl_interp_linear);
    EXPECT_EQ(fallback.sampleCount(), 2u);
    bool warned = false;
    for (const auto& l : capture.bodies())
        warned |= l == " WAR: ::unsupported gsl interpolation \"hermite\". Setting bilinear\n";
    EXPECT_TRUE(warned);
}

TEST(GslResampler, ConstantImagesStayConstantEverywhere) {
    // Every destination sample is written, the border included, at every method and scale.
    for (int method = 11; method <= 14; ++method) {
        for (double scale : {1.0, 0.5, 0.8, 1.3}) {
            gslResampler<unsigned short> r(method);
            r.scaleX = r.scaleY = scale;
            auto src = makePlane(12, 12, 777);
            const int n = static_cast<int>(12 * scale);
            auto dst = makePlane(n, n, 0xFFFF);
            ASSERT_FALSE(r.resample(dst, src).isError()) << method << " " << scale;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) ASSERT_EQ(dst(y, x), 777) << method << " " << scale << " " << y << "," << x;
        }
    }
}

TEST(GslResampler, PositionsBeyondTheSourceTakeTheEdgeSample) {
    // A destination as large as the source at scale 0.5 asks for columns and rows up to 22 of 12.
    auto src = makePlane(12, 12, [](int r, int c) { return static_cast<unsigned short>(100 * r + c); });
    for (int method = 11; method <= 14; ++method) {
        gslResampler<unsigned short> r(method);
        r.scaleX = r.scaleY = 0.5;
        auto dst = makePlane(12, 12, 0xFFFF);
        ASSERT_FALSE(r.resample(dst, src).isError()) << method;
        EXPECT_EQ(dst(11, 11), src(11, 11)) << method;
        EXPECT_EQ(dst(0, 11), src(0, 11)) << method;
        EXPECT_EQ(dst(11, 0), src(11, 0)) << method;
    }
}

TEST(GslResampler, RampsInterpolateAlongRows) {
    // Every method reproduces a straight line; the border takes the nearest sample.
    auto src = makePlane(10, 10, [](int, int c) { return static_cast<unsigned short>(1000 * c); });
    for (int method = 11; method <= 14; ++method) {
        gslResampler<unsigned short> r(method);
        r.scaleX = r.scaleY = 0.8;
        auto dst = makePlane(8, 8, 0);
        ASSERT_FALSE(r.resample(dst, src).isError()) << method;
        const int border = method == 14 ? 2 : 1;
        for (int x = 0; x < 8; ++x) {
            const double pos = x / 0.8;
            const int centre = static_cast<int>(pos + 0.5);
            const int half = method == 14 ? 2 : 1;
            const bool interpolated = x >= border && x <= 7 - border && centre - half >= 0 && centre + half <= 9;
            const double expected = interpolated ? 1000 * pos : 1000 * std::min(centre, 9);
            EXPECT_NEAR(dst(3, x), expected, 1.0) << method << " x=" << x;
        }
    }
    gslResampler<unsigned short> linear(11);
    linear.scaleX = linear.scaleY = 0.8;
    auto dst = makePlane(8, 8, 0);
    ASSERT_FALSE(linear.resample(dst, src).isError());
    EXPECT_EQ(dst(3, 3), 3750);  // between columns 3 and 5 at 3.75
    EXPECT_EQ(dst(3, 7), 9000);  // border: nearest column round(8.75) = 9
}

TEST(GslResampler, IrregularRowsAgainstAnIndependentTable) {
    // Method 12 (the parabola through columns xi-1, xi, xi+1) at scale 0.75; rows by nearest row.
    // Expected values worked out apart from this code in exact fractions with Lagrange's formula; the
    // one-pixel border takes the nearest sample. Samples are 9k + (column mod 9), so that every
    // interpolated value lies a third away from an integer and its truncation does not depend on how
    // the polynomial is evaluated.
    auto src = makePlane(12, 12, [](int r, int c) {
        return static_cast<unsigned short>(9 * (((r * 7919 + c * 104729) & 0xFFFF) % 7281) + c % 9);
    });
    gslResampler<unsigned short> r(12);
    r.scaleX = r.scaleY = 0.75;
    auto dst = makePlane(9, 9, 0x5555);
    ASSERT_FALSE(r.resample(dst, src).isError());
    const unsigned short expected[9][9] = {
        {0, 25093, 9687, 34717, 59810, 44341, 3905, 28926, 13520},
        {5742, 39185, 21633, 40459, 59284, 49013, 9647, 43010, 19262},
        {17226, 36107, 18499, 51943, 12520, 60504, 21068, 39939, 30746},
        {22968, 41793, 24241, 57685, 18248, 7984, 26810, 45681, 36425},
        {28710, 47535, 29983, 63427, 23990, 13726, 32552, 51423, 42167},
        {40194, 59005, 48741, 9319, 42762, 25154, 44036, 4603, 53651},
        {45936, 6499, 54483, 15061, 48504, 30896, 49778, 10345, 59393},
        {51615, 12248, 60225, 20803, 39628, 22076, 55520, 16073, 65135},
        {63099, 22663, 7194, 32287, 57317, 41911, 1412, 26496, 11090}};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(dst(y, x), expected[y][x]) << y << "," << x;
}

TEST(GslResampler, OvershootIsClamped) {
    // The parabola through 65535, 65535, 0 at columns 1, 2, 3 peaks near 73727 at 1.5: stored as 65535.
    auto src = makePlane(6, 6, [](int, int c) { return (c == 1 || c == 2) ? 65535 : 0; });
    gslResampler<unsigned short> r(12);
    r.scaleX = r.scaleY = 2.0 / 3.0;
    auto dst = makePlane(4, 4, 0);
    ASSERT_FALSE(r.resample(dst, src).isError());
    EXPECT_EQ(dst(1, 1), 65535);
}

TEST(GslResampler, RefusesUnusableScales) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double s : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        gslResampler<unsigned short> r(13);
        r.scaleX = s;
        auto src = makePlane(8, 8, 1), dst = makePlane(8, 8, 1);
        const ErrorValue e = r.resample(dst, src);
        EXPECT_TRUE(e.isError()) << s;
        EXPECT_EQ(e.getMsg().rfind("invalid scale", 0), 0u) << e.getMsg();
    }
}
