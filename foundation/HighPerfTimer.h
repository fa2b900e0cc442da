#pragma once

#include <cstdint>
#include <memory>

namespace Vexa {

class HighPerfTimerImpl {
public:
    virtual ~HighPerfTimerImpl();
    virtual void start() = 0;
    // Microseconds since start, truncated and kept in 32 bits.
    virtual uint32_t stop() = 0;
};

// Implementation over the system's high-resolution performance counter.
class HighPerfTimerWindows : public HighPerfTimerImpl {
public:
    // Reads the counter frequency; a failure is reported on the standard error stream.
    HighPerfTimerWindows();
    ~HighPerfTimerWindows() override;
    void start() override;
    // 0 when the frequency is unknown.
    uint32_t stop() override;

private:
    int64_t mFrequency;
    int64_t mStartCount;
    int64_t mStopCount;
};

// Elapsed time in seconds with microsecond resolution.
class HighPerfTimer {
public:
    HighPerfTimer();
    ~HighPerfTimer();
    HighPerfTimer(const HighPerfTimer&) = delete;
    HighPerfTimer& operator=(const HighPerfTimer&) = delete;

    void start();
    // Seconds since start(), or -1.0 before the first start(). The timer keeps running: a later
    // stop() measures again from the same start.
    double stop();

private:
    bool mRunning;
    std::unique_ptr<HighPerfTimerImpl> mImpl;
};

}  // namespace Vexa
