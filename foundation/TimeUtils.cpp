/*
 * Turns the platform's system time into whole seconds plus a microsecond remainder, and guards the
 * platform sleep against negative counts, which would become huge once cast to unsigned.
 */
#include "foundation/TimeUtils.h"

#include "foundation/platform/Platform.h"

namespace Vexa {

TimeOfDay getCurrentTime() {
    // 100-nanosecond units since 1601 to microseconds since 1970.
    const uint64_t units = Platform::getSystemTimeAsFileTime();
    // Ten units of 100 ns make one microsecond; the offset is in microseconds, so the division
    // comes first.
    const uint64_t micros = units / 10ULL - Platform::kFileTimeEpochOffsetMicroseconds;
    TimeOfDay now;
    now.seconds = static_cast<int64_t>(micros / 1000000ULL);
    now.microseconds = static_cast<int32_t>(micros % 1000000ULL);
    return now;
}

void sleepMs(int32_t milliseconds) {
    if (milliseconds > 0) {
        Platform::sleepMilliseconds(static_cast<uint32_t>(milliseconds));
    }
}

}  // namespace Vexa
