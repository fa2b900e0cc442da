#pragma once

#include "imagelib/Img.h"

namespace colour {

struct MonochromeWeights {
    double red;
    double green;
    double blue;
};

// The weights the nodes apply: as given, or divided by s = (green + red) + blue when normalising.
// Throws an ErrorValue when normalising weights whose sum is zero (every result would be NaN).
MonochromeWeights effectiveMonochromeWeights(double red, double green, double blue, bool normalize);

// Planes 0, 1, 2 of out all receive v = (G * green + R * red) + B * blue of planes 0, 1, 2 of in,
// stored as 0 below 0, 65535 above 65535, else v + 0.5 truncated; plane 0's size. out may share in's
// memory: each pixel is read before it is written.
void applyMonochrome(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                     const MonochromeWeights& weights);

} // namespace colour
