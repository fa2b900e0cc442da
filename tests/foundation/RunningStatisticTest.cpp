#include "foundation/RunningStatistic.h"

#include <gtest/gtest.h>

namespace {

TEST(RunningStatistic, SmoothingExtremesAndSum) {
    RunningStatistic s(0.1);
    EXPECT_EQ(s.count(), 0);
    EXPECT_DOUBLE_EQ(s.value(), 0.0);
    s.add(10.0);
    EXPECT_DOUBLE_EQ(s.value(), 10.0);
    s.add(20.0);
    EXPECT_DOUBLE_EQ(s.value(), 11.0);
    EXPECT_DOUBLE_EQ(s.minimum(), 10.0);
    EXPECT_DOUBLE_EQ(s.maximum(), 20.0);
    EXPECT_DOUBLE_EQ(s.sum(), 30.0);
    EXPECT_DOUBLE_EQ(s.last(), 20.0);
    EXPECT_EQ(s.count(), 2);
    s.add(5.0);
    EXPECT_DOUBLE_EQ(s.value(), 0.9 * 11.0 + 0.1 * 5.0);
    EXPECT_DOUBLE_EQ(s.minimum(), 5.0);
}

TEST(RunningStatistic, ResetKeepsExtremesUntilTheNextValue) {
    RunningStatistic s(0.5);
    s.add(-3.0);
    s.add(7.0);
    s.reset();
    EXPECT_EQ(s.count(), 0);
    EXPECT_DOUBLE_EQ(s.value(), 0.0);
    EXPECT_DOUBLE_EQ(s.sum(), 0.0);
    EXPECT_DOUBLE_EQ(s.last(), 0.0);
    EXPECT_DOUBLE_EQ(s.minimum(), -3.0);
    EXPECT_DOUBLE_EQ(s.maximum(), 7.0);
    s.add(100.0);
    EXPECT_DOUBLE_EQ(s.value(), 100.0);
    EXPECT_DOUBLE_EQ(s.minimum(), 100.0);
    EXPECT_DOUBLE_EQ(s.maximum(), 100.0);
}

}  // namespace
