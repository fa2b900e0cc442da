#pragma once
// The standard frame rates of the camera family and the snapping of other rates to them.
#include <vector>

namespace KorvanePrivate {

// Two rates closer than this are the same rate.
constexpr double kFrameRateTolerance = 0.000001;

// 23.976, 24, 25, 29.97, 30, 59.94, 60 frames per second, in this order.
std::vector<double> getStandardFrameRates();

// True when the rate lies within kFrameRateTolerance of a standard rate.
bool isStandardFrameRate(double rate);

// The standard rate nearest to the given one; on equal distances the earlier (lower) rate wins.
// NaN and infinite rates give the first standard rate, 23.976.
double nearestStandardFrameRate(double rate);

}  // namespace KorvanePrivate
