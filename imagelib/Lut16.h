#pragma once
// Parameters that travel with one look-up-table channel: a 65536-entry table, a 16-bit value and
// five doubles. Copies are deep.

#include <cfloat>
#include <cstdint>
#include <vector>

namespace Orvik {

class Lut16 {
public:
    static constexpr int kEntries = 65536;
    static constexpr int kParameters = 5;

    Lut16() : table(kEntries, 0), value(0), parameters{DBL_MIN, 0.0, 0.0, 0.0, 0.025} {}

    std::vector<uint16_t> table;      // kEntries entries, zero until filled
    uint16_t value;
    double parameters[kParameters];   // defaults: smallest normal double, 0, 0, 0, 0.025
};

} // namespace Orvik
