#pragma once
// Conversions of computed curve values to table entries. Degenerate curve parameters may give
// infinite or NaN values; these conversions are defined for every double (NaN gives 0, values
// beyond the int range saturate), so such values never reach an integer conversion unchecked.

#include <climits>
#include <cmath>
#include <cstdint>

namespace lutentry {

// x truncated toward zero; NaN gives 0, values beyond the int range give INT_MIN or INT_MAX.
inline int truncToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// floor(x + 0.5) as an int, saturating as truncToInt.
inline int roundHalfUpToInt(double x) { return truncToInt(std::floor(x + 0.5)); }

// Below 0 gives 0, above 65535 gives 65535.
inline unsigned short clampToU16(int v) {
    if (v < 0) return 0;
    if (v > 65535) return 65535;
    return static_cast<unsigned short>(v);
}

}  // namespace lutentry
