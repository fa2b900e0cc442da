/*
 * Remembers the wall-clock time of the last start and subtracts it from the current time on each
 * query, so reading does not stop the watch and a system clock change shifts the result.
 */
#include "foundation/StopWatch.h"

#include "foundation/TimeUtils.h"

StopWatch::StopWatch(bool stopped) : mStartSeconds(0), mStartMicroseconds(0), mRunning(false) {
    if (!stopped) {
        start();
    }
}

void StopWatch::start() {
    const Vexa::TimeOfDay now = Vexa::getCurrentTime();
    // Kept in 32 bits: differences are taken modulo 2^32, which is exact for any interval below 68 years.
    mStartSeconds = static_cast<int32_t>(static_cast<uint32_t>(now.seconds));
    mStartMicroseconds = now.microseconds;
    mRunning = true;
}

double StopWatch::elapsed() const {
    if (!mRunning) {
        return -1.0;
    }
    const Vexa::TimeOfDay now = Vexa::getCurrentTime();
    const int32_t seconds = static_cast<int32_t>(static_cast<uint32_t>(now.seconds) - static_cast<uint32_t>(mStartSeconds));
    // May be negative; the sum corrects it: 10.9 s to 12.1 s gives 2 s and -800000 microseconds,
    // hence 1.2.
    const int32_t micros = now.microseconds - mStartMicroseconds;
    return static_cast<double>(micros) / 1000000.0 + static_cast<double>(seconds);
}
