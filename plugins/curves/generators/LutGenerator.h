#pragma once
// A curve-table generator: owns a one-channel table of 16-bit entries, holds the curve objects
// built from its parameters and fills the table on request. Owners hold the concrete generator
// by value, so the destructor is not virtual; it is protected so that no one deletes through the
// base.

#include "plugins/curves/lut/ELlut.h"

class LutGenerator {
public:
    // Fills the table from the current parameters; throws ErrorValue on failure.
    virtual void generate() = 0;
    // The generator's table; valid as long as the generator lives.
    virtual ELlut<unsigned short>* getLut() = 0;

protected:
    LutGenerator() = default;
    ~LutGenerator() = default;
    LutGenerator(const LutGenerator&) = default;
    LutGenerator& operator=(const LutGenerator&) = default;
};
