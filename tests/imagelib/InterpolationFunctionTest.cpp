/*
 * Compares resampling filters with values worked out by hand, then checks that the cubic ones keep
 * a constant signal constant. All filters in the first test are called through their common base,
 * with negative arguments mixed in because the kernels are symmetric about zero.
 */
#include "imagelib/InterpolationFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Orvik;

namespace {

struct FilterCase {
    const char* name;
    // Shared, so that one filter object can serve several rows of the table.
    std::shared_ptr<InterpolationFunction> filter;
    double x;
    double expected;
};

} // namespace

TEST(InterpolationFunction, ValuesAtSamplePoints) {
    auto hermite = std::make_shared<HermiteFilter>();
    auto triangle = std::make_shared<TriangleFilter>();
    auto bell = std::make_shared<BellFilter>();
    auto cosine = std::make_shared<CosineFilter>();
    auto quadratic = std::make_shared<QuadraticFilter>();
    auto qbspline = std::make_shared<QuadraticBSplineFilter>();
    // The arguments are B and C. At zero the cubic is (6 - 2B) / 6, which gives 1 here and 5.5 / 6
    // for the next filter with B = 0.25.
    auto catmullRom = std::make_shared<BCSpline>(0.0, 0.5);
    auto bcGR = std::make_shared<BCSpline>(0.25, 0.25);
    // The expected values are those of a cubic with B = 0.5 and C = 0: 5/6 at zero and 0.0625 / 6
    // at 1.5.
    auto bspline = std::make_shared<BSpline>(0.5);
    const FilterCase cases[] = {
        {"hermite 0", hermite, 0.0, 1.0},
        {"hermite 0.5", hermite, 0.5, 0.5},
        {"hermite -0.25", hermite, -0.25, (2 * 0.25 - 3) * 0.0625 + 1},
        {"hermite 1", hermite, 1.0, 0.0},
        {"triangle 0.25", triangle, -0.25, 0.75},
        {"triangle 1", triangle, 1.0, 0.0},
        {"bell 0.25", bell, 0.25, 0.6875},
        {"bell 1", bell, -1.0, 0.125},
        {"bell 1.5", bell, 1.5, 0.0},
        {"cosine 0", cosine, 0.0, 1.0},
        {"cosine 0.5", cosine, -0.5, 0.5},
        {"cosine 1", cosine, 1.0, 0.0},
        {"cosine 1.1", cosine, 1.1, 0.0},
        {"quadratic 0.5", quadratic, 0.5, 0.5},
        {"quadratic 1", quadratic, -1.0, 0.0},
        {"quadratic 1.5", quadratic, 1.5, 0.0},
        {"quadratic 1.25", quadratic, 1.25, 1.5625 - 3.125 + 1.5},
        {"qbspline 0.5", qbspline, 0.5, 0.5},
        {"qbspline 1", qbspline, 1.0, 0.125},
        {"qbspline 2", qbspline, 2.0, 0.0},
        {"catmull-rom 0", catmullRom, 0.0, 1.0},
        {"catmull-rom 0.5", catmullRom, 0.5, 0.5625},
        {"catmull-rom -0.5", catmullRom, -0.5, 0.5625},
        {"catmull-rom 1.5", catmullRom, 1.5, -0.0625},
        {"catmull-rom -1.5", catmullRom, -1.5, -0.0625},
        {"catmull-rom 1", catmullRom, 1.0, 0.0},
        {"catmull-rom 2", catmullRom, 2.0, 0.0},
        {"bcGR 0", bcGR, 0.0, (6 - 0.5) / 6},
        {"bspline 0", bspline, 0.0, 5.0 / 6},
        {"bspline 0.5", bspline, 0.5, 2.9375 / 6},
        {"bspline 1.5", bspline, 1.5, 0.0625 / 6},
    };
    for (const FilterCase& c : cases) {
        // The tolerance leaves room for rounding in the last digits only, so expected values are
        // written as exact fractions or as the expression itself.
        EXPECT_NEAR(c.filter->value(c.x), c.expected, 1e-15) << c.name;
    }
}

TEST(InterpolationFunction, FourTapWeightsSumToOne) {
    // The generic resampler uses four taps at d - k; every cubic of the family is a partition of unity.
    const BCSpline splines[] = {BCSpline(0.0, 0.5), BCSpline(0.25, 0.25), BSpline(0.5), BCSpline(1.0, 0.0)};
    // The array holds BCSpline objects, so the BSpline entry is reduced to one and evaluated by
    // BCSpline's own value().
    for (const BCSpline& f : splines) {
        for (double d : {0.0, 0.1, 0.25, 0.5, 0.75, 0.99}) {
            double sum = 0;
            // The taps lie at d + 1, d, d - 1 and d - 2. For B = 0, C = 0.5 and d = 0.5 the
            // weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1. Any other sum
            // would brighten or darken flat areas.
            for (int k = -1; k <= 2; ++k) sum += f.value(d - k);
            EXPECT_NEAR(sum, 1.0, 1e-12) << "B=" << f.B << " C=" << f.C << " d=" << d;
        }
    }
}
