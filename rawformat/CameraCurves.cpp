/*
 * Computes two transfer curves, each in two stages: a parameter function fills a flat array of
 * doubles, and an evaluation function reads that array for one input value at a time. The index
 * order of the array is the contract between the two stages, so both must be changed together.
 * Nothing is kept between calls, and one array can serve any number of evaluations.
 */
#include "rawformat/CameraCurves.h"

#include <cmath>

namespace Korvane {

// Single-precision constants are written as float literals and widened, which gives exactly the
// double values the curves are defined with.
const CevraBaseParameters kCevraBaseSet1 = {400.0, double(16.0f / 4095.0f), double(4.0f / 4095.0f),
                                            double(0.01f), double(262.5f / 1023.0f), double(400.0f / 1023.0f),
                                            1.0, 1.0};
const CevraBaseParameters kCevraBaseSet2 = {200.0, double(16.0f / 4095.0f), double(10.0f / 4095.0f),
                                            double(147.0f / 4095.0f), double(300.0f / 1023.0f),
                                            double(470.0f / 1023.0f), 1.0, 1.0};

// An exposure index that is zero, negative or NaN falls back to r = 1, the base exposure.
void calcCevraCurveParameters(double out[8], const CevraBaseParameters& base, double exposureIndex) {
    const double r = exposureIndex > 0.0 ? exposureIndex / base.baseExposureIndex : 1.0;
    const double cut = base.cut;
    const double a = base.a;
    const double ab = base.a + base.b;
    const double d = base.d;
    const double ln2 = double(0.6931471805599453f);  // ln 2 in single precision
    const double k = -0.11000001430511475;            // 0.89f - 1, in double
    // log(r) / ln2 counts the doublings above the base exposure index, and each doubling lowers
    // the scale by about 3.67 % of c. For base set 1 at index 800, r is 2 and s is about 0.9633 *
    // 0.2566 = 0.2472.
    const double s = (std::log(r) / ln2 * k / 3.0 + 1.0) * base.c;
    const double step = double(1.0f / 4095.0f);  // one 12-bit step, single precision
    const double y0 = std::log10(a / ab) * s + d;
    const double y1 = std::log10((((cut + step) - cut) * r + a) / ab) * s + d;
    out[0] = r;
    out[1] = cut;
    out[2] = a;
    out[3] = ab;
    out[4] = s;
    out[5] = d;
    out[6] = y0;
    out[7] = y1;
}

double evalCevraCurve(const double p[8], double x) {
    if (std::isnan(x)) x = 0.0;
    const double r = p[0], cut = p[1], a = p[2], ab = p[3], s = p[4], d = p[5], y0 = p[6], y1 = p[7];
    if (x > cut) return std::log10(((x - cut) * r + a) / ab) * s + d;
    // At and below the cut the curve is the straight line through y0 and y1, with 4095 * (x - cut)
    // counting 12-bit steps. At x = cut it gives y0, the value the logarithm also tends to, so the
    // two parts join without a jump.
    const double v = y0 + (y1 - y0) * (4095.0 * x - 4095.0 * cut);
    const double linear = x * 4095.0 / 1023.0;
    return v > linear ? v : linear;
}

// Only p, q and the exponent shape the curve; the knots are fixed. With p = q = 0 the inner values
// are 0.14, 0.4 and 0.86, with p = q = 1 they are 0.17, 0.4 and 0.83.
void calcToneMapCurveParameters(double out[16], double exponent, double p, double q) {
    out[0] = 0.0;
    out[1] = double(0.256f);
    out[2] = double(0.391f);
    out[3] = double(0.606f);
    out[4] = 1.0;
    out[5] = 0.0;
    out[6] = double(0.03f) * p + double(0.14f);
    out[7] = double(0.4f);
    out[8] = double(0.86f) - double(0.03f) * q;
    out[9] = 1.0;
    out[10] = double(0.1f) * p + double(0.266f);
    out[11] = double(1.208f) - double(0.052f) * p;
    out[12] = double(2.3986f) - (p + q) * double(0.15725f);
    out[13] = double(0.2331f) * q + double(1.2591f);
    out[14] = double(0.05f) * q + double(0.055f);
    // A negative exponent would send the black of the curve to infinity.
    out[15] = exponent >= 0.0 ? exponent : 0.0;
}

double evalToneMapCurve(const double p[16], double x) {
    const double* xs = p;
    const double* ys = p + 5;
    const double* ms = p + 10;
    const double e = p[15] >= 0.0 ? p[15] : 0.0;
    if (std::isnan(x) || x < xs[0]) return ys[0];
    if (x >= xs[4]) return ys[4];
    // An x equal to a knot belongs to the segment on its right: x = 0.3 gives i = 1, between 0.256
    // and 0.391, and t of about 0.326.
    int i = 0;
    while (i < 3 && !(x < xs[i + 1])) ++i;
    const double h = xs[i + 1] - xs[i];
    const double t = (x - xs[i]) / h;
    const double u = 1.0 - t;
    // The slopes are per unit of x while t runs from 0 to 1 within the segment, hence the factor h
    // on both slope terms.
    const double H = (1.0 + 2.0 * t) * u * u * ys[i] + (3.0 - 2.0 * t) * t * t * ys[i + 1] + t * u * u * h * ms[i] -
                     t * t * u * h * ms[i + 1];
    return std::pow(H, e);
}

}  // namespace Korvane
