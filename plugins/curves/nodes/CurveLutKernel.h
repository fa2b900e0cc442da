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

}  // namespace curves
