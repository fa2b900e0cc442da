/*
 * Turns a resampling method number into its name through a fixed table.
 */
#include "imagelib/ResampleMethod.h"

namespace Orvik {

std::string resampleMethodName(int method) {
    // The position is the ResampleMethod value, so both lists must keep the same order: 7 gives
    // "quadratic".
    static const char* const kNames[] = {"bilinear",         "nn",         "bicubic",      "hermite",
                                         "triangle",         "bell",       "cosine",       "quadratic",
                                         "quadraticbspline", "bcsplineGR", "bsplineGR",    "GSLbilinear",
                                         "GSLpolynomial",    "GSLcspline", "GSLakima"};
    if (method < 0 || method >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return "unknown";
    return kNames[method];
}

} // namespace Orvik
