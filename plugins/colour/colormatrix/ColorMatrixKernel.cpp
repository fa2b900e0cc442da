/*
 * Applies a 3 x 3 matrix to the first three planes of 16-bit images: plainly, blended by
 * saturation, or by the gain-and-offset algorithms. The first two pick a vector row function once
 * per call; on each row it returns how many columns it finished, and the scalar loop does the
 * rest. A lookup table, if given, then goes over the columns not yet looked up. The scalar loops
 * read all three samples of a pixel before writing any, which lets out be in.
 */
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/ErrorValue.h"
#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

// Reads indices 0 to 2 in both directions without testing the size, so matrix has to be at least 3
// x 3.
Matrix3 toMatrix3(const Orvik::matrix<double>& matrix) {
    Matrix3 copy;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            copy.m[r][c] = matrix(r, c);
    return copy;
}

void checkColourPlanes(const Orvik::img<unsigned short>& in) {
    if (in.numPlanes() < 3)
        throw ErrorValue("Minimum 3 color channels required (input image has only %d)", in.numPlanes());
    colourframe::checkPlaneSizes(in, 3);
}

namespace {

typedef MatrixRow Rows;

Rows rowsOf(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int row) {
    return Rows{in[0].row(row), in[1].row(row), in[2].row(row), out[0].row(row), out[1].row(row), out[2].row(row)};
}

// m[c] summed in the order the results are specified in: (M[c][1] g + M[c][0] r) + M[c][2] b.
inline double product(const double* m, double r, double g, double b) {
    // The grouping is part of the result: floating-point sums depend on their order, so regrouping
    // could change a sample and break the match with the vector rows.
    return (m[1] * g + m[0] * r) + m[2] * b;
}

// x >> shift for a double truncated toward zero to 32 bits (limited there first, NaN as 0).
inline std::int32_t truncShift(double x, int shift) {
    // The limit comes first because casting NaN or an out-of-range double to an integer is
    // undefined. The shift then rounds down: -17.0 with shift 4 gives -2, not -1.
    const double limited = std::isnan(x) ? 0.0 : std::max(-2147483648.0, std::min(x, 2147483647.0));
    return static_cast<std::int32_t>(limited) >> shift;
}

// The widest vector rows the processor offers for the settings, chosen once per call; null leaves
// every row to the scalar loop.
MatrixRowAvx2 colourMatrixRowForm(bool simd, const Matrix3& matrix, double offset) {
    if (!simd) return nullptr;
    // Where AVX-512 is present its answer is final: if its form function returns null, the scalar
    // loop runs and AVX2 is not tried.
    if (matrixRowsHaveAvx512()) return colourMatrixRowFormAvx512(matrix, offset);
    return matrixRowsHaveAvx2() ? colourMatrixRowFormAvx2(matrix, offset) : nullptr;
}

AdaptiveRowAvx2 adaptiveMatrixRowForm(bool simd, const Matrix3& matrix, double offset, double low, double high,
                                      double negativeGain) {
    if (!simd) return nullptr;
    if (matrixRowsHaveAvx512()) return adaptiveMatrixRowFormAvx512(matrix, offset, low, high, negativeGain);
    return matrixRowsHaveAvx2() ? adaptiveMatrixRowFormAvx2(matrix, offset, low, high, negativeGain) : nullptr;
}

// Columns [first, width) of the row's three out rows through the table.
void lookUpRest(const Rows& p, int first, int width, const std::uint16_t* table) {
    unsigned short* const outs[3] = {p.outR, p.outG, p.outB};
    // The out rows already hold finished samples, so a column must pass through here once at most;
    // a second pass would map it twice.
    for (unsigned short* o : outs)
        for (int c = first; c < width; ++c) o[c] = table[o[c]];
}

} // namespace

bool matrixRowsLookUp() {
    return matrixRowsHaveAvx512();
}

void applyColourMatrix(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int firstRow, int endRow,
                       const Matrix3& matrix, int offset, bool simd, const std::uint16_t* table) {
    const int width = in.width();
    const double d = offset;
    // Offset and rounding half in one addend: with offset 100, a matrix sum of 99.6 gives 200.1,
    // stored as 200.
    const double bias = d + 0.5;
    const double* m0 = matrix.m[0];
    const double* m1 = matrix.m[1];
    const double* m2 = matrix.m[2];
    const MatrixRowAvx2 vector = colourMatrixRowForm(simd, matrix, d);
    // The columns the vector rows looked up themselves.
    const bool rowsLookUp = table != nullptr && vector != nullptr && simd && matrixRowsLookUp();
    for (int row = firstRow; row < endRow; ++row) {
        Rows p = rowsOf(in, out, row);
        if (rowsLookUp) p.table = table;
        // AVX2 rows on a width of 19 return 16, leaving columns 16 to 18 to the scalar loop; a
        // return of 0 leaves it the whole row.
        const int first = vector != nullptr ? vector(p, width, matrix, d) : 0;
        for (int c = first; c < width; ++c) {
            const double r = p.r[c] - d;
            const double g = p.g[c] - d;
            const double b = p.b[c] - d;
            const double x0 = product(m0, r, g, b) + bias;
            const double x1 = product(m1, r, g, b) + bias;
            const double x2 = product(m2, r, g, b) + bias;
            p.outR[c] = colourframe::truncateToSample(x0);
            p.outG[c] = colourframe::truncateToSample(x1);
            p.outB[c] = colourframe::truncateToSample(x2);
        }
        // Rows that looked up their own results leave only the scalar columns to map; otherwise
        // the pass starts at 0 to cover the vector columns too.
        if (table != nullptr) lookUpRest(p, rowsLookUp ? first : 0, width, table);
    }
}

