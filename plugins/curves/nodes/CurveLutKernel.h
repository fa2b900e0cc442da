#pragma once
// Applies a 16-bit curve table to the samples of an image: out = table[in >> shift] for every
// sample of rows [firstRow, endRow) of every plane, walked over plane 0's rows and columns with each
// plane's own stride. out may share in's planes (each group of samples is read before it is
// written). The table must hold 65536 >> shift entries.
// fromMemory: the in rows are not expected in the cache (the usual case of a whole image); the lines
// ahead are then asked for while the samples are read. False where the rows were just written (a
// later stage of a chain of row stages): asking would only cost there. The samples are the same.

#include <cstdint>

#include "imagelib/Img.h"

namespace curves {

void applyCurveTable(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const std::uint16_t* table,
                     unsigned shift, int firstRow, int endRow, bool fromMemory = true);

// A curve followed by a mapping that depends on the sample's 2 x 2 cell (row and column parity),
// as tables per cell: a sample s with index i = s >> shift below limit becomes
// cells[row & 1][column & 1][i]; any other sample becomes fallback(context, i, row & 1, column & 1).
struct CellTables {
    typedef std::uint16_t (*Fallback)(const void* context, unsigned index, int rowParity, int colParity);

    const std::uint16_t* cells[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    // A power of two, at most 65536 >> shift.
    unsigned limit = 0;
    unsigned shift = 0;
    Fallback fallback = nullptr;
    const void* context = nullptr;
};

// The cell tables applied to rows [firstRow, endRow) of in into the same rows of out (same size; out
// may be in), as applyCurveTable walks a plane.
void applyCellTables(const Orvik::matrix<unsigned short>& in, Orvik::matrix<unsigned short>& out,
                     const CellTables& tables, int firstRow, int endRow, bool fromMemory = true);

// A full-depth table that is linear on each block of 512 entries (a quantization curve's segments):
// entry s is base[s >> 9] + (s & 511) * step[s >> 9], modulo 2^16.
struct BlockLinearTable {
    std::uint16_t base[128];
    std::uint16_t step[128];
};

// True when the 65536 entries of table have that form, which then fills form (every entry is
// compared); false otherwise.
bool findBlockLinear(const std::uint16_t* table, BlockLinearTable& form);

// Whether applyBlockLinear may run here (AVX-512 BW, unless the SIMD forms are off).
bool blockLinearHasAvx512();

// The form's entries of every sample of rows [firstRow, endRow) of every plane, as applyCurveTable
// gives the table's (shift 0), 32 samples at a time from the form's blocks in registers instead of
// through loads of the table. Only where blockLinearHasAvx512().
void applyBlockLinear(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                      const BlockLinearTable& form, int firstRow, int endRow);

}  // namespace curves
