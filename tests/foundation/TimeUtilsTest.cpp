#include "foundation/TimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

TEST(TimeUtils, CurrentTimeIsUnixTime) {
    const std::time_t before = std::time(nullptr);
    const Vexa::TimeOfDay now = Vexa::getCurrentTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now.seconds, static_cast<int64_t>(before) - 1);
    EXPECT_LE(now.seconds, static_cast<int64_t>(after) + 1);
    EXPECT_GE(now.microseconds, 0);
    EXPECT_LT(now.microseconds, 1000000);
}

TEST(TimeUtils, SleepMs) {
    const int values[] = {-5, 0};
    for (int v : values) {
        const auto start = std::chrono::steady_clock::now();
        Vexa::sleepMs(v);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << v;
    }
    const auto start = std::chrono::steady_clock::now();
    Vexa::sleepMs(15);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

}  // namespace