void applyAdaptiveMatrix(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int firstRow,
                         int endRow, const Matrix3& matrix, int offset, double low, double high, double negativeGain,
                         bool simd, const std::uint16_t* table) {
    const int width = in.width();
    const double d = offset;
    const AdaptiveRowAvx2 vector = adaptiveMatrixRowForm(simd, matrix, d, low, high, negativeGain);
    const bool rowsLookUp = table != nullptr && vector != nullptr && simd && matrixRowsLookUp();
    for (int row = firstRow; row < endRow; ++row) {
        Rows p = rowsOf(in, out, row);
        if (rowsLookUp) p.table = table;
        const int first = vector != nullptr ? vector(p, width, matrix, d, low, high, negativeGain) : 0;
        for (int c = first; c < width; ++c) {
            const double v[3] = {p.r[c] - d, p.g[c] - d, p.b[c] - d};
            // t is the share of the input colour: with low 0.2 and high 0.6, a saturation of 0.3
            // gives t = 0.25, so the matrix result counts three quarters.
            const double t = blendWeight(saturationOf(v[0], v[1], v[2]), low, high);
            unsigned short* outs[3] = {p.outR, p.outG, p.outB};
            for (int ch = 0; ch < 3; ++ch) {
                double x = (1.0 - t) * product(matrix.m[ch], v[0], v[1], v[2]) + t * v[ch];
                // Tested before the offset is added, so negative means below the offset: with gain
                // 0.5 and offset 100, a mix of -40 becomes -20 and is stored as 80.
                if (x < 0.0)
                    x = x * negativeGain;
                outs[ch][c] = colourframe::truncateToSample(colourframe::limitToSampleRange(x + d) + 0.5);
            }
        }
        if (table != nullptr) lookUpRest(p, rowsLookUp ? first : 0, width, table);
    }
}

namespace {

// Algorithm 1 on one row: the floating-point blend between the thresholds.
void gainOffsBlendRow(const Rows& p, int width, const Matrix3& matrix, double d, double low, double high) {
    unsigned short* outs[3] = {p.outR, p.outG, p.outB};
    for (int c = 0; c < width; ++c) {
        const double v[3] = {p.r[c] - d, p.g[c] - d, p.b[c] - d};
        const double t = blendWeight(saturationOf(v[0], v[1], v[2]), low, high);
        for (int ch = 0; ch < 3; ++ch) {
            const double x = (1.0 - t) * product(matrix.m[ch], v[0], v[1], v[2]) + t * v[ch] + d;
            outs[ch][c] = colourframe::truncateToSample(colourframe::limitToSampleRange(x) + 0.5);
        }
    }
}

// Algorithm 0 on one row: fixed point on 12-bit differences.
void gainOffsFixedRow(const Rows& p, int width, const Matrix3& matrix, double d, double gain, double offs) {
    unsigned short* outs[3] = {p.outR, p.outG, p.outB};
    for (int c = 0; c < width; ++c) {
        const double v[3] = {p.r[c] - d, p.g[c] - d, p.b[c] - d};
        // 12-bit differences; 64-bit sums so that no offset or gain can overflow them.
        const std::int64_t ri = truncShift(v[0], 4);
        const std::int64_t gi = truncShift(v[1], 4);
        const std::int64_t bi = truncShift(v[2], 4);
        const std::int64_t q = (ri - gi) * (ri - gi) + (ri - bi) * (ri - bi) + (bi - gi) * (bi - gi);
        // For differences 100, 0, 0, q is 20000; a gain of 0.5 makes that 10000, and the shift by
        // 9 gives y = 19. With offs 4 the weight a is then 15.
        const std::int32_t y = truncShift(static_cast<double>(q) * gain, 9);
        // The cap at 4095 leaves the matrix result at least 1 part in 4096, however saturated the
        // pixel is.
        const double a = std::max(0.0, std::min(std::trunc(y - offs), 4095.0));
        for (int ch = 0; ch < 3; ++ch) {
            // The weights add up to 4096, which the shift by 12 divides out again. The 32-bit
            // limit inside truncShift caps x at 524287, above the largest sample of 65535.
            const std::int32_t x = truncShift((4096.0 - a) * product(matrix.m[ch], v[0], v[1], v[2]) + a * v[ch], 12);
            outs[ch][c] = colourframe::truncateToSample(colourframe::limitToSampleRange(x + d) + 0.5);
        }
    }
}

}  // namespace

void applyAdaptiveGainOffsMatrix(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                 const Matrix3& matrix, int offset, int algorithm, double gain, double offs,
                                 double low, double high) {
    // Tested before any row is written, so an invalid algorithm leaves out as it was.
    if (algorithm != 0 && algorithm != 1)
        throw ErrorValue("invalid algorithm %d", algorithm);
    const int width = in.width();
    const int height = in.height();
    const double d = offset;
    // The algorithm is chosen once for the whole image, not per pixel.
    if (algorithm == 1) {
        for (int row = 0; row < height; ++row) gainOffsBlendRow(rowsOf(in, out, row), width, matrix, d, low, high);
    } else {
        for (int row = 0; row < height; ++row) gainOffsFixedRow(rowsOf(in, out, row), width, matrix, d, gain, offs);
    }
}

} // namespace colour
