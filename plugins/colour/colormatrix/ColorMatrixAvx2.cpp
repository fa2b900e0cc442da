// AVX2 rows of the colour matrix kernels: four pixels at a time in double precision, with the same
// operations in the same order as the scalar loops, so every sample comes out the same.

#include "plugins/colour/colormatrix/ColorMatrixKernel.h"

#include "foundation/platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace colour {

bool matrixRowsHaveAvx2() {
    return Vexa::Platform::cpuFeatures().avx2;
}

namespace {

// The coefficients broadcast once per row: the stores below go through vector types that may alias
// anything, so coefficients read from memory would be read again for every four pixels.
struct Coefficients {
    __m256d m[3][3];
};

__attribute__((target("avx2"))) inline Coefficients broadcast(const Matrix3& matrix) {
    Coefficients k;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            k.m[r][c] = _mm256_set1_pd(matrix.m[r][c]);
    return k;
}

// (M[c][1] g + M[c][0] r) + M[c][2] b, in this order.
__attribute__((target("avx2"))) inline __m256d product(const __m256d* m, __m256d r, __m256d g, __m256d b) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m[1], g), _mm256_mul_pd(m[0], r)), _mm256_mul_pd(m[2], b));
}

// Eight samples as 32-bit integers.
__attribute__((target("avx2"))) inline __m256i loadSamples(const unsigned short* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Eight samples less the offset as 32-bit integers: exact for the offsets the rows accept
// (kRowOffsetLimit). offset32 holds the offset in all eight lanes.
__attribute__((target("avx2"))) inline __m256i loadDifferences(const unsigned short* p, __m256i offset32) {
    return _mm256_sub_epi32(loadSamples(p), offset32);
}

// The eight differences as two sets of four doubles; every 32-bit integer is a double.
__attribute__((target("avx2"))) inline void toDoubles(__m256i v, __m256d& low, __m256d& high) {
    low = _mm256_cvtepi32_pd(_mm256_castsi256_si128(v));
    high = _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1));
}

__attribute__((target("avx2"))) inline void load8(const unsigned short* p, __m256i offset32, __m256d& low,
                                                  __m256d& high) {
    toDoubles(loadDifferences(p, offset32), low, high);
}

// Eight results truncated toward zero and limited to 0 ... 65535 as in the scalar store. Everything
// below 0 is limited by the saturating pack: a value in (-1, 0) truncates to 0, and any lower one to
// a negative integer, or to INT_MIN (NaN, or below -2^31), which the pack turns into 0 as well, so a
// value that the scalar loop limits to 0 before adding 0.5 gives the same sample. From 65535 on the
// pack limits too, as long as the value truncates to an integer below 2^31: bounded says that no
// value of the row can reach 2^31 (nor be NaN). Otherwise the values are limited to 65535 in double
// first (min keeps a NaN, whose conversion gives INT_MIN).
template <bool bounded>
__attribute__((target("avx2"))) inline void store8(unsigned short* p, __m256d low, __m256d high) {
    if (!bounded) {
        const __m256d top = _mm256_set1_pd(65535.0);
        low = _mm256_min_pd(top, low);
        high = _mm256_min_pd(top, high);
    }
    const __m128i a = _mm256_cvttpd_epi32(low);
    const __m128i b = _mm256_cvttpd_epi32(high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi32(a, b));
}

// The offsets whose differences with a sample fit 32-bit integers; rows with other offsets are left
// to the scalar loop.
const double kRowOffsetLimit = 1073741824.0;  // 2^30

// Values below 2^30 in magnitude truncate to 32-bit integers; the sums below stay far from it for
// every matrix and offset that pass, whatever the rounding.
const double kBoundedLimit = 1073741824.0;  // 2^30

// The largest |sample - offset|.
inline double largestDifference(double offset) {
    return std::max(std::fabs(offset), std::fabs(65535.0 - offset));
}

