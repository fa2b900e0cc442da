#pragma once

#include <cstdint>

namespace Vexa {

// Wall-clock time since 1970-01-01 00:00 UTC.
struct TimeOfDay {
    int64_t seconds;
    int32_t microseconds;  // 0..999999
};

TimeOfDay getCurrentTime();

// Sleeps that many milliseconds; 0 or less returns at once.
void sleepMs(int32_t milliseconds);

}  // namespace Vexa
