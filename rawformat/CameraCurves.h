#pragma once
// Transfer curves of the camera: the logarithmic encoding curve Cevra, whose parameters follow the
// exposure index, and a tone-map curve of cubic Hermite segments raised to a power. Pure functions
// in doubles on linear scene values, 1.0 being the sensor's full scale.

namespace Korvane {

// Base parameters of the Cevra curve. extra1 and extra2 are 1.0 and not read by the functions here.
struct CevraBaseParameters {
    double baseExposureIndex;
    double cut;
    double a;
    double b;
    double c;
    double d;
    double extra1;
    double extra2;
};

// The two base sets (every fraction rounded to single precision).
extern const CevraBaseParameters kCevraBaseSet1;  // base EI 400
extern const CevraBaseParameters kCevraBaseSet2;  // base EI 200

// out: relative exposure r, cut, a, a + b, scale s, offset d, value y0 at the cut, value y1 one
// 12-bit step above the cut.
void calcCevraCurveParameters(double out[8], const CevraBaseParameters& base, double exposureIndex);
// A NaN input is taken as 0.
double evalCevraCurve(const double params[8], double x);

// out: knots x0..x4, values y0..y4, slopes m0..m4, exponent (a negative or NaN exponent is
// clamped to 0).
void calcToneMapCurveParameters(double out[16], double exponent, double p, double q);
// y0 below the first knot and for a NaN input, y4 at or above the last knot, else the Hermite
// segment raised to the exponent.
double evalToneMapCurve(const double params[16], double x);

}  // namespace Korvane
