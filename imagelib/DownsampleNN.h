#pragma once
// Nearest-neighbour reduction of the first three planes of an image.

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"

namespace Orvik {

// One plane: dst[r][c] = src[trunc(r * fy)][trunc(c * fx)] with fx = (source columns - 1) /
// (destination columns - 1) in single precision (fy likewise); a destination of one column (row)
// takes source column (row) 0. Code 2 when the destination is larger than the source.
ErrorValue downsamplePlaneNN(matrix<unsigned short>& dst, const matrix<unsigned short>& src);

// Planes 0..2; both images need at least 3 planes.
ErrorValue downsampleRGB_NN(img<unsigned short>& dst, const img<unsigned short>& src);

} // namespace Orvik
