/*
 * Compares the Cevra curve and the tone map curve with values worked out independently. For each
 * curve a calc function fills a parameter array, of 8 or 16 doubles, and an eval function reads
 * it, so a test always calculates before it evaluates. Parameters taken straight from constants
 * are compared exactly, results of arithmetic within a tight tolerance. The remaining tests look
 * at the seams between curve pieces and at negative, too large and NaN input.
 */
#include "rawformat/CameraCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korvane;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The curves are built from single-precision constants and evaluated in doubles; values worked
// out independently agree to a few units in the last place.
constexpr double kTol = 1e-14;
}  // namespace

// The constants are floats widened to double, hence the odd digits: 0.01f becomes
// 0.009999999776482582. Exact comparison would expose a constant retyped as a double literal,
// which would shift every curve value.
TEST(CevraCurve, BaseSetsHoldTheSinglePrecisionFractions) {
    EXPECT_EQ(kCevraBaseSet1.baseExposureIndex, 400.0);
    EXPECT_EQ(kCevraBaseSet1.cut, 0.0039072041399776936);
    EXPECT_EQ(kCevraBaseSet1.a, 0.0009768010349944234);
    EXPECT_EQ(kCevraBaseSet1.b, 0.009999999776482582);
    EXPECT_EQ(kCevraBaseSet1.c, 0.25659823417663574);
    EXPECT_EQ(kCevraBaseSet1.d, 0.39100685715675354);
    EXPECT_EQ(kCevraBaseSet2.baseExposureIndex, 200.0);
    EXPECT_EQ(kCevraBaseSet2.cut, 0.0039072041399776936);
    EXPECT_EQ(kCevraBaseSet2.a, 0.0024420025292783976);
    EXPECT_EQ(kCevraBaseSet2.b, 0.03589743748307228);
    EXPECT_EQ(kCevraBaseSet2.c, 0.29325512051582336);
    EXPECT_EQ(kCevraBaseSet2.d, 0.45943304896354675);
    EXPECT_EQ(kCevraBaseSet1.extra1, 1.0);
    EXPECT_EQ(kCevraBaseSet2.extra2, 1.0);
}

TEST(CevraCurve, ParametersAndValuesAt0And018And1) {
    struct Case {
        const CevraBaseParameters* base;
        double ei;
        double r, s, y0, y1;
        double at0, at018, at1;
    };
    // The ratio r is the exposure index divided by the base index, for example 1600 / 400 = 4. An
    // index of 0 stands for the base index itself, so the second row repeats the first.
    const Case cases[] = {
        {&kCevraBaseSet1, 400, 1.0, 0.25659823417663574, 0.1214068745347126, 0.1462738127466147, 0.0,
         0.7008923886408505, 0.8934902697694784},
        {&kCevraBaseSet1, 0, 1.0, 0.25659823417663574, 0.1214068745347126, 0.1462738127466147, 0.0,
         0.7008923886408505, 0.8934902697694784},
        {&kCevraBaseSet1, 800, 2.0, 0.24718963105912334, 0.13129220848924372, 0.1748201418479541, 0.0,
         0.7636448965162993, 0.949424770908388},
        {&kCevraBaseSet1, 1600, 4.0, 0.23778102794161093, 0.14117754244377484, 0.21275676425401496, 0.0,
         0.8208977513277883, 0.9997240213963062},
        {&kCevraBaseSet2, 200, 1.0, 0.29325512051582336, 0.10872935126597905, 0.12086796841650388, 0.0,
         0.6553500830130147, 0.8745994371924694},
        {&kCevraBaseSet2, 400, 2.0, 0.28250243139477377, 0.12158848848517395, 0.14395738350190002, 0.0,
         0.732366207868203, 0.9442682580447943},
        {&kCevraBaseSet2, 800, 4.0, 0.2717497422737241, 0.13444762570436886, 0.17415788254264275, 0.0,
         0.8033755227681019, 1.0075468769382951},
    };
    for (const Case& c : cases) {
        double p[8];
        calcCevraCurveParameters(p, *c.base, c.ei);
        EXPECT_EQ(p[0], c.r) << c.ei;
        EXPECT_EQ(p[1], c.base->cut);
        EXPECT_EQ(p[2], c.base->a);
        // Slot 3 holds the sum a + b, not b alone, so code that reads the array must not add a
        // again.
        EXPECT_EQ(p[3], c.base->a + c.base->b);
        EXPECT_NEAR(p[4], c.s, kTol) << c.ei;
        EXPECT_EQ(p[5], c.base->d);
        EXPECT_NEAR(p[6], c.y0, kTol) << c.ei;
        EXPECT_NEAR(p[7], c.y1, kTol) << c.ei;
        EXPECT_NEAR(evalCevraCurve(p, 0.0), c.at0, kTol) << c.ei;
        EXPECT_NEAR(evalCevraCurve(p, 0.18), c.at018, kTol) << c.ei;
        EXPECT_NEAR(evalCevraCurve(p, 1.0), c.at1, kTol) << c.ei;
        // The toe and the logarithm meet at the cut.
        EXPECT_NEAR(evalCevraCurve(p, c.base->cut), p[6], kTol);
        // One representable step above the cut lies on the logarithm's side. A jump between the
        // two pieces would show here.
        EXPECT_NEAR(evalCevraCurve(p, std::nextafter(c.base->cut, 1.0)), p[6], 1e-12);
    }
    // Doubling the exposure index lowers the scale by 0.11000001430511475 / 3 of c, up to the
    // single-precision ln 2 in the divisor (a relative 3e-9).
    double p[8];
    // An index of 400 is one doubling above this set's base of 200: 0.293255 * (1 - 0.036667)
    // gives 0.282502, as in the table above.
    calcCevraCurveParameters(p, kCevraBaseSet2, 400);
    EXPECT_NEAR(p[4], kCevraBaseSet2.c * (1.0 - 0.11000001430511475 / 3.0), 1e-10);
}

