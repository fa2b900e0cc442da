// AVX2 rows of the colour matrix kernels: four pixels at a time in double precision, with the same
// operations in the same order as the scalar loops, so every sample comes out the same.

#include "plugins/colour/colormatrix/ColorMatrixKernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace colour {

namespace {

// 2^52 as the bits of a double: OR-ing an integer below 2^52 into its mantissa gives 2^52 + v.
const long long kTwo52Bits = 0x4330000000000000LL;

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

} // namespace

bool matrixRowsHaveAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight samples less the offset, as two sets of four: (2^52 + v) - (2^52 + d), exact for every
// sample and any offset below 2^51 in magnitude. biasedOffset is 2^52 + d.
__attribute__((target("avx2"))) inline void load8(const unsigned short* p, __m256d biasedOffset, __m256d& low,
                                                  __m256d& high) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m256i two52 = _mm256_set1_epi64x(kTwo52Bits);
    low = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_cvtepu16_epi64(v), two52)), biasedOffset);
    high = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_cvtepu16_epi64(_mm_srli_si128(v, 8)), two52)),
                         biasedOffset);
}

// Eight results truncated toward zero and limited to 0 ... 65535 as in the scalar store: values from
// 65535 on are limited in double (min keeps a NaN, whose conversion gives INT_MIN), everything below
// 0 by the saturating pack, which turns INT_MIN into 0 too. Values in (-1, 0) truncate to 0 as well,
// so a value that the scalar loop limits to 0 before adding 0.5 gives the same sample.
__attribute__((target("avx2"))) inline void store8(unsigned short* p, __m256d low, __m256d high) {
    const __m256d top = _mm256_set1_pd(65535.0);
    const __m128i a = _mm256_cvttpd_epi32(_mm256_min_pd(top, low));
    const __m128i b = _mm256_cvttpd_epi32(_mm256_min_pd(top, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi32(a, b));
}

__attribute__((target("avx2"))) int colourMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix,
                                                        double offset) {
    const Coefficients k = broadcast(matrix);
    const __m256d biasedOffset = _mm256_set1_pd(4503599627370496.0 + offset);
    const __m256d bias = _mm256_set1_pd(offset + 0.5);
    const int n = width & ~7;
    for (int c = 0; c < n; c += 8) {
        __m256d r0, r1, g0, g1, b0, b1;
        load8(row.r + c, biasedOffset, r0, r1);
        load8(row.g + c, biasedOffset, g0, g1);
        load8(row.b + c, biasedOffset, b0, b1);
        unsigned short* outs[3] = {row.outR + c, row.outG + c, row.outB + c};
        for (int ch = 0; ch < 3; ++ch)
            store8(outs[ch], _mm256_add_pd(product(k.m[ch], r0, g0, b0), bias),
                   _mm256_add_pd(product(k.m[ch], r1, g1, b1), bias));
    }
    return n;
}

