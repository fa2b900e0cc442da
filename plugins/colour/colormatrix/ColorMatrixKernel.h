#pragma once

#include <cstdint>

#include "imagelib/Img.h"
#include "imagelib/Matrix.h"

namespace colour {

// The working copy of a 3 x 3 colour matrix: m[output channel][input channel].
struct Matrix3 {
    double m[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

// Copies a 3 x 3 Orvik matrix.
Matrix3 toMatrix3(const Orvik::matrix<double>& matrix);

// Throws an ErrorValue when the first three planes cannot be read with plane 0's size:
// "Minimum 3 color channels required (input image has only %d)" for fewer than 3 planes, and the
// error of colourframe::checkPlaneSizes when plane 1 or 2 is smaller than plane 0.
void checkColourPlanes(const Orvik::img<unsigned short>& in);

// Rows [firstRow, endRow) of planes 0 to 2: with r, g, b the samples less the offset d,
// x = (M[c][1] g + M[c][0] r) + M[c][2] b + (d + 0.5), limited to 0 ... 65535 and truncated, into
// plane c of out. Columns are those of plane 0; out may be in.
// simd: use the AVX-512 or AVX2 rows where the processor has them (the same results, sample for
// sample).
// table: null, or 65536 entries every result goes through before it is stored (out = table[x]); the
// AVX-512 rows look their results up while they compute further columns (matrixRowsLookUp).
void applyColourMatrix(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int firstRow, int endRow,
                       const Matrix3& matrix, int offset, bool simd = true, const std::uint16_t* table = nullptr);

// The blend weight of a saturation s between two thresholds: 0 up to low, 1 from high on, linear
// between.
inline double blendWeight(double s, double low, double high) {
    if (s <= low)
        return 0.0;
    if (s < high)
        return (s - low) / (high - low);
    return 1.0;
}

// Saturation of the offset-free (r, g, b), 1 for full-scale red on black.
inline double saturationOf(double r, double g, double b) {
    return ((r - g) * (r - g) + (b - g) * (b - g) + (r - b) * (r - b)) * 1.1641887462193043e-10;
}

// The adaptive matrix on rows [firstRow, endRow): per pixel the weight t of its saturation between
// low and high mixes the matrix result (1 - t) with the input colour t; a mix below 0 is multiplied
// by negativeGain; then the offset is added back and the value rounded (+ 0.5) and limited to
// 0 ... 65535.
// table: as for applyColourMatrix.
void applyAdaptiveMatrix(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int firstRow,
                         int endRow, const Matrix3& matrix, int offset, double low, double high, double negativeGain,
                         bool simd = true, const std::uint16_t* table = nullptr);

// Whether the calls above with simd set look their results up in the rows that compute them (the
// AVX-512 rows run here); otherwise a table costs a pass of its own over each row.
bool matrixRowsLookUp();

// The rows of one pixel row of planes 0 to 2, in and out.
struct MatrixRow {
    const unsigned short* r;
    const unsigned short* g;
    const unsigned short* b;
    unsigned short* outR;
    unsigned short* outG;
    unsigned short* outB;
    // The AVX-512 rows only: null, or the 65536 entries their results go through (the AVX2 rows
    // leave it to the caller).
    const std::uint16_t* table = nullptr;
};

// Whether the AVX2 rows below may run here.
bool matrixRowsHaveAvx2();
// Columns [0, n) with n the largest multiple of 8 up to width; return n (0 where the settings leave
// the row to the scalar loop). Only where matrixRowsHaveAvx2().
int colourMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix, double offset);
int adaptiveMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix, double offset, double low,
                          double high, double negativeGain);

// The forms of the two rows above for one set of settings, chosen once for all rows of a call: the
// row function to run, or null where the settings leave the rows to the scalar loop.
// Only where matrixRowsHaveAvx2().
using MatrixRowAvx2 = int (*)(const MatrixRow& row, int width, const Matrix3& matrix, double offset);
using AdaptiveRowAvx2 = int (*)(const MatrixRow& row, int width, const Matrix3& matrix, double offset, double low,
                                double high, double negativeGain);
MatrixRowAvx2 colourMatrixRowFormAvx2(const Matrix3& matrix, double offset);
AdaptiveRowAvx2 adaptiveMatrixRowFormAvx2(const Matrix3& matrix, double offset, double low, double high,
                                          double negativeGain);

// The AVX-512 forms of the same rows (eight pixels per register), for the same settings as the AVX2
// ones. Only where matrixRowsHaveAvx512().
bool matrixRowsHaveAvx512();
MatrixRowAvx2 colourMatrixRowFormAvx512(const Matrix3& matrix, double offset);
AdaptiveRowAvx2 adaptiveMatrixRowFormAvx512(const Matrix3& matrix, double offset, double low, double high,
                                            double negativeGain);
// The AVX-512 rows by their template choices (what the form functions above return); zeroOffset:
// the data offset is 0.
MatrixRowAvx2 colourMatrixRowAvx512(bool bounded);
AdaptiveRowAvx2 adaptiveMatrixRowAvx512(bool scaleNegatives, bool bounded, bool zeroOffset);
// The single-precision bound on the sum of squares below which the AVX2 rows give a pixel the
// weight 0 without computing its saturation (-1 when no pixel may take that shortcut).
float adaptiveSquareSumLimit(double low);
// The integer bound on a pixel's spread (its largest sample less its smallest) up to which the
// AVX-512 rows give it the weight 0 without computing its saturation (-1 when no pixel may take that
// shortcut).
int adaptiveSpreadLimit(double low);

// The gain-and-offset variant over all rows of plane 0. Algorithm 1: the floating-point blend
// between the derived thresholds low and high (no negative gain). Algorithm 0: fixed point on
// 12-bit differences, a 12-bit weight a = clamp(((q * gain) >> 9) - offs, 0, 4095) of the summed
// squared differences q. Throws "invalid algorithm %d" for any other algorithm.
void applyAdaptiveGainOffsMatrix(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                 const Matrix3& matrix, int offset, int algorithm, double gain, double offs,
                                 double low, double high);

} // namespace colour
