#pragma once
// Internal to Debayer_HighSpeed_A (HighSpeedA.cpp and its AVX2 twin HighSpeedAAvx2.cpp): the one
// vectorised piece of the filter, a footprint's sum over dense kernel rows.

#include <cstddef>
#include <cstdint>

namespace BayerKernels {
namespace highspeeda {

// The sum of weight * sample over `rows` kernel rows of 8 (wide: 16) columns starting at base, the
// kernel rows rowStride samples apart in the mosaic; `weights` holds 16 columns per kernel row (zeros
// where the kernel has no tap). Scalar form: the sum of w[16 r + b] * base[r * rowStride + b] over
// r < rows, b < 8 (16), in 32-bit integers; equal to it while no partial sum leaves 32 bits (the
// caller keeps to kernels whose weights' magnitudes times 65535 stay below 2^31).
using DenseSumFn = int32_t (*)(const uint16_t* base, ptrdiff_t rowStride, const int32_t* weights, int rows, bool wide);

// The AVX2 form where the processor has it and SIMD forms are not turned off; null otherwise.
DenseSumFn avx2DenseSum();

} // namespace highspeeda
} // namespace BayerKernels
