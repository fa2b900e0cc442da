#include "rawformat/FrameRates.h"

#include <cmath>
#include <cstddef>

namespace KorvanePrivate {

namespace {
constexpr double kStandardRates[] = {23.976, 24.0, 25.0, 29.97, 30.0, 59.94, 60.0};
}  // namespace

std::vector<double> getStandardFrameRates() {
    return std::vector<double>(std::begin(kStandardRates), std::end(kStandardRates));
}

bool isStandardFrameRate(double rate) {
    for (double standard : kStandardRates) {
        if (std::fabs(rate - standard) < kFrameRateTolerance) {
            return true;
        }
    }
    return false;
}

double nearestStandardFrameRate(double rate) {
    if (!std::isfinite(rate)) {
        return kStandardRates[0];
    }
    for (double standard : kStandardRates) {
        if (std::fabs(rate - standard) < kFrameRateTolerance) {
            return standard;
        }
    }
    double best = kStandardRates[0];
    double bestDistance = std::fabs(rate - best);
    for (double standard : kStandardRates) {
        const double distance = std::fabs(rate - standard);
        // Strictly closer only: on a tie the earlier rate stays.
        if (distance < bestDistance) {
            best = standard;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace KorvanePrivate