namespace {

// scaleNegatives is decided once per row: with a negative value gain of 1 the product would change
// nothing.
// The per-row constants of the adaptive blend.
struct AdaptiveConstants {
    __m256d d, half, zero, one, low, high, span, gain, scale;
};

// Four pixels of the adaptive blend, each channel ready for the store: x (scaled below 0 when
// scaleNegatives) + d + 0.5. The scalar loop limits x + d to 0 ... 65535 before adding 0.5; the
// store's limits give the same samples without it.
template <bool scaleNegatives>
__attribute__((target("avx2"))) inline void blendFour(const AdaptiveConstants& a, const Coefficients& k,
                                                      const __m256d v[3], __m256d out[3]) {
    const __m256d rg = _mm256_sub_pd(v[0], v[1]);
    const __m256d bg = _mm256_sub_pd(v[2], v[1]);
    const __m256d rb = _mm256_sub_pd(v[0], v[2]);
    const __m256d s = _mm256_mul_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(rg, rg), _mm256_mul_pd(bg, bg)), _mm256_mul_pd(rb, rb)), a.scale);
    const __m256d aboveLow = _mm256_cmp_pd(s, a.low, _CMP_GT_OQ);
    __m256d x[3];
    if (_mm256_movemask_pd(aboveLow) == 0) {
        // t = 0 in all four: (1 - 0) m + 0 v is m itself, to the bit (but the sign of a zero).
        for (int ch = 0; ch < 3; ++ch)
            x[ch] = product(k.m[ch], v[0], v[1], v[2]);
    } else {
        // 0 up to low, the ramp below high, 1 from high on.
        const __m256d ramp = _mm256_div_pd(_mm256_sub_pd(s, a.low), a.span);
        const __m256d belowHigh = _mm256_cmp_pd(s, a.high, _CMP_LT_OQ);
        const __m256d t = _mm256_and_pd(aboveLow, _mm256_blendv_pd(a.one, ramp, belowHigh));
        const __m256d keep = _mm256_sub_pd(a.one, t);
        for (int ch = 0; ch < 3; ++ch)
            x[ch] = _mm256_add_pd(_mm256_mul_pd(keep, product(k.m[ch], v[0], v[1], v[2])), _mm256_mul_pd(t, v[ch]));
    }
    for (int ch = 0; ch < 3; ++ch) {
        __m256d y = x[ch];
        if (scaleNegatives)
            y = _mm256_blendv_pd(y, _mm256_mul_pd(y, a.gain), _mm256_cmp_pd(y, a.zero, _CMP_LT_OQ));
        out[ch] = _mm256_add_pd(_mm256_add_pd(y, a.d), a.half);
    }
}

// scaleNegatives is decided once per row: with a negative value gain of 1 the product would change
// nothing.
template <bool scaleNegatives>
__attribute__((target("avx2"))) inline int adaptiveRow(const MatrixRow& row, int width, const Matrix3& matrix,
                                                       double offset, double low, double high, double negativeGain) {
    const Coefficients k = broadcast(matrix);
    const __m256d biasedOffset = _mm256_set1_pd(4503599627370496.0 + offset);
    const AdaptiveConstants a = {_mm256_set1_pd(offset), _mm256_set1_pd(0.5),          _mm256_setzero_pd(),
                                 _mm256_set1_pd(1.0),    _mm256_set1_pd(low),          _mm256_set1_pd(high),
                                 _mm256_set1_pd(high - low), _mm256_set1_pd(negativeGain),
                                 _mm256_set1_pd(1.1641887462193043e-10)};
    unsigned short* outs[3] = {row.outR, row.outG, row.outB};
    const int n = width & ~7;
    for (int c = 0; c < n; c += 8) {
        __m256d v0[3], v1[3], x0[3], x1[3];
        load8(row.r + c, biasedOffset, v0[0], v1[0]);
        load8(row.g + c, biasedOffset, v0[1], v1[1]);
        load8(row.b + c, biasedOffset, v0[2], v1[2]);
        blendFour<scaleNegatives>(a, k, v0, x0);
        blendFour<scaleNegatives>(a, k, v1, x1);
        for (int ch = 0; ch < 3; ++ch)
            store8(outs[ch] + c, x0[ch], x1[ch]);
    }
    return n;
}

} // namespace

int adaptiveMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix, double offset, double low,
                          double high, double negativeGain) {
    if (negativeGain == 1.0)
        return adaptiveRow<false>(row, width, matrix, offset, low, high, negativeGain);
    return adaptiveRow<true>(row, width, matrix, offset, low, high, negativeGain);
}

} // namespace colour

#else

namespace colour {

bool matrixRowsHaveAvx2() {
    return false;
}

int colourMatrixRowAvx2(const MatrixRow&, int, const Matrix3&, double) {
    return 0;
}

int adaptiveMatrixRowAvx2(const MatrixRow&, int, const Matrix3&, double, double, double, double) {
    return 0;
}

} // namespace colour

#endif
