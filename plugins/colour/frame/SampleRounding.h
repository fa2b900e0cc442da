#pragma once

#include <algorithm>
#include <cstdint>

namespace colourframe {

// v limited to 0 ... 65535; NaN gives 0. Limiting before the integer conversion keeps the
// conversion defined for every double (huge factors, infinities).
inline double limitToSampleRange(double v) {
    return std::max(0.0, std::min(v, 65535.0));
}

// v truncated toward zero after limiting: the store of a result that already holds its rounding.
inline std::uint16_t truncateToSample(double v) {
    return static_cast<std::uint16_t>(limitToSampleRange(v));
}

} // namespace colourframe
