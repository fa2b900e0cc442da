// AVX2 rows of the colour matrix kernels: four pixels at a time in double precision, with the same
// operations in the same order as the scalar loops, so every sample comes out the same.

#include "plugins/colour/colormatrix/ColorMatrixKernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace colour {

namespace {

__attribute__((target("avx2"))) inline __m256d load4(const unsigned short* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(v));
}

// Limited to 0 ... 65535 (a NaN gives 0, as in the scalar store), truncated and stored.
__attribute__((target("avx2"))) inline void store4(unsigned short* p, __m256d x) {
    const __m256d limited = _mm256_min_pd(_mm256_max_pd(x, _mm256_setzero_pd()), _mm256_set1_pd(65535.0));
    const __m128i i = _mm256_cvttpd_epi32(limited);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi32(i, i));
}

// (M[c][1] g + M[c][0] r) + M[c][2] b, in this order.
__attribute__((target("avx2"))) inline __m256d product(const double* m, __m256d r, __m256d g, __m256d b) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m[1]), g), _mm256_mul_pd(_mm256_set1_pd(m[0]), r)),
                         _mm256_mul_pd(_mm256_set1_pd(m[2]), b));
}

} // namespace

bool matrixRowsHaveAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) int colourMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix,
                                                        double offset) {
    const __m256d d = _mm256_set1_pd(offset);
    const __m256d bias = _mm256_set1_pd(offset + 0.5);
    const int n = width & ~3;
    for (int c = 0; c < n; c += 4) {
        const __m256d r = _mm256_sub_pd(load4(row.r + c), d);
        const __m256d g = _mm256_sub_pd(load4(row.g + c), d);
        const __m256d b = _mm256_sub_pd(load4(row.b + c), d);
        store4(row.outR + c, _mm256_add_pd(product(matrix.m[0], r, g, b), bias));
        store4(row.outG + c, _mm256_add_pd(product(matrix.m[1], r, g, b), bias));
        store4(row.outB + c, _mm256_add_pd(product(matrix.m[2], r, g, b), bias));
    }
    return n;
}

__attribute__((target("avx2"))) int adaptiveMatrixRowAvx2(const MatrixRow& row, int width, const Matrix3& matrix,
                                                          double offset, double low, double high,
                                                          double negativeGain) {
    const __m256d d = _mm256_set1_pd(offset);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d lowV = _mm256_set1_pd(low);
    const __m256d highV = _mm256_set1_pd(high);
    const __m256d span = _mm256_set1_pd(high - low);
    const __m256d gain = _mm256_set1_pd(negativeGain);
    const __m256d scale = _mm256_set1_pd(1.1641887462193043e-10);
    unsigned short* outs[3] = {row.outR, row.outG, row.outB};
    const int n = width & ~3;
    for (int c = 0; c < n; c += 4) {
        const __m256d v[3] = {_mm256_sub_pd(load4(row.r + c), d), _mm256_sub_pd(load4(row.g + c), d),
                              _mm256_sub_pd(load4(row.b + c), d)};
        const __m256d rg = _mm256_sub_pd(v[0], v[1]);
        const __m256d bg = _mm256_sub_pd(v[2], v[1]);
        const __m256d rb = _mm256_sub_pd(v[0], v[2]);
        const __m256d s = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(rg, rg), _mm256_mul_pd(bg, bg)), _mm256_mul_pd(rb, rb)), scale);
        // 0 up to low, the ramp below high, 1 from high on.
        const __m256d ramp = _mm256_div_pd(_mm256_sub_pd(s, lowV), span);
        const __m256d aboveLow = _mm256_cmp_pd(s, lowV, _CMP_GT_OQ);
        const __m256d belowHigh = _mm256_cmp_pd(s, highV, _CMP_LT_OQ);
        const __m256d t = _mm256_and_pd(aboveLow, _mm256_blendv_pd(one, ramp, belowHigh));
        const __m256d keep = _mm256_sub_pd(one, t);
        for (int ch = 0; ch < 3; ++ch) {
            __m256d x = _mm256_add_pd(_mm256_mul_pd(keep, product(matrix.m[ch], v[0], v[1], v[2])),
                                      _mm256_mul_pd(t, v[ch]));
            x = _mm256_blendv_pd(x, _mm256_mul_pd(x, gain), _mm256_cmp_pd(x, zero, _CMP_LT_OQ));
            const __m256d limited =
                _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(x, d), zero), _mm256_set1_pd(65535.0));
            store4(outs[ch] + c, _mm256_add_pd(limited, half));
        }
    }
    return n;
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
