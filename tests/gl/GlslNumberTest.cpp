/*
 * Pins the text that numbers get in shader source: whole values end in ".0", others have six
 * decimals, and the separator is a point in any case. One table runs under the default locale and
 * again under one with a decimal comma.
 */
#include "gl/GlslNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "gl/support/DecimalCommaLocale.h"

namespace {

struct NumberCase {
    double value;
    const char* text;
};

// Rounding and range edges are included: 2.0000005 rounds up in the sixth decimal, 1e-7 rounds to
// zero, and 1e20 and -1e19 do not fit a signed 64-bit integer.
const NumberCase kCases[] = {
    {-2.0, "-2.0"},          {0.0, "0.0"},
    {65535.0, "65535.0"},    {1.0, "1.0"},
    {0.5, "0.500000"},       {0.1, "0.100000"},
    {-0.25, "-0.250000"},    {1e-7, "0.000000"},
    {2.0000005, "2.000001"}, {1e20, "100000000000000000000.0"},
    {-1e19, "-10000000000000000000.0"},
};

void expectAllCases() {
    for (const NumberCase& c : kCases) {
        EXPECT_EQ(kelmo::glslFloat(c.value), c.text) << "value " << c.value;
    }
    EXPECT_EQ(kelmo::glslInt(-7), "-7");
    EXPECT_EQ(kelmo::glslInt(2147483647), "2147483647");
}

TEST(KelmoGlslNumber, WritesWholeNumbersWithPointZeroAndOthersWithSixDecimals) { expectAllCases(); }

TEST(KelmoGlslNumber, UsesAPointUnderADecimalCommaLocaleAndLeavesTheLocaleAlone) {
    kelmotest::DecimalCommaLocale german;
    if (!german.active()) {
        GTEST_SKIP() << german.reason();
    }
    // Proves that the comma is in force; otherwise the cases below would pass without testing
    // anything.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale switch did not take";
    expectAllCases();
    // Formatting must not have switched the process back to "C".
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");
}

} // namespace
