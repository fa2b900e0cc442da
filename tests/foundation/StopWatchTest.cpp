#include "foundation/StopWatch.h"

#include <gtest/gtest.h>

#include "foundation/TimeUtils.h"

namespace {

TEST(StopWatch, StoppedUntilStarted) {
    StopWatch watch(true);
    EXPECT_EQ(watch.elapsed(), -1.0);
    watch.start();
    EXPECT_GE(watch.elapsed(), 0.0);
}

TEST(StopWatch, RunsFromConstruction) {
    StopWatch watch;
    Vexa::sleepMs(20);
    const double e = watch.elapsed();
    EXPECT_GE(e, 0.019);
    EXPECT_LT(e, 10.0);
}

}  // namespace
