#pragma once
// One channel of a pre-LUT (T = float) or of a post-LUT (T = unsigned short). Five channels make one
// pre-LUT or post-LUT.

#include <cstdint>

#include "imagelib/Lut16.h"
#include "imagelib/LutTable.h"

template <typename T>
class LutChannel {
public:
    static constexpr int kDefaultEntries = 65536;

    // A 65536-entry identity table with default parameters.
    LutChannel() : table(kDefaultEntries), first(-1), second(0) { table.setIdentity(); }

    // Table resized and copied, parameters and both integers copied.
    void copyFrom(const LutChannel& other) {
        if (this == &other) return;
        table.copyFrom(other.table);
        parameters = other.parameters;
        first = other.first;
        second = other.second;
    }

    LutTable<T> table;
    Orvik::Lut16 parameters;
    int32_t first;   // -1 by default
    int32_t second;  // 0 by default; the graph description reader sets 3
};
