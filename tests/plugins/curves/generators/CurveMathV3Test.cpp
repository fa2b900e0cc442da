/*
 * Tests the curve formulas on their own, without a generator or a table. Preset constants and
 * Hermite weights come first, then the camera log curve, the tone map curve and the gamma curve.
 * Each curve object is built from its parameters, after which the tests read its derived fields
 * and evaluate it. Exact comparison marks values whose bits matter, and small tolerances cover
 * results of longer calculations. The degenerate inputs matter because table entries are made from
 * whatever these curves return.
 */
#include "plugins/curves/generators/CurveMathV3.h"

#include <gtest/gtest.h>

#include <cmath>

// Expected values come from tests/plugins/curves/generators/curve_reference.py.

TEST(CurveMathV3, PresetValuesAreTheSinglePrecisionFractions) {
    EXPECT_EQ(cevraV3Preset.nominalSpeed, 400.0);
    // The division is done in float and only the result is widened. 16.0 / 4095.0 in double
    // precision differs in the low bits and would fail this exact comparison.
    EXPECT_EQ(cevraV3Preset.blackSignal, double(16.0f / 4095.0f));
    EXPECT_EQ(cevraV3Preset.midGraySignal, double(0.01f));
    EXPECT_EQ(cevraV3Preset.encodingGain, double(262.5f / 1023.0f));
    EXPECT_EQ(cevraV3Preset.encodingOffset, double(400.0f / 1023.0f));
    EXPECT_EQ(cevraV3Preset.encodingBlack, double(95.0f / 1023.0f));
    EXPECT_EQ(cevraV3Preset.cutPoint, double(1.0f / 9.0f));
    EXPECT_EQ(toneMapV3PresetShoulder, 2.0);
}

// The weights are for the start value, end value, start slope and end slope. Here t = (0.3 - 0.2)
// / 0.5 = 0.2, so the start value weighs 2t^3 - 3t^2 + 1 = 0.896. The slope weights also carry the
// interval width: 0.5 * (t^3 - 2t^2 + t) = 0.064.
TEST(CurveMathV3, HermiteBasisWeights) {
    const std::array<double, 4> w = hermiteBasis(0.3, 0.2, 0.7);
    EXPECT_NEAR(w[0], 0.896, 1e-15);
    EXPECT_NEAR(w[1], 0.104, 1e-15);
    EXPECT_NEAR(w[2], 0.064, 1e-15);
    EXPECT_NEAR(w[3], -0.016, 1e-15);
    // Ends: value weights 1/0 and 0/1, slope weights 0.
    const std::array<double, 4> a = hermiteBasis(0.2, 0.2, 0.7);
    const std::array<double, 4> b = hermiteBasis(0.7, 0.2, 0.7);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], 0.0);
    EXPECT_EQ(a[2], 0.0);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 1.0);
    EXPECT_EQ(b[3], 0.0);
}

TEST(CurveMathV3, CevraCurveAtSeveralExposureIndices) {
    struct Case {
        double E;
        double whiteCode;
        double ratio;
    } cases[] = {
        {400.0, 0.8968321863260537, 1.0},
        {1600.0, 1.0054194818983366, 4.0},
        {3200.0, 1.051271414965351, 8.0},
        {100.0, 0.7659363475752256, 0.25},
        {0.0, 0.8968321863260537, 1.0},  // 0 stands for the nominal speed
    };
    for (const Case& c : cases) {
        CevraV3Curve curve(cevraV3Preset, c.E);
        ASSERT_TRUE(curve.isValid()) << c.E;
        // The ratio is the index divided by the nominal speed, so 1600 / 400 gives 4. It is
        // compared exactly, as is the mid gray divided by it.
        EXPECT_EQ(curve.ratio, c.ratio);
        EXPECT_NEAR(curve.whiteCode, c.whiteCode, 1e-13) << c.E;
        EXPECT_EQ(curve.scaledMidGray, cevraV3Preset.midGraySignal / c.ratio);
        // This is the derivative of log10 at cutPoint, so the linear part continues the logarithm
        // without a kink.
        EXPECT_EQ(curve.linSlope, 1.0 / (cevraV3Preset.cutPoint * std::log(10.0)));
        // Black encodes close to encodingBlack: the fixed three-step iteration leaves about 1e-4.
        EXPECT_NEAR(curve.encode(cevraV3Preset.blackSignal), cevraV3Preset.encodingBlack, 1e-4) << c.E;
        // An exact hit on encodingBlack must fail: the tables depend on the small remainder that
        // the fixed number of steps leaves.
        EXPECT_NE(curve.encode(cevraV3Preset.blackSignal), cevraV3Preset.encodingBlack) << c.E;
    }
}

