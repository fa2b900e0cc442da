/*
 * Folds each value into running figures without keeping the values; a zero count makes the next
 * one seed them all, so the smoothing does not start from 0.
 */
#include "foundation/RunningStatistic.h"

RunningStatistic::RunningStatistic(double a)
    : mSmoothed(0.0), mLast(0.0), mMaximum(0.0), mMinimum(0.0), mA(a), mSum(0.0), mCount(0) {}

void RunningStatistic::reset() {
    mSmoothed = 0.0;
    mLast = 0.0;
    mSum = 0.0;
    mCount = 0;
}

void RunningStatistic::add(double v) {
    if (mCount == 0) {
        mSmoothed = v;
        mLast = v;
        mMaximum = v;
        mMinimum = v;
        mSum = v;
    } else {
        // With mA 0.1, a smoothed 10 and a new 20 give 11.
        mSmoothed = (1.0 - mA) * mSmoothed + mA * v;
        mSum = mSum + v;
        if (v < mMinimum) {
            mMinimum = v;
        }
        if (v > mMaximum) {
            mMaximum = v;
        }
        mLast = v;
    }
    ++mCount;
}