// True when no matrix result of a row can reach kBoundedLimit: every coefficient finite and, per
// output channel, the sum of |coefficient| times the largest difference, plus |offset + 0.5|, below it.
inline bool matrixBounded(const Matrix3& matrix, double offset, double scale) {
    const double v = largestDifference(offset);
    for (const auto& row : matrix.m) {
        const double sum = (std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2])) * v;
        // Written so that a NaN or an infinity fails the test.
        if (!(std::max(sum, v) * scale + std::fabs(offset) + 0.5 < kBoundedLimit))
            return false;
    }
    return true;
}

template <bool bounded>
__attribute__((target("avx2"))) inline int matrixRow(const MatrixRow& row, int width, const Matrix3& matrix,
                                                     double offset) {
    const Coefficients k = broadcast(matrix);
    const __m256i offset32 = _mm256_set1_epi32(static_cast<int>(offset));
    const __m256d bias = _mm256_set1_pd(offset + 0.5);
    // The row pointers in locals: read through the row, they would be read again after every store.
    const unsigned short* const ins[3] = {row.r, row.g, row.b};
    unsigned short* const outs[3] = {row.outR, row.outG, row.outB};
    const int n = width & ~7;
    for (int c = 0; c < n; c += 8) {
        __m256d r0, r1, g0, g1, b0, b1;
        load8(ins[0] + c, offset32, r0, r1);
        load8(ins[1] + c, offset32, g0, g1);
        load8(ins[2] + c, offset32, b0, b1);
        for (int ch = 0; ch < 3; ++ch)
            store8<bounded>(outs[ch] + c, _mm256_add_pd(product(k.m[ch], r0, g0, b0), bias),
                            _mm256_add_pd(product(k.m[ch], r1, g1, b1), bias));
    }
    return n;
}

} // namespace

MatrixRowAvx2 colourMatrixRowFormAvx2(const Matrix3& matrix, double offset) {
    if (!(std::fabs(offset) < kRowOffsetLimit)) return nullptr;
    if (matrixBounded(matrix, offset, 1.0)) return &matrixRow<true>;
    return &matrixRow<false>;
}

MatrixRowAvx2 colourMatrixRowFormAvx512(const Matrix3& matrix, double offset) {
    if (!(std::fabs(offset) < kRowOffsetLimit)) return nullptr;
    return colourMatrixRowAvx512(matrixBounded(matrix, offset, 1.0));
}

int colourMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix, double offset) {
    const MatrixRowAvx2 form = colourMatrixRowFormAvx2(matrix, offset);
    return form != nullptr ? form(row, width, matrix, offset) : 0;
}

