#pragma once
// Channel range of an image: its first plane and its plane count.

#include <cstdint>
#include <string>

namespace Orvik {

struct COI {
    int32_t first = 0;
    int32_t count = 0;

    COI() = default;
    COI(int32_t first_, int32_t count_) : first(first_), count(count_) {}

    // "[first:count]"
    std::string toString() const { return "[" + std::to_string(first) + ":" + std::to_string(count) + "]"; }
};

} // namespace Orvik