TEST(CevraCurve, ToeAndNaN) {
    double p[8];
    calcCevraCurveParameters(p, kCevraBaseSet1, 400);
    // In the toe the larger of the extended line and x * 4095 / 1023 wins.
    const double x = 0.002;
    // p[6] is the line's value at the cut and p[7] its value 1/4095 further on, so their
    // difference is the slope per 1/4095. At x = 0.002 the line gives about -0.073 and the
    // proportional term about 0.0080, so the latter wins. At 0 it wins with exactly 0.
    const double line = p[6] + (p[7] - p[6]) * (4095.0 * x - 4095.0 * p[1]);
    EXPECT_EQ(evalCevraCurve(p, x), std::max(line, x * 4095.0 / 1023.0));
    EXPECT_EQ(evalCevraCurve(p, -0.5), std::max(p[6] + (p[7] - p[6]) * (4095.0 * -0.5 - 4095.0 * p[1]), -0.5 * 4095.0 / 1023.0));
    // NaN is evaluated like 0 and does not spread into the result.
    EXPECT_EQ(evalCevraCurve(p, kNaN), evalCevraCurve(p, 0.0));
}

TEST(ToneMapCurve, ParametersAreSinglePrecisionCoefficients) {
    double p[16];
    // With e = 1 and both other arguments 0 the array shows its layout: five knot positions, the
    // five curve values there, the five slopes of the Hermite form, and the exponent last.
    calcToneMapCurveParameters(p, 1.0, 0.0, 0.0);
    const double expected[16] = {0.0, 0.25600001215934753, 0.39100000262260437, 0.6060000061988831, 1.0,
                                 0.0, double(0.14f), 0.4000000059604645, double(0.86f), 1.0,
                                 double(0.266f), double(1.208f), double(2.3986f), double(1.2591f), double(0.055f),
                                 1.0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(ToneMapCurve, ValuesAtTheChosenPoints) {
    struct Case {
        double e, p, q;
        double at018, at05;
    };
    // The exponent applies to the finished curve value. In the third row the curve gives about
    // 0.08273 at 0.18, halfway between the first two rows because p is 0.5, and 0.08273 to the
    // power 2.2 is about 0.00416.
    const Case cases[] = {
        {1.0, 0.0, 0.0, 0.069141011578747, 0.6640603749528701},
        {1.0, 1.0, 1.0, 0.09631901632489542, 0.6340630771379588},
        {2.2, 0.5, -0.5, 0.004157754235552456, 0.4210332760613393},
        {0.45, 2.0, 1.0, 0.390162402511655, 0.8122153996847898},
    };
    for (const Case& c : cases) {
        double prm[16];
        calcToneMapCurveParameters(prm, c.e, c.p, c.q);
        EXPECT_EQ(evalToneMapCurve(prm, 0.0), 0.0) << c.e;
        EXPECT_NEAR(evalToneMapCurve(prm, 0.18), c.at018, kTol) << c.e;
        EXPECT_NEAR(evalToneMapCurve(prm, 0.5), c.at05, kTol) << c.e;
        EXPECT_EQ(evalToneMapCurve(prm, 1.0), 1.0) << c.e;
        // Input above 1 is held at the end value 1, and negative input at 0, so the curve is not
        // extrapolated.
        EXPECT_EQ(evalToneMapCurve(prm, 7.0), 1.0) << c.e;
        EXPECT_EQ(evalToneMapCurve(prm, -0.1), 0.0) << c.e;
        // Continuity of the Hermite form at each inner knot.
        for (int k = 1; k <= 3; ++k) {
            const double knot = prm[k];
            EXPECT_NEAR(evalToneMapCurve(prm, std::nextafter(knot, 0.0)), evalToneMapCurve(prm, knot), 1e-12) << k;
        }
    }
    double prm[16];
    calcToneMapCurveParameters(prm, 1.0, 0.0, 0.0);
    // The knot is 0.391f, about 2.6e-9 above 0.391, and its value is 0.4f; this is why 1e-8 is
    // allowed here while the next line, at the knot itself, is exact.
    EXPECT_NEAR(evalToneMapCurve(prm, 0.391), 0.4, 1e-8);
    EXPECT_EQ(evalToneMapCurve(prm, prm[2]), prm[7]);
}

TEST(ToneMapCurve, NaNInputAndNegativeExponent) {
    double prm[16];
    calcToneMapCurveParameters(prm, 1.0, 0.0, 0.0);
    EXPECT_EQ(evalToneMapCurve(prm, kNaN), 0.0);
    // A negative or NaN exponent is clamped to 0: no infinity at black.
    for (double e : {-1.0, -1e300, kNaN}) {
        calcToneMapCurveParameters(prm, e, 0.0, 0.0);
        EXPECT_EQ(prm[15], 0.0) << e;
        EXPECT_TRUE(std::isfinite(evalToneMapCurve(prm, 0.0)));
        EXPECT_TRUE(std::isfinite(evalToneMapCurve(prm, 0.1)));
    }
    // Parameters written by hand with a negative exponent are clamped at evaluation as well.
    calcToneMapCurveParameters(prm, 1.0, 0.0, 0.0);
    // Writes past the clamp in calcToneMapCurveParameters, so only the one in evalToneMapCurve can
    // keep the result finite.
    prm[15] = -2.0;
    EXPECT_TRUE(std::isfinite(evalToneMapCurve(prm, 0.0)));
}