namespace {

// The per-row constants of the adaptive blend.
struct AdaptiveConstants {
    __m256d d, half, zero, one, low, high, span, gain, scale;
};

// The blended channels x of four pixels made ready for the store: x (scaled below 0 when
// scaleNegatives) + d + 0.5. The scalar loop limits x + d to 0 ... 65535 before adding 0.5; the
// store's limits give the same samples without it. With a data offset of 0 (zeroOffset), x + d is x
// itself but for the sign of a zero, which the + 0.5 takes away: that addition is left out.
template <bool scaleNegatives, bool zeroOffset>
__attribute__((target("avx2"))) inline void finishFour(const AdaptiveConstants& a, const __m256d x[3], __m256d out[3]) {
    for (int ch = 0; ch < 3; ++ch) {
        __m256d y = x[ch];
        if (scaleNegatives)
            y = _mm256_blendv_pd(y, _mm256_mul_pd(y, a.gain), _mm256_cmp_pd(y, a.zero, _CMP_LT_OQ));
        if (!zeroOffset) y = _mm256_add_pd(y, a.d);
        out[ch] = _mm256_add_pd(y, a.half);
    }
}

// Four pixels whose weight t is 0: (1 - 0) m + 0 v is m itself, to the bit (but the sign of a zero,
// which the offset and the rounding term take away).
template <bool scaleNegatives, bool zeroOffset>
__attribute__((target("avx2"))) inline void matrixFour(const AdaptiveConstants& a, const Coefficients& k,
                                                       const __m256d v[3], __m256d out[3]) {
    __m256d x[3];
    for (int ch = 0; ch < 3; ++ch)
        x[ch] = product(k.m[ch], v[0], v[1], v[2]);
    finishFour<scaleNegatives, zeroOffset>(a, x, out);
}

// Four pixels of the adaptive blend with the saturation and the weight computed as in the scalar
// loop.
template <bool scaleNegatives, bool zeroOffset>
__attribute__((target("avx2"))) inline void blendFour(const AdaptiveConstants& a, const Coefficients& k,
                                                      const __m256d v[3], __m256d out[3]) {
    const __m256d rg = _mm256_sub_pd(v[0], v[1]);
    const __m256d bg = _mm256_sub_pd(v[2], v[1]);
    const __m256d rb = _mm256_sub_pd(v[0], v[2]);
    const __m256d s = _mm256_mul_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(rg, rg), _mm256_mul_pd(bg, bg)), _mm256_mul_pd(rb, rb)), a.scale);
    const __m256d aboveLow = _mm256_cmp_pd(s, a.low, _CMP_GT_OQ);
    if (_mm256_movemask_pd(aboveLow) == 0) {
        matrixFour<scaleNegatives, zeroOffset>(a, k, v, out);
        return;
    }
    // 0 up to low, the ramp below high, 1 from high on.
    const __m256d ramp = _mm256_div_pd(_mm256_sub_pd(s, a.low), a.span);
    const __m256d belowHigh = _mm256_cmp_pd(s, a.high, _CMP_LT_OQ);
    const __m256d t = _mm256_and_pd(aboveLow, _mm256_blendv_pd(a.one, ramp, belowHigh));
    const __m256d keep = _mm256_sub_pd(a.one, t);
    __m256d x[3];
    for (int ch = 0; ch < 3; ++ch)
        x[ch] = _mm256_add_pd(_mm256_mul_pd(keep, product(k.m[ch], v[0], v[1], v[2])), _mm256_mul_pd(t, v[ch]));
    finishFour<scaleNegatives, zeroOffset>(a, x, out);
}

// The saturation's sum of squares Q = (r - g)^2 + (b - g)^2 + (r - b)^2 of eight pixels in single
// precision, from the exact integer differences. Q is an integer below 2^35 that the scalar loop
// holds exactly; the float sum of the three non-negative terms lies within a factor (1 - 2^-24)^3 of
// it, so Q <= Qf (1 + 4 * 2^-24).
// Returns a bit per pixel (bit i for column i of the eight), set where Qf exceeds limit.
__attribute__((target("avx2"))) inline int sumsAbove(__m256i r, __m256i g, __m256i b, __m256 limit) {
    const __m256 rg = _mm256_cvtepi32_ps(_mm256_sub_epi32(r, g));
    const __m256 bg = _mm256_cvtepi32_ps(_mm256_sub_epi32(b, g));
    const __m256 rb = _mm256_cvtepi32_ps(_mm256_sub_epi32(r, b));
    const __m256 q = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rg, rg), _mm256_mul_ps(bg, bg)), _mm256_mul_ps(rb, rb));
    return _mm256_movemask_ps(_mm256_cmp_ps(q, limit, _CMP_GT_OQ));
}

}  // namespace

