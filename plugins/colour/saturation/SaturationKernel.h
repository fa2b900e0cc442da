#pragma once

#include "imagelib/Img.h"

namespace colour {

// HLS value function of the saturation kernel: p, q the two lightness bounds, x the hue angle in
// radians (taken modulo 2 pi first when outside [0, 2 pi)).
double hlsValue(double p, double q, double x);

// Scales the HLS saturation of every pixel of planes 0, 1, 2 (red, green, blue) by factor, with
// lightness and saturation on the 0 ... 65535 scale; a scaled saturation above 1 is taken as 1.
// Results are truncated toward zero and limited to 0 ... 65535. in needs at least 3 planes; out may
// share in's memory. Planes from 3 on are not touched.
void applySaturation(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, double factor);

} // namespace colour
