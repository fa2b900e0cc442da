/*
 * Compares the platform layer's clocks, thread ids, error texts and sleep with the standard
 * library or with fixed expectations. Time checks use lower bounds or a tolerance, because a
 * loaded machine may take longer.
 */
#include "foundation/platform/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Vexa::Platform;

TEST(Platform, PerformanceCounter) {
    int64_t frequency = 0;
    ASSERT_TRUE(queryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000000LL);
    int64_t a = 0, b = 0;
    ASSERT_TRUE(queryPerformanceCounter(&a));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(queryPerformanceCounter(&b));
    // At 1000000000 ticks a second one tick is a nanosecond, so the 2 ms sleep must add at least
    // 2000000.
    EXPECT_GE(b - a, 2000000LL);
    EXPECT_FALSE(queryPerformanceCounter(nullptr));
    EXPECT_FALSE(queryPerformanceFrequency(nullptr));
}

TEST(Platform, FileTimeEpoch) {
    const uint64_t units = getSystemTimeAsFileTime();
    const auto unixMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    // File time counts 100 ns units from 1601. Dividing by 10 gives microseconds, and the constant
    // is the distance to 1970 in microseconds. The tolerance of 2e6 is two seconds.
    const int64_t fromFileTime = static_cast<int64_t>(units / 10 - 11644473600000000ULL);
    EXPECT_NEAR(static_cast<double>(fromFileTime), static_cast<double>(unixMicros), 2e6);
}

TEST(Platform, ThreadIdsAreNonZeroAndDistinct) {
    std::vector<uint32_t> ids(6, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        // Each thread writes only its own slot of a vector that is already full size, so no lock
        // is needed.
        threads.emplace_back([&ids, i] { ids[i] = getCurrentThreadId(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    ids.push_back(getCurrentThreadId());
    EXPECT_EQ(getCurrentThreadId(), ids.back());
    std::set<uint32_t> distinct(ids.begin(), ids.end());
    // The set drops duplicates, so equal sizes mean that all seven ids differ.
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(distinct.count(0u), 0u);
}

TEST(Platform, SystemErrorText) {
    // getSystemErrorText() takes no code and works from errno, so errno is set right before.
    errno = ENOENT;
    EXPECT_EQ(getLastError(), ENOENT);
    const std::string text = getSystemErrorText();
    EXPECT_EQ(text, "Failed with error " + std::to_string(ENOENT) + ": " + getErrorMessage(ENOENT));
    EXPECT_FALSE(getErrorMessage(ENOENT).empty());
}

TEST(Platform, SleepMilliseconds) {
    const auto start = std::chrono::steady_clock::now();
    sleepMilliseconds(12);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(12));
}

}  // namespace