// The largest float F for which a float sum of squares Qf <= F (sumsAbove) guarantees s <= low
// for the scalar loop's saturation s = fl(Q k), k = 1 / (2 * 65535^2) as a double: from
// Q <= Qf (1 + 4 * 2^-24) and F <= (low / k) (1 - 2^-21) (both roundings included) follows
// Q k (1 + 2^-53) <= low, so s <= low and the pixel's weight is 0. -1 for a low threshold below 0
// (no pixel qualifies; the saturation is never negative).
float adaptiveSquareSumLimit(double low) {
    if (!(low >= 0.0))
        return -1.0f;
    const double limit = low / 1.1641887462193043e-10 * (1.0 - 1.0 / 2097152.0);
    if (limit >= static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    float f = static_cast<float>(limit);
    if (static_cast<double>(f) > limit)
        f = std::nextafter(f, 0.0f);
    return f;
}

// The largest spread D (the largest of a pixel's three samples less the smallest) for which
// D <= limit guarantees s <= low: the two smaller differences of the three add up to D, so
// Q <= D^2 + D^2 = 2 D^2, and 2 D^2 <= (low / k) (1 - 2^-21) gives s <= low as above. -1 for a low
// threshold below 0 (no pixel qualifies), 65535 where every spread does.
int adaptiveSpreadLimit(double low) {
    if (!(low >= 0.0)) return -1;
    const double limit = low / 1.1641887462193043e-10 * (1.0 - 1.0 / 2097152.0);
    if (limit >= 2.0 * 65535.0 * 65535.0) return 65535;
    // The square root rounded, then stepped to the largest D that passes (every product is exact).
    double d = std::floor(std::sqrt(limit / 2.0));
    while (d > 0.0 && 2.0 * d * d > limit) d -= 1.0;
    while (2.0 * (d + 1.0) * (d + 1.0) <= limit) d += 1.0;
    return static_cast<int>(d);
}

namespace {

// scaleNegatives, bounded and zeroOffset are decided once per row: with a negative value gain of 1
// the product would change nothing, bounded leaves the upper limit to the store's pack, and with a
// data offset of 0 neither the differences nor the finish need it.
template <bool scaleNegatives, bool bounded, bool zeroOffset>
__attribute__((target("avx2"))) inline int adaptiveRow(const MatrixRow& row, int width, const Matrix3& matrix,
                                                       double offset, double low, double high, double negativeGain) {
    const Coefficients k = broadcast(matrix);
    const __m256i offset32 = _mm256_set1_epi32(static_cast<int>(offset));
    const AdaptiveConstants a = {_mm256_set1_pd(offset), _mm256_set1_pd(0.5),          _mm256_setzero_pd(),
                                 _mm256_set1_pd(1.0),    _mm256_set1_pd(low),          _mm256_set1_pd(high),
                                 _mm256_set1_pd(high - low), _mm256_set1_pd(negativeGain),
                                 _mm256_set1_pd(1.1641887462193043e-10)};
    const __m256 limit = _mm256_set1_ps(adaptiveSquareSumLimit(low));
    // The row pointers in locals: read through the row, they would be read again after every store.
    const unsigned short* const ins[3] = {row.r, row.g, row.b};
    unsigned short* const outs[3] = {row.outR, row.outG, row.outB};
    const int n = width & ~7;
    for (int c = 0; c < n; c += 8) {
        const __m256i r = zeroOffset ? loadSamples(ins[0] + c) : loadDifferences(ins[0] + c, offset32);
        const __m256i g = zeroOffset ? loadSamples(ins[1] + c) : loadDifferences(ins[1] + c, offset32);
        const __m256i b = zeroOffset ? loadSamples(ins[2] + c) : loadDifferences(ins[2] + c, offset32);
        __m256d v0[3], v1[3], x0[3], x1[3];
        toDoubles(r, v0[0], v1[0]);
        toDoubles(g, v0[1], v1[1]);
        toDoubles(b, v0[2], v1[2]);
        // Most pixels are far below the low threshold: the single-precision test settles them four
        // at a time, and only where it cannot the saturation is computed as the scalar loop does.
        const int above = sumsAbove(r, g, b, limit);
        if ((above & 0x0F) == 0)
            matrixFour<scaleNegatives, zeroOffset>(a, k, v0, x0);
        else
            blendFour<scaleNegatives, zeroOffset>(a, k, v0, x0);
        if ((above & 0xF0) == 0)
            matrixFour<scaleNegatives, zeroOffset>(a, k, v1, x1);
        else
            blendFour<scaleNegatives, zeroOffset>(a, k, v1, x1);
        for (int ch = 0; ch < 3; ++ch)
            store8<bounded>(outs[ch] + c, x0[ch], x1[ch]);
    }
    return n;
}

}  // namespace

namespace {

// Whether the vector rows take the settings, and how: scaleNegatives and bounded.
bool adaptiveRowSettings(const Matrix3& matrix, double offset, double low, double high, double negativeGain,
                         bool& scaleNegatives, bool& bounded) {
    // A low threshold that is not a number gives every pixel the weight 1 in the scalar loop, but
    // would let the vector row take the weight-0 shortcut: such rows are left to the scalar loop.
    if (!(std::fabs(offset) < kRowOffsetLimit) || std::isnan(low)) return false;
    // The blend of the matrix result and the sample lies between the two; a finite threshold pair
    // keeps the weight a number in 0 ... 1.
    bounded = std::isfinite(low) && std::isfinite(high) &&
              matrixBounded(matrix, offset, std::max(1.0, std::fabs(negativeGain)));
    // With a negative value gain of 1 the product would change nothing.
    scaleNegatives = negativeGain != 1.0;
    return true;
}

}  // namespace

AdaptiveRowAvx2 adaptiveMatrixRowFormAvx2(const Matrix3& matrix, double offset, double low, double high,
                                          double negativeGain) {
    bool scaleNegatives = false, bounded = false;
    if (!adaptiveRowSettings(matrix, offset, low, high, negativeGain, scaleNegatives, bounded)) return nullptr;
    if (offset == 0.0) {
        if (!scaleNegatives) return bounded ? &adaptiveRow<false, true, true> : &adaptiveRow<false, false, true>;
        return bounded ? &adaptiveRow<true, true, true> : &adaptiveRow<true, false, true>;
    }
    if (!scaleNegatives) return bounded ? &adaptiveRow<false, true, false> : &adaptiveRow<false, false, false>;
    return bounded ? &adaptiveRow<true, true, false> : &adaptiveRow<true, false, false>;
}

AdaptiveRowAvx2 adaptiveMatrixRowFormAvx512(const Matrix3& matrix, double offset, double low, double high,
                                            double negativeGain) {
    bool scaleNegatives = false, bounded = false;
    if (!adaptiveRowSettings(matrix, offset, low, high, negativeGain, scaleNegatives, bounded)) return nullptr;
    return adaptiveMatrixRowAvx512(scaleNegatives, bounded, offset == 0.0);
}

int adaptiveMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix, double offset, double low,
                          double high, double negativeGain) {
    const AdaptiveRowAvx2 form = adaptiveMatrixRowFormAvx2(matrix, offset, low, high, negativeGain);
    return form != nullptr ? form(row, width, matrix, offset, low, high, negativeGain) : 0;
}

} // namespace colour

#else

namespace colour {

bool matrixRowsHaveAvx2() {
    return false;
}

MatrixRowAvx2 colourMatrixRowFormAvx2(const Matrix3&, double) {
    return nullptr;
}

AdaptiveRowAvx2 adaptiveMatrixRowFormAvx2(const Matrix3&, double, double, double, double) {
    return nullptr;
}

MatrixRowAvx2 colourMatrixRowFormAvx512(const Matrix3&, double) {
    return nullptr;
}

AdaptiveRowAvx2 adaptiveMatrixRowFormAvx512(const Matrix3&, double, double, double, double) {
    return nullptr;
}

float adaptiveSquareSumLimit(double) {
    return -1.0f;
}

int adaptiveSpreadLimit(double) {
    return -1;
}

int colourMatrixRowAvx2(const MatrixRow&, int, const Matrix3&, double) {
    return 0;
}

int adaptiveMatrixRowAvx2(const MatrixRow&, int, const Matrix3&, double, double, double, double) {
    return 0;
}

} // namespace colour

#endif
