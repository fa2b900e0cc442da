#pragma once

#include <cstdint>

// What a node does with the memory of the data arriving at one of its in ports.
enum DataAccessPolicy : int32_t {
    // Not set yet: every in port starts so, and reading it is an error.
    DataAccessUnspecified = -1,
    // Only reads the input; the result always goes into memory of the node's own.
    DataAccessReadOnly = 0,
    // Writes the result into the input's memory, unless the port's copy mark is set.
    DataAccessCopyOnWrite = 1,
    // Hands the input's memory on unchanged as its output (a disabled node).
    DataAccessPropagate = 2
};
