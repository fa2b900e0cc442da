#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagelib/Img.h"

namespace colour {

// Gains of the 2 x 2 cell of a mosaic: [row parity][column parity].
struct BayerFactors {
    double cell[2][2] = {{1.0, 1.0}, {1.0, 1.0}};
};

// The pattern with a to z upper-cased, other characters kept.
std::string upperCasePattern(const std::string& pattern);

// Fills the cells from characters 0 to 3 of pattern (character 2 * row + column names the colour of
// that cell) with the red, green or blue gain. Throws an ErrorValue
// "invalid bayer pattern '%s' (color specifier '%c' is not allowed, must bei R,G or B" at the first
// character that is none of R, G, B (a missing character of a shorter pattern is shown as nothing),
// and "invalid bayer pattern '%s' (incorrect color counts)" unless the cell holds one R, two G and
// one B. Cells filled before a failure keep their new values.
void buildBayerFactors(const std::string& pattern, double red, double green, double blue, BayerFactors& factors);

// gain * 8192 truncated toward zero, limited to the 32-bit range in double first (a NaN gives 0).
std::int32_t fixedPointFactor(double gain);

// Plane 0 rows [firstRow, endRow) of in into the same rows of plane 0 of out (same size; out may
// be in): in 13-bit fixed point, t = (((v - offset) * K) >> 13) + offset with K the fixed-point
// factor of the sample's cell, then limited to 0 ... 2^bitDepth - 1. bitDepth must be 1 ... 16.
// Even columns take the row's even-column gain, odd ones the other; the result does not depend on
// how the rows are split.
// simd: use the AVX-512 or AVX2 row where the processor has it and 32-bit arithmetic is exact (the
// same results).
void applyBayerBalance(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int firstRow,
                       int endRow, const BayerFactors& factors, int offset, int bitDepth, bool simd = true);

// out[i] = in[i] balanced as applyBayerBalance balances a sample of a cell with the fixed-point
// factor k, for i < n (out may be in).
void balanceSamples(const unsigned short* in, unsigned short* out, std::size_t n, std::int32_t k, int offset,
                    int bitDepth);

// Whether bayerBalanceRowAvx2 may run here.
bool bayerRowHasAvx2();
// Columns [0, n) of one row in 32-bit arithmetic, n the largest multiple of 16 up to width; returns
// n. ke serves the even columns, ko the odd ones; |(v - offset) * K| and the offset must stay below
// 2^31 and 2^30.
int bayerBalanceRowAvx2(const unsigned short* src, unsigned short* dst, int width, std::int32_t ke, std::int32_t ko,
                        std::int32_t offset, std::int32_t maxValue);

// Whether bayerBalanceRowAvx512 may run here (AVX-512 BW, unless the SIMD forms are off).
bool bayerRowHasAvx512();
// As bayerBalanceRowAvx2, for n the largest multiple of 32 up to width.
int bayerBalanceRowAvx512(const unsigned short* src, unsigned short* dst, int width, std::int32_t ke, std::int32_t ko,
                          std::int32_t offset, std::int32_t maxValue);

} // namespace colour
