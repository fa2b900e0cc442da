#pragma once

#include "foundation/ErrorValue.h"

// Channel factors of a colour temperature: a table of 96 records from 2000 K to 11500 K in steps of
// 100 K, interpolated linearly between records. Below or at 0 K the factors are 1; up to 2000 K those
// of the first record, from 11500 K on those of the last one.
class ColorTemperatureConverter {
public:
    // result: no error, or an error for a temperature that is not a finite number (NaN or an
    // infinity), for which red, green and blue are left as they were.
    void getRgbFactors(ErrorValue& result, double& red, double& green, double& blue, double temperature) const;
    // getRgbFactors into factors[0..2] (red, green, blue); 0.0 in all three when it fails.
    void getRgbFactorVector(ErrorValue& result, double factors[3], double temperature) const;
};
