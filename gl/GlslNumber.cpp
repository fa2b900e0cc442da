#include "gl/GlslNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kelmo {

// std::to_chars never consults the locale, so the decimal separator is always a point.
std::string glslFloat(double x) {
    char text[512];
    std::to_chars_result r{text, std::errc()};
    const double lo = static_cast<double>(std::numeric_limits<long>::min());
    if (std::isfinite(x) && x == std::trunc(x) && x >= lo && x < -lo) {
        r = std::to_chars(text, text + sizeof text - 3, static_cast<long>(x));
        if (r.ec == std::errc()) {
            *r.ptr++ = '.';
            *r.ptr++ = '0';
        }
    } else if (std::isfinite(x) && x == std::trunc(x)) {
        // Whole, but beyond a 64-bit integer: all its digits, still followed by ".0".
        r = std::to_chars(text, text + sizeof text - 3, x, std::chars_format::fixed, 0);
        if (r.ec == std::errc()) {
            *r.ptr++ = '.';
            *r.ptr++ = '0';
        }
    } else {
        r = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
    }
    if (r.ec != std::errc()) {
        return std::string();
    }
    return std::string(text, r.ptr);
}

std::string glslInt(std::int32_t n) { return std::to_string(n); }

} // namespace kelmo
