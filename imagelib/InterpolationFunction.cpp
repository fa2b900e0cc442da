/*
 * Each filter computes a weight from the distance alone, the same for x and -x, and gives 0 beyond
 * its radius of 1, 1.5 or 2.
 */
#include "imagelib/InterpolationFunction.h"

#include <cmath>

namespace Orvik {

InterpolationFunction::~InterpolationFunction() {}

double HermiteFilter::value(double x) const {
    const double a = std::fabs(x);
    if (a < 1.0) return (2.0 * a - 3.0) * a * a + 1.0;
    return 0.0;
}

double TriangleFilter::value(double x) const {
    const double a = std::fabs(x);
    if (a < 1.0) return 1.0 - a;
    return 0.0;
}

double BellFilter::value(double x) const {
    const double a = std::fabs(x);
    if (a < 0.5) return 0.75 - a * a;
    if (a < 1.5) {
        const double t = a - 1.5;
        return 0.5 * (t * t);
    }
    return 0.0;
}

double CosineFilter::value(double x) const {
    if (x >= -1.0 && x <= 1.0) return (std::cos(M_PI * x) + 1.0) * 0.5;
    return 0.0;
}

double QuadraticFilter::value(double x) const {
    const double a = std::fabs(x);
    if (a <= 0.5) return 1.0 - 2.0 * a * a;
    // Crosses zero at 1 and stays negative up to 1.5: a distance of 1.25 gives 1.5625 - 3.125 +
    // 1.5 = -0.0625.
    if (a <= 1.5) return a * a - 2.5 * a + 1.5;
    return 0.0;
}

double QuadraticBSplineFilter::value(double x) const {
    const double a = std::fabs(x);
    if (a <= 0.5) return 0.75 - a * a;
    // This is 0.5 * (a - 1.5)^2 multiplied out, so apart from rounding the weights equal those of
    // BellFilter.
    if (a <= 1.5) return 0.5 * a * a - 1.5 * a + 1.125;
    return 0.0;
}

double BCSpline::value(double x) const {
    const double a = std::fabs(x);
    const double a2 = a * a;
    const double a3 = a2 * a;
    if (a < 1.0) {
        // With B 0 and C 0.5 the weight is 1 at distance 0 and falls to 0 at 1, where the next
        // piece also starts from 0.
        return ((12.0 - 9.0 * B - 6.0 * C) * a3 + (-18.0 + 12.0 * B + 6.0 * C) * a2 + (6.0 - 2.0 * B)) / 6.0;
    }
    if (a < 2.0) {
        return ((-B - 6.0 * C) * a3 + (6.0 * B + 30.0 * C) * a2 + (-12.0 * B - 48.0 * C) * a + (8.0 * B + 24.0 * C)) /
               6.0;
    }
    return 0.0;
}

} // namespace Orvik
