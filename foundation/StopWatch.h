#pragma once

#include <cstdint>

// Coarse wall-clock timer.
class StopWatch {
public:
    // Starts at once unless stopped is true.
    explicit StopWatch(bool stopped = false);

    void start();
    // Seconds since start(), or -1.0 when not started.
    double elapsed() const;

private:
    int32_t mStartSeconds;
    int32_t mStartMicroseconds;
    bool mRunning;
};
