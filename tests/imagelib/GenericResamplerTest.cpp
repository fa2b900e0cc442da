#include "imagelib/GenericResampler.h"

#include <gtest/gtest.h>

#include <limits>

#include "PlaneFixture.h"
#include "foundation/LogCapture.h"

using namespace Orvik;
using testutil::makePlane;

TEST(GenericResampler, FilterByMethod) {
    for (int m = 2; m <= 10; ++m) EXPECT_NE(GenericResampler<unsigned short>(m).filter(), nullptr) << m;
    auto& capture = testutil::globalCapture();
    GenericResampler<unsigned short> none(11);
    EXPECT_EQ(none.filter(), nullptr);
    bool logged = false;
    for (const auto& l : capture.bodies()) logged |= l == " ERR: ::unsupported method (11) for generic resampler!\n";
    EXPECT_TRUE(logged);
    auto src = makePlane(8, 8, 1), dst = makePlane(4, 4, 1);
    none.scaleX = none.scaleY = 0.5;
    EXPECT_TRUE(none.resample(dst, src).isError());  // no filter, no crash
}

TEST(GenericResampler, ScaleChecks) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double sx, sy;
        const char* msg;  // empty: success
    } cases[] = {
        {0.5, 2.0, "Please do not mix down- and up-sampling for width and height..."},
        {2.0, 0.5, "Please do not mix down- and up-sampling for width and height..."},
        {2.0, 2.0, "not yet implemented."},
        {1.0, 1.0, ""},
        {0.0, 0.5, "invalid scale (scaleX=0.000000, scaleY=0.500000): scales must be finite and greater than 0"},
        {-0.5, 0.5, "invalid scale (scaleX=-0.500000, scaleY=0.500000): scales must be finite and greater than 0"},
        {nan, 0.5, "invalid scale (scaleX=nan, scaleY=0.500000): scales must be finite and greater than 0"},
        {0.5, inf, "invalid scale (scaleX=0.500000, scaleY=inf): scales must be finite and greater than 0"},
    };
    auto src = makePlane(8, 8, 100);
    for (const auto& c : cases) {
        GenericResampler<unsigned short> r(4);
        r.scaleX = c.sx;
        r.scaleY = c.sy;
        auto dst = makePlane(8, 8, 0);
        EXPECT_EQ(r.resample(dst, src).getMsg(), c.msg) << c.sx << " " << c.sy;
    }
}

TEST(GenericResampler, HalfScaleIsTheMeanOfBothPassesPlusAQuarter) {
    // B-spline (B 0.5) at d = 0: taps 1/12, 10/12, 1/12. The peak of 2400 in a field of 1200 gives
    // 2200 in both passes, (2200 + 2200 + 0.5) * 0.5 = 2200.25 -> 2200; its neighbours stay 1200;
    // the first row and column take the source sample.
    auto src = makePlane(8, 8, [](int r, int c) { return (r == 2 && c == 2) ? 2400 : 1200; });
    auto dst = makePlane(4, 4, 0);
    GenericResampler<unsigned short> r(2);
    r.scaleX = r.scaleY = 0.5;
    ASSERT_FALSE(r.resample(dst, src).isError());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst(y, x), (y == 1 && x == 1) ? 2200 : 1200) << y << "," << x;

    // The triangle filter at d = 0 gives the source sample in both passes.
    auto ramp = makePlane(8, 8, [](int rr, int c) { return static_cast<unsigned short>(1000 * rr + 10 * c); });
    GenericResampler<unsigned short> t(4);
    t.scaleX = t.scaleY = 0.5;
    ASSERT_FALSE(t.resample(dst, ramp).isError());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst(y, x), ramp(2 * y, 2 * x)) << y << "," << x;
}

TEST(GenericResampler, IrregularPlaneAgainstAnIndependentTable) {
    // Scale 0.45 puts the samples at fractional distances from their nearest source sample. Expected
    // values worked out apart from this code from the filter formulas and the two passes, in exact
    // fractions and in doubles alike (every result lies well away from an integer).
    const struct {
        int method;
        unsigned short expected[4][4];
    } cases[] = {
        {9, {{0, 12850, 25700, 12207}, {15838, 26562, 36669, 33661}, {31676, 43807, 55013, 39962}, {55433, 15734, 22813, 15162}}},
        {3, {{0, 12850, 25700, 12207}, {15838, 27525, 36545, 31959}, {31676, 44515, 53534, 40453}, {55433, 12689, 22742, 12987}}},
    };
    auto src = makePlane(10, 10, [](int r, int c) { return static_cast<unsigned short>((r * 7919 + c * 104729) & 0xFFFF); });
    for (const auto& c : cases) {
        GenericResampler<unsigned short> r(c.method);
        r.scaleX = r.scaleY = 0.45;
        auto dst = makePlane(4, 4, 0x5555);
        ASSERT_FALSE(r.resample(dst, src).isError()) << c.method;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(dst(y, x), c.expected[y][x]) << c.method << " " << y << "," << x;
    }
}

TEST(GenericResampler, OvershootIsClampedNotWrapped) {
    // BC-spline (0.25, 0.25) at d = -0.5 weighs the step 65535, 65535, 0 with 0.526, 0.526, -0.026:
    // the horizontal pass gives about 68942; the stored value must be 65535, not 1702. The mirror
    // image undershoots to about -851 and must give 0, not 64685.
    const struct {
        bool bright;
        unsigned short expected;
    } cases[] = {{true, 65535}, {false, 0}};
    for (const auto& c : cases) {
        auto src = makePlane(10, 10, [&](int, int col) { return ((col <= 5) == c.bright) ? 65535 : 0; });
        auto dst = makePlane(2, 2, 0x1234);
        GenericResampler<unsigned short> r(9);
        r.scaleX = r.scaleY = 1.0 / 4.5;
        ASSERT_FALSE(r.resample(dst, src).isError());
        EXPECT_EQ(dst(1, 1), c.expected) << c.bright;
    }
}

TEST(GenericResampler, PositionsBeyondTheSourceAreClamped) {
    // A destination as large as the source at scale 0.5 asks for positions up to twice the source.
    auto src = makePlane(6, 6, [](int r, int c) { return static_cast<unsigned short>(100 * r + c); });
    auto dst = makePlane(6, 6, 0);
    GenericResampler<unsigned short> r(4);
    r.scaleX = r.scaleY = 0.5;
    ASSERT_FALSE(r.resample(dst, src).isError());
    EXPECT_EQ(dst(5, 5), src(5, 5));
    EXPECT_EQ(dst(0, 5), src(0, 5));
}
