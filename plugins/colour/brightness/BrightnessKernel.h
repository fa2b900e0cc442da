#pragma once

#include "imagelib/Img.h"

namespace colour {

// Scales every sample of planes [0, planes) about the black level: out = (s - offset) * brightness
// + offset, rounded half up (+ 0.5, truncated) and limited to 0 ... 65535. Each plane is walked over
// the height and width of plane 0 through its own stride; out may share in's memory.
void applyBrightness(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes,
                     double brightness, int offset);

} // namespace colour
