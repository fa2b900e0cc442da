#pragma once
// Resampling of one 16-bit plane by one of the image library's methods (numbering of
// Orvik::ResampleMethod): 0 bilinear, 1 nearest neighbour, 2 bicubic (the halving resampler when both
// scales are 0.5), 3..10 the interpolation-filter resamplers, 11..14 the GSL resamplers.

#include "foundation/ErrorValue.h"
#include "imagelib/Matrix.h"

namespace ResizeKernel {

// Fills out (its size is the target size) from in. scaleX and scaleY are output over input columns
// and rows. Both scales exactly 1.0 copy the plane whatever the method. Never throws: every error is
// returned, with the method's text in front.
ErrorValue resizePlane(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, double scaleX,
                       double scaleY, int method);

}  // namespace ResizeKernel
