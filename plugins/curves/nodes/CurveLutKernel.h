#pragma once
// Applies a 16-bit curve table to the samples of an image: out = table[in >> shift] for every
// sample of rows [firstRow, endRow) of every plane, walked over plane 0's rows and columns with each
// plane's own stride. out may share in's planes (each group of samples is read before it is
// written). The table must hold 65536 >> shift entries.

#include <cstdint>

#include "imagelib/Img.h"

namespace curves {

void applyCurveTable(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                     const std::uint16_t* table, unsigned shift, int firstRow, int endRow);

}  // namespace curves
