#pragma once

#include <cstdint>

// Exponentially smoothed value with extremes, sum and count of the values added.
class RunningStatistic {
public:
    // a: weight of a new value in the smoothed value.
    explicit RunningStatistic(double a);

    // Smoothed value, last value, sum and count back to 0; the extremes stay until the next value
    // replaces them.
    void reset();
    void add(double v);

    double value() const { return mSmoothed; }
    double last() const { return mLast; }
    double maximum() const { return mMaximum; }
    double minimum() const { return mMinimum; }
    double sum() const { return mSum; }
    int32_t count() const { return mCount; }

private:
    double mSmoothed;
    double mLast;
    double mMaximum;
    double mMinimum;
    double mA;
    double mSum;
    int32_t mCount;
};
