#include "imagelib/BicubicReduceBy2.h"

#include <gtest/gtest.h>

#include <limits>

#include "PlaneFixture.h"

using namespace Orvik;
using testutil::makePlane;

TEST(BicubicReduceBy2, RampByHandIncludingTheBorder) {
    // Catmull-Rom taps -0.0625, 0.5625, 0.5625, -0.0625 at source columns 2k-1 .. 2k+2, the edge
    // sample repeated beyond the edges: columns 43 (0,0,100,200), 250, 450, 656 (500,600,700,700).
    auto src = makePlane(8, 8, [](int, int c) { return static_cast<unsigned short>(100 * c); });
    auto dst = makePlane(4, 4, 0xFFFF);
    BicubicReduceBy2<unsigned short> r;
    ASSERT_FALSE(r.resample(dst, src).isError());
    const unsigned short expected[4] = {43, 250, 450, 656};
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(dst(m, k), expected[k]) << m << "," << k;
}

TEST(BicubicReduceBy2, WritesEveryPixelAndNeverWraps) {
    BicubicReduceBy2<unsigned short> r;
    const struct {
        const char* name;
        int srcRows, srcCols, dstRows, dstCols;
        std::function<unsigned short(int, int)> value;
        std::function<unsigned short(int, int)> expected;
    } cases[] = {
        {"constant", 9, 7, 4, 3, [](int, int) { return 1000; }, [](int, int) { return 1000; }},
        // Destinations larger than half the source read only clamped source indices.
        {"oversized destination", 4, 4, 4, 4, [](int, int) { return 777; }, [](int, int) { return 777; }},
        // A bright step overshoots to 65535 * 1.0625 and a dark one to -0.0625 * 65535: clamped.
        {"bright edge", 8, 8, 4, 4, [](int r, int c) { return (r >= 2 && c >= 2) ? 65535 : 0; },
         [](int m, int k) { return m >= 1 && k >= 1 ? 65535 : (m >= 1 || k >= 1 ? 0 : 0); }},
    };
    for (const auto& c : cases) {
        auto src = makePlane(c.srcRows, c.srcCols, c.value);
        auto dst = makePlane(c.dstRows, c.dstCols, 0x5555);
        ASSERT_FALSE(r.resample(dst, src).isError()) << c.name;
        for (int m = 0; m < c.dstRows; ++m)
            for (int k = 0; k < c.dstCols; ++k) EXPECT_EQ(dst(m, k), c.expected(m, k)) << c.name << " " << m << "," << k;
    }
}

TEST(BicubicReduceBy2, RefusesOtherScales) {
    auto src = makePlane(8, 8, 1), dst = makePlane(4, 4, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double sx : {0.4, 0.0, -0.5, 1.0, nan}) {
        BicubicReduceBy2<unsigned short> r;
        r.scaleX = sx;
        EXPECT_EQ(r.resample(dst, src).getMsg(), "scale must be 0.5") << sx;
    }
    for (double sy : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        BicubicReduceBy2<unsigned short> r;
        r.scaleY = sy;
        const ErrorValue e = r.resample(dst, src);
        EXPECT_TRUE(e.isError()) << sy;
        EXPECT_EQ(e.getMsg().rfind("Failed to reduce image size by 2 using bi-cubic interpolation\n  - invalid scale", 0),
                  0u)
            << e.getMsg();
    }
}

TEST(BicubicReduceBy2, FilterNormalisationIsChecked) {
    // Taps whose scaled sum no longer rounds to 65535: huge (the sum loses all precision, or is far
    // beyond any integer type) or not finite. None of them may pass as a valid filter.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double b, c;
    } cases[] = {{1e20, 0.5}, {1e30, 0.5}, {nan, 0.5}, {0.0, inf}, {-inf, 0.5}};
    for (const auto& c : cases) {
        auto src = makePlane(8, 8, 1), dst = makePlane(4, 4, 7);
        BicubicReduceBy2<unsigned short> r;
        r.B = c.b;
        r.C = c.c;
        const ErrorValue e = r.resample(dst, src);
        EXPECT_NE(e.getMsg().find("reduceBy2: filter normalization incorrect or overflow"), std::string::npos)
            << c.b << " " << c.c << ": " << e.getMsg();
        EXPECT_EQ(dst(1, 1), 7) << "nothing written for B=" << c.b << " C=" << c.c;
    }
}

TEST(BicubicReduceBy2, IrregularPlaneAgainstAnIndependentTable) {
    // Expected values worked out apart from this code, from the taps -0.0625, 0.5625, 0.5625, -0.0625
    // at source rows and columns 2m-1 .. 2m+2 (clamped to the edge), each pass truncated and clamped.
    auto src = makePlane(8, 8, [](int r, int c) { return static_cast<unsigned short>((r * 7919 + c * 104729) & 0xFFFF); });
    auto dst = makePlane(4, 4, 0);
    BicubicReduceBy2<unsigned short> r;
    ASSERT_FALSE(r.resample(dst, src).isError());
    const unsigned short expected[4][4] = {{24706, 38214, 30072, 29244},
                                           {43343, 12819, 32325, 49929},
                                           {17709, 35313, 54819, 24295},
                                           {38394, 37566, 29424, 26548}};
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(dst(m, k), expected[m][k]) << m << "," << k;
}