TEST(CurveMathV3, CevraGainFallsByAnEleventhOfAThirdPerDoubling) {
    // Pins the double that the subtraction yields. It isn't the double nearest to -0.11, so
    // writing the constant as -0.11 would change low bits.
    EXPECT_EQ(-0.10999999999999999, 0.89 - 1.0);
    CevraV3Curve nominal(cevraV3Preset, 400.0);
    CevraV3Curve doubled(cevraV3Preset, 800.0);
    EXPECT_EQ(nominal.gain, cevraV3Preset.encodingGain);
    // One doubling takes off 0.11 / 3, about 3.67 percent: the gain drops from about 0.2566 to
    // 0.2472.
    EXPECT_NEAR(doubled.gain, cevraV3Preset.encodingGain * (1.0 - 0.11 / 3.0), 1e-15);
}

TEST(CurveMathV3, CevraSoftClipBendsOntoOne) {
    for (double E : {1600.0, 3200.0}) {
        CevraV3Curve curve(cevraV3Preset, E);
        // The soft clip matters only when white would encode above 1, as with 1.0054 at index
        // 1600. This check makes sure that the case applies.
        ASSERT_GT(curve.whiteCode, 1.0);
        EXPECT_NEAR(curve.encode(1.0), 1.0, 1e-12) << E;
        // Below 0.8 nothing is bent; above, the bent value stays below the unbent one and rises.
        double prev = 0.0;
        for (int i = 0; i <= 1000; ++i) {
            const double v = i / 1000.0;
            const double y = curve.encode(v);
            ASSERT_GE(y, prev) << E << " " << v;
            ASSERT_LE(y, 1.0 + 1e-12);
            prev = y;
        }
    }
    // Without the soft clip the code of white is the unbent log value.
    CevraV3Curve nominal(cevraV3Preset, 400.0);
    EXPECT_NEAR(nominal.encode(1.0), nominal.whiteCode, 1e-15);
}

// Exact zeros are expected, so negative input is cut off at 0 and doesn't produce a negative code.
TEST(CurveMathV3, CevraNeverNegative) {
    CevraV3Curve curve(cevraV3Preset, 400.0);
    EXPECT_EQ(curve.encode(0.0), 0.0);
    EXPECT_EQ(curve.encode(-1.0), 0.0);
    EXPECT_EQ(curve.lutEntry(0, 65535), 0);
}

// An index of 0 is replaced by the nominal speed before the check. With a nominal speed of 0.5 it
// therefore becomes 0.5 and is refused, while 400 with the same parameters is fine. The limit of 1
// itself is allowed.
TEST(CurveMathV3, CevraIndicesThatDefineNoCurve) {
    CevraV3Parameters slow = cevraV3Preset;
    slow.nominalSpeed = 0.5;
    struct Case {
        CevraV3Parameters p;
        double E;
        bool valid;
    } cases[] = {
        {cevraV3Preset, 0.5, false}, {cevraV3Preset, -10.0, false}, {cevraV3Preset, 1.0, true},
        {slow, 0.0, false},          {slow, 400.0, true},
    };
    for (const Case& c : cases) {
        CevraV3Curve curve(c.p, c.E);
        EXPECT_EQ(curve.isValid(), c.valid) << c.E << " " << c.p.nominalSpeed;
        if (!c.valid) {
            // An invalid curve is marked by a ratio of 0 and NaN in whiteCode, so isValid has to
            // be asked before the fields are used.
            EXPECT_EQ(curve.ratio, 0.0);
            EXPECT_TRUE(std::isnan(curve.whiteCode));
        }
    }
}

