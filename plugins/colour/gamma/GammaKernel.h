#pragma once

#include "imagelib/Img.h"

namespace colour {

// Every sample of planes [0, planes): pow(v / 65535, gamma) * 65535 truncated (no rounding term),
// limited to 0 ... 65535 (a NaN gives 0). Rows and columns of plane 0; out may be in.
void applyGamma(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes, double gamma);

} // namespace colour
