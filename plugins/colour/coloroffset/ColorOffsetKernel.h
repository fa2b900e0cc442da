#pragma once

#include "imagelib/Img.h"

namespace colour {

// Planes 0 .. min(planes of in, 3) - 1 over plane 0's size: every sample of plane c becomes
// s + offsets[c] (red, green, blue), limited to 0 ... 65535. out may share in's memory.
void applyColourOffsets(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const int offsets[3]);

} // namespace colour
