#pragma once
// Conversion of a filtered value to a 16-bit sample: truncated toward zero and clamped to 0..65535,
// so that an overshoot never wraps (a bright edge stays bright, a dark one dark). NaN gives 0. The
// range is tested on the double, so no out-of-range value reaches an integer conversion.

#include <cstdint>

namespace Orvik {

inline uint16_t clampToSample(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<uint16_t>(static_cast<int64_t>(v));
}

// Index of a source row or column: rounded position clamped to 0..n-1 (n >= 1), tested on the
// double for the same reason.
inline long clampIndex(double v, long n) {
    if (!(v > 0.0)) return 0;
    if (v >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<long>(v);
}

// True for a scale a resampler can divide by.
inline bool isUsableScale(double s) { return s > 0.0 && s <= 1.0e300; }

} // namespace Orvik