TEST(CurveMathV3, ToneMapKnotsAndValues) {
    ToneMapV3Curve t(1.0, 2.0);
    const double Y[5] = {0.0, 0.17, 0.4, 0.8, 1.0};
    const double T[5] = {0.366, 1.156, 1.92685, 1.7253, 0.155};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(t.Y[k], Y[k], 1e-15);
        EXPECT_NEAR(t.T[k], T[k], 1e-15);
        // At each knot the curve is the knot value exactly.
        EXPECT_EQ(t.evaluate(t.X[k]), t.Y[k]) << k;
    }
    // Outside the knots the curve stays at its end values, and NaN counts as 0 so that it can't
    // spread into a table.
    EXPECT_EQ(t.evaluate(-0.1), 0.0);
    EXPECT_EQ(t.evaluate(1.5), 1.0);
    EXPECT_EQ(t.evaluate(std::nan("")), 0.0);
    struct Case {
        double x, y;
    } cases[] = {{0.1, 0.0436281219482422}, {0.3, 0.23185588289752576}, {0.5, 0.6082320868677223},
                 {0.8, 0.9764451506813336}};
    for (const Case& c : cases) EXPECT_NEAR(t.evaluate(c.x), c.y, 1e-15) << c.x;
}

// The break is a / (g - 1): 0.097 / 1.725 = 0.05623. The slope divides that code by the linear
// value at which the power piece reaches it.
TEST(CurveMathV3, GammaCurveBreakAndSlope) {
    struct Case {
        double g, a, breakCode, linSlope;
        double lin005, lin05;
    } cases[] = {
        {2.725, 0.097, 0.05623188405797101, 12.007961436227765, 0.0041639041119128735, 0.190531590216502},
        {3.0, 0.112, 0.056, 16.23957067271353, 0.0030788991290276097, 0.1667016523937311},
        {2.4, 0.1, 0.07142857142857144, 6.1860683499834135, 0.008082678232957783, 0.23346434103969074},
    };
    for (const Case& c : cases) {
        GammaV3Curve gamma(c.g, c.a);
        EXPECT_NEAR(gamma.breakCode, c.breakCode, 1e-15);
        EXPECT_NEAR(gamma.linSlope, c.linSlope, 1e-12);
        // 0.05 lies below all three breaks and tests the line, 0.05 / 12.008 = 0.00416. 0.5 lies
        // above them and tests the power piece, ((0.5 + a) / (1 + a))^g.
        EXPECT_NEAR(gamma.linearize(0.05), c.lin005, 1e-15);
        EXPECT_NEAR(gamma.linearize(0.5), c.lin05, 1e-14);
        // The two pieces meet at the break: linearize is continuous there.
        EXPECT_NEAR(gamma.linearize(gamma.breakCode + 1e-12), gamma.linearize(gamma.breakCode), 1e-10);
    }
}

TEST(CurveMathV3, DegenerateGammaStaysDefined) {
    // Exponent 1: the break is infinite and the whole curve is the line.
    GammaV3Curve g1(1.0, 0.1);
    EXPECT_TRUE(std::isinf(g1.breakCode));
    // lutEntry returns an int and doesn't limit it to 16 bits: the result here is above 72000. The
    // clamp to 65535 is a separate step.
    EXPECT_EQ(g1.lutEntry(65535, 65535), static_cast<int>(std::floor(65535.0 * 1.1 + 0.5)));
    // Offset 0: the slope is infinite; entry 0 (0 times infinity) converts to 0, not to garbage.
    GammaV3Curve g0(2.0, 0.0);
    EXPECT_EQ(g0.lutEntry(0, 65535), 0);
    EXPECT_EQ(g0.lutEntry(65535, 65535), 65535);
}
