/*
 * Measures elapsed time by reading the platform's performance counter at start and again at stop,
 * then scaling the tick difference to microseconds and finally to seconds. The counter frequency
 * is read once, at construction, and 0 marks it as unknown. Counter failures are reported on
 * stderr only; callers get no error value.
 */
#include "foundation/HighPerfTimer.h"

#include <iostream>
#include <string>

#include "foundation/platform/Platform.h"

namespace Vexa {

HighPerfTimerImpl::~HighPerfTimerImpl() {}

HighPerfTimerWindows::HighPerfTimerWindows() : mFrequency(0), mStartCount(0), mStopCount(0) {
    if (!Platform::queryPerformanceFrequency(&mFrequency)) {
        // stop() relies on exactly 0 here to skip its division by the frequency.
        mFrequency = 0;
        std::cerr << "QueryPerformanceFrequency failed. '" + Platform::getSystemErrorText() + "'" << std::endl;
    }
}

HighPerfTimerWindows::~HighPerfTimerWindows() {}

void HighPerfTimerWindows::start() {
    if (!Platform::queryPerformanceCounter(&mStartCount)) {
        std::cerr << "start(): QueryPerformanceCounter failed. '" + Platform::getSystemErrorText() + "'" << std::endl;
    }
}

uint32_t HighPerfTimerWindows::stop() {
    if (mFrequency == 0) {
        return 0;
    }
    if (!Platform::queryPerformanceCounter(&mStopCount)) {
        std::cerr << "stop(): QueryPerformanceCounter failed. '" + Platform::getSystemErrorText() + "'" << std::endl;
    }
    // (stop - start) * 1000000 / frequency without the 64-bit overflow of the product for long
    // intervals; the same truncated value.
    const int64_t ticks = mStopCount - mStartCount;
    // Whole seconds and the remainder are scaled apart, so the remainder multiplied by a million
    // is always below one second's ticks. At 10000000 ticks per second, 25000003 ticks give 2 *
    // 1000000 + 500000 = 2500000.
    const int64_t micros = (ticks / mFrequency) * 1000000 + ((ticks % mFrequency) * 1000000) / mFrequency;
    return static_cast<uint32_t>(micros);
}

HighPerfTimer::HighPerfTimer() : mRunning(false), mImpl(new HighPerfTimerWindows()) {}

HighPerfTimer::~HighPerfTimer() {}

void HighPerfTimer::start() {
    mImpl->start();
    mRunning = true;
}

double HighPerfTimer::stop() {
    if (!mRunning) {
        return -1.0;
    }
    return static_cast<double>(mImpl->stop()) / 1000000.0;
}

}  // namespace Vexa
