/*
 * Checks the factors that the converter gives for a temperature in kelvin: exact table records,
 * values interpolated between two records, and values beyond either end of the table. Temperatures
 * that are not finite must give an error and factors of zero.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/colour/colortemperature/ColorTemperatureConverter.h"

namespace {

TEST(ColorTemperatureConverter, TableLookupAndInterpolation) {
    struct Case {
        double kelvin;
        double red, green, blue;
    };
    // Up to 0 K the factors are all 1. Above that, a temperature below the first record takes the
    // record of 2000 K, and one past the last takes that of 11500 K. At 2050 K green is (1.0421 +
    // 1.0) / 2 = 1.02105.
    const Case cases[] = {
        {-100.0, 1.0, 1.0, 1.0},           {0.0, 1.0, 1.0, 1.0},
        {1500.0, 1.0, 1.0421, 5.8901},     {2000.0, 1.0, 1.0421, 5.8901},
        {2050.0, 1.00825, 1.02105, 5.56145},  // halfway between the first two records
        {3200.0, 1.5386, 1.0, 2.951},      {3250.0, 1.55775, 1.0, 2.90055},
        {4900.0, 2.0329, 1.0, 1.9723},     {5000.0, 2.1053, 1.0, 2.0066},  // the table's step
        {11499.0, 2.714762, 1.0, 1.313834}, {11500.0, 2.7148, 1.0, 1.3138},
        {20000.0, 2.7148, 1.0, 1.3138},
    };
    const ColorTemperatureConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kelvin);
        ErrorValue result("stale");
        double f[3] = {0.0, 0.0, 0.0};
        converter.getRgbFactorVector(result, f, c.kelvin);
        EXPECT_FALSE(result.isError());
        EXPECT_NEAR(f[0], c.red, 1e-12);
        EXPECT_NEAR(f[1], c.green, 1e-12);
        EXPECT_NEAR(f[2], c.blue, 1e-12);
    }
}

// A NaN would pass none of the range tests and index the table with an undefined value.
TEST(ColorTemperatureConverter, NonFiniteTemperaturesFail) {
    const ColorTemperatureConverter converter;
    for (const double kelvin : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(kelvin);
        ErrorValue result;
        // Starting at 5 shows that a failing call writes zeros and does not just leave the array
        // alone.
        double f[3] = {5.0, 5.0, 5.0};
        converter.getRgbFactorVector(result, f, kelvin);
        EXPECT_TRUE(result.isError());
        EXPECT_EQ(result.getMsg().find("color temperature"), 0u) << result.getMsg();
        EXPECT_EQ(f[0], 0.0);
        EXPECT_EQ(f[1], 0.0);
        EXPECT_EQ(f[2], 0.0);
    }
}

} // namespace
