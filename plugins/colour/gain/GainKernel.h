#pragma once

#include "imagelib/Img.h"

namespace colour {

// Multiplies every sample of planes [0, planes) by factor about the black level:
// v = (s - offset) * factor + offset, stored as 0 below 0, 65535 above 65535, else v + 0.5 truncated.
// Each plane is walked over the height and width of plane 0; out may share in's memory.
void applyGain(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes, double factor,
               int offset);

} // namespace colour
