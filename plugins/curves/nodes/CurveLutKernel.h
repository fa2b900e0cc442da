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

}  // namespace curves
