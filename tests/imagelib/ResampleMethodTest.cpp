/*
 * Holds method numbers 0 to 14 against a list whose order is the numbering, so a name moved or
 * inserted changes what later numbers mean, and expects "unknown" on either side of that range.
 */
#include "imagelib/ResampleMethod.h"

#include <gtest/gtest.h>

using Orvik::resampleMethodName;

TEST(ResampleMethod, NamesByNumber) {
    const char* const expected[] = {"bilinear",   "nn",        "bicubic",     "hermite",       "triangle",
                                    "bell",       "cosine",    "quadratic",   "quadraticbspline",
                                    "bcsplineGR", "bsplineGR", "GSLbilinear", "GSLpolynomial", "GSLcspline",
                                    "GSLakima"};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(resampleMethodName(i), expected[i]) << i;
    EXPECT_EQ(resampleMethodName(15), "unknown");
    EXPECT_EQ(resampleMethodName(1000), "unknown");
    EXPECT_EQ(resampleMethodName(-1), "unknown");
}
