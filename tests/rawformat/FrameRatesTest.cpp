/*
 * Pins down the ordered list of standard frame rates and the two functions that work with it: a
 * test for membership with a tiny tolerance, and a nearest-rate lookup that returns a listed rate
 * for each input tried, even a non-finite one.
 */
#include "rawformat/FrameRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using KorvanePrivate::getStandardFrameRates;
using KorvanePrivate::isStandardFrameRate;
using KorvanePrivate::nearestStandardFrameRate;

TEST(FrameRates, StandardListInOrder) {
    EXPECT_EQ(getStandardFrameRates(), (std::vector<double>{23.976, 24, 25, 29.97, 30, 59.94, 60}));
}

TEST(FrameRates, IsStandard) {
    struct Case {
        double rate;
        bool standard;
    };
    // The tolerance lies between 0.0000005, which 23.9760005 still passes, and 0.000001, at which
    // 24.000001 is refused.
    const Case cases[] = {{29.97, true},   {29.9701, false}, {23.976, true},     {23.9760005, true},
                          {24.000001, false}, {60.0, true},  {0.0, false},       {-24.0, false},
                          {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false}};
    for (const Case& k : cases) {
        EXPECT_EQ(isStandardFrameRate(k.rate), k.standard) << k.rate;
    }
}

TEST(FrameRates, NearestIsThePlainNearestRule) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate, nearest;
    };
    // 45 goes up because 59.94 is 14.94 away and 30 is 15 away. Infinity yields the first rate of
    // the list, not the largest.
    const Case cases[] = {
        {27.0, 25.0},
        {24.5, 24.0},  // equally distant from 24 and 25: the earlier rate wins
        {29.97, 29.97},
        {29.98, 29.97},
        {45.0, 59.94},
        {1000.0, 60.0},
        {23.0, 23.976},
        // Half of a standard rate, zero, negative and non-finite inputs: still the nearest rate.
        {12.0, 23.976},
        {15.0, 23.976},
        {0.0, 23.976},
        {-30.0, 23.976},
        {inf, 23.976},
        {-inf, 23.976},
        {std::nan(""), 23.976},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(nearestStandardFrameRate(k.rate), k.nearest) << k.rate;
    }
}

}  // namespace
