#pragma once

#include "imagelib/Img.h"

namespace colour {

struct DesaturationSettings {
    double dark, low, mid, high;  // luma thresholds, dark <= low <= mid <= high
    double red, green, blue;      // luma weights
};

// The share of grey for luma Y: 1 below dark, a ramp down to 0 at low, 0 up to mid, a ramp up to 1
// at high, 1 from high on. No division by zero: an empty ramp is never entered.
double desaturationFactor(double luma, const DesaturationSettings& s);

// Planes 0, 1, 2 over plane 0's size: Y = R * (wr / 65536) + G * (wg / 65536) + B * (wb / 65536),
// f from Y, every sample v becomes (1 - f) * v + f * Y * 65536, stored as 0 below 0, 65535 above
// 65535, else + 0.5 truncated. out may share in's memory.
void applyHighlightDesaturation(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                const DesaturationSettings& settings);

} // namespace colour
