#pragma once
// Numbering of the resampling methods that the resizing node chooses from.

#include <string>

namespace Orvik {

enum ResampleMethod {
    ResampleBilinear = 0,          // Resample (fixed point)
    ResampleNearestNeighbour = 1,  // downsampleRGB_NN
    ResampleBicubic = 2,           // BicubicReduceBy2 at scale 0.5, else GenericResampler with BSpline
    ResampleHermite = 3,
    ResampleTriangle = 4,
    ResampleBell = 5,
    ResampleCosine = 6,
    ResampleQuadratic = 7,
    ResampleQuadraticBSpline = 8,
    ResampleBCSplineGR = 9,
    ResampleBSplineGR = 10,
    ResampleGslBilinear = 11,
    ResampleGslPolynomial = 12,
    ResampleGslCSpline = 13,
    ResampleGslAkima = 14
};

// Name of a method number; "unknown" for any number outside 0..14.
std::string resampleMethodName(int method);

} // namespace Orvik
