#pragma once
// What the SSSE3 and AVX2 unpack kernels share.

// Byte pairs (lo, hi) of the eight 16-bit lanes of one group, as in the table in UnpackerKernels.h;
// even lanes keep their lower 12 bits, odd lanes are shifted right by 4.
#define KORVANE_UNPACK_SHUFFLE 1, 2, 2, 3, 6, 7, 7, 0, 11, 4, 4, 5, 8, 9, 9, 10
