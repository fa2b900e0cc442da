#pragma once
// Reduction of a Bayer mosaic by an integer factor with its colour-filter phase kept: output quads at
// even (row, column) (y, x) come from the input block at (factor * y, factor * x).

#include "imagelib/Matrix.h"

namespace BayerProxy {

// Copies the input quad at (factor * y, factor * x) into each output quad. Output rows and columns
// that no whole quad reaches (the last one of an odd size) are left as they are.
void subsample(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, int factor);

// Each output photosite is the truncated mean of the factor x factor input photosites of its phase in
// the 2 factor x 2 factor block at (factor * y, factor * x); a shift when factor squared is a power of
// two, an integer division otherwise.
void reduce(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, int factor);

} // namespace BayerProxy
