#include "foundation/HighPerfTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void spinFor(std::chrono::microseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
    }
}

TEST(HighPerfTimer, StopBeforeStartIsMinusOne) {
    Vexa::HighPerfTimer timer;
    EXPECT_EQ(timer.stop(), -1.0);
}

TEST(HighPerfTimer, MeasuresMicrosecondsAndKeepsRunning) {
    Vexa::HighPerfTimer timer;
    timer.start();
    spinFor(std::chrono::microseconds(2500));
    const double first = timer.stop();
    EXPECT_GE(first, 0.0025);
    EXPECT_LT(first, 5.0);  // loose upper bound: shared machines stall
    spinFor(std::chrono::microseconds(1000));
    const double second = timer.stop();  // still from the same start
    EXPECT_GE(second, first + 0.001);
    // Microsecond resolution: a whole number of microseconds.
    const double micros = second * 1e6;
    EXPECT_NEAR(micros, static_cast<double>(static_cast<long long>(micros + 0.5)), 1e-3);
}

}  // namespace
