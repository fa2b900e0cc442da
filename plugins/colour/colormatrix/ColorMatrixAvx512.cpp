// AVX-512 rows of the colour matrix kernels: eight pixels in one register of eight doubles, with the
// same operations in the same order as the scalar loops (and the AVX2 rows), so every sample comes
// out the same. Which settings may take them is decided with the AVX2 rows (ColorMatrixAvx2.cpp):
// the limits are the same.

#include "plugins/colour/colormatrix/ColorMatrixKernel.h"

#include <cstdint>

#include "foundation/platform/CpuFeatures.h"
#include "imagelib/LutLookUp.h"

#if defined(__x86_64__) || defined(__i386__)

// GCC 12's AVX-512 conversion intrinsics start from an "undefined" register that it then reports
// as maybe used uninitialized; every lane of those registers is written.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define KORVANE_AVX512 __attribute__((target("avx2,avx512f")))

namespace colour {

// The rows use AVX-512 F (and AVX2 on 256-bit registers); the processor's features name it with BW.
bool matrixRowsHaveAvx512() {
    return Vexa::Platform::cpuFeatures().avx512bw;
}

namespace {

struct Coefficients {
    __m512d m[3][3];
};

KORVANE_AVX512 inline Coefficients broadcast(const Matrix3& matrix) {
    Coefficients k;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) k.m[r][c] = _mm512_set1_pd(matrix.m[r][c]);
    return k;
}

// (M[c][1] g + M[c][0] r) + M[c][2] b, in this order.
KORVANE_AVX512 inline __m512d product(const __m512d* m, __m512d r, __m512d g, __m512d b) {
    return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(m[1], g), _mm512_mul_pd(m[0], r)), _mm512_mul_pd(m[2], b));
}

// Eight samples less the offset as 32-bit integers (exact for the offsets the rows accept).
template <bool zeroOffset>
KORVANE_AVX512 inline __m256i loadDifferences(const unsigned short* p, __m256i offset32) {
    const __m256i wide = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return zeroOffset ? wide : _mm256_sub_epi32(wide, offset32);
}

// 2^52 as a double: for an integer v in [0, 2^32), the double whose bits are those of 2^52 with v in
// the low bits of the mantissa is 2^52 + v exactly.
const double kTwoTo52 = 4503599627370496.0;
const long long kTwoTo52Bits = 0x4330000000000000LL;

// Eight samples less the offset as doubles, without a conversion: (2^52 + sample) - (2^52 + offset)
// is an integer of magnitude below 2^31, which the subtraction gives exactly, so the values are those
// of the converted 32-bit differences. shiftedOffset: 2^52 + offset in every lane (exact for the
// offsets the rows accept).
KORVANE_AVX512 inline __m512d loadDifferencesAsDoubles(const unsigned short* p, __m512i twoTo52,
                                                       __m512d shiftedOffset) {
    const __m512i wide = _mm512_cvtepu16_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(wide, twoTo52)), shiftedOffset);
}

// Eight results truncated toward zero and limited to 0 ... 65535 exactly as the AVX2 rows' store:
// the conversion gives INT_MIN for what does not fit (and NaN), the saturating pack limits below 0
// and from 65535 on; unless bounded, the values are limited to 65535 in double first (min keeps a
// NaN).
template <bool bounded>
KORVANE_AVX512 inline void store8(unsigned short* p, __m512d x) {
    if (!bounded) x = _mm512_min_pd(_mm512_set1_pd(65535.0), x);
    const __m256i i = _mm512_cvttpd_epi32(x);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi32(_mm256_castsi256_si128(i), _mm256_extracti128_si256(i, 1)));
}

// Sixteen results, x0 for the first eight columns and x1 for the next, stored as store8 stores
// them: the saturating pack of the two sets of 32-bit integers puts their words in the order
// x0[0..3], x1[0..3], x0[4..7], x1[4..7], which the permutation of 64-bit quarters puts right.
template <bool bounded>
KORVANE_AVX512 inline void store16(unsigned short* p, __m512d x0, __m512d x1) {
    if (!bounded) {
        x0 = _mm512_min_pd(_mm512_set1_pd(65535.0), x0);
        x1 = _mm512_min_pd(_mm512_set1_pd(65535.0), x1);
    }
    const __m256i words = _mm256_packus_epi32(_mm512_cvttpd_epi32(x0), _mm512_cvttpd_epi32(x1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute4x64_epi64(words, 0xD8));
}

// A row with a table looks its stored results up kLookUpLag columns behind the ones it computes:
// the lookups' loads then depend on stores of earlier columns, not on the arithmetic in flight, and
// overlap with it. In place, a looked-up column has been read for the last time.
constexpr int kLookUpLag = 64;

// Columns [from, to) of the three out rows through the table, eight at a time (to - from a
// multiple of 8).
KORVANE_AVX512 inline void lookUpColumns(unsigned short* const outs[3], int from, int to, const std::uint16_t* table) {
    for (int ch = 0; ch < 3; ++ch)
        for (int c = from; c < to; c += 8) Orvik::lookUpEight(outs[ch] + c, outs[ch] + c, table);
}

// The rows go sixteen columns at a time (one store of sixteen samples per channel, fewer
// instructions than two of eight), the last eight columns of a width of 8 (mod 16) on their own.
// lookup: the results go through row.table (see kLookUpLag).
template <bool bounded, bool lookup>
KORVANE_AVX512 int matrixRowOf(const MatrixRow& row, int width, const Matrix3& matrix, double offset) {
    const Coefficients k = broadcast(matrix);
    const __m512i twoTo52 = _mm512_set1_epi64(kTwoTo52Bits);
    const __m512d shiftedOffset = _mm512_set1_pd(kTwoTo52 + offset);
    const __m512d bias = _mm512_set1_pd(offset + 0.5);
    const unsigned short* const ins[3] = {row.r, row.g, row.b};
    unsigned short* const outs[3] = {row.outR, row.outG, row.outB};
    const int n = width & ~7;
    int c = 0;
    for (; c + 16 <= n; c += 16) {
        __m512d v[2][3];
        for (int half = 0; half < 2; ++half)
            for (int ch = 0; ch < 3; ++ch)
                v[half][ch] = loadDifferencesAsDoubles(ins[ch] + c + 8 * half, twoTo52, shiftedOffset);
        for (int ch = 0; ch < 3; ++ch)
            store16<bounded>(outs[ch] + c, _mm512_add_pd(product(k.m[ch], v[0][0], v[0][1], v[0][2]), bias),
                             _mm512_add_pd(product(k.m[ch], v[1][0], v[1][1], v[1][2]), bias));
        if (lookup && c >= kLookUpLag) lookUpColumns(outs, c - kLookUpLag, c - kLookUpLag + 16, row.table);
    }
    if (c < n) {
        const __m512d r = loadDifferencesAsDoubles(ins[0] + c, twoTo52, shiftedOffset);
        const __m512d g = loadDifferencesAsDoubles(ins[1] + c, twoTo52, shiftedOffset);
        const __m512d b = loadDifferencesAsDoubles(ins[2] + c, twoTo52, shiftedOffset);
        for (int ch = 0; ch < 3; ++ch) store8<bounded>(outs[ch] + c, _mm512_add_pd(product(k.m[ch], r, g, b), bias));
    }
    if (lookup) lookUpColumns(outs, c > kLookUpLag ? c - kLookUpLag : 0, n, row.table);
    return n;
}

template <bool bounded>
KORVANE_AVX512 int matrixRow(const MatrixRow& row, int width, const Matrix3& matrix, double offset) {
    return row.table != nullptr ? matrixRowOf<bounded, true>(row, width, matrix, offset)
                                : matrixRowOf<bounded, false>(row, width, matrix, offset);
}

struct AdaptiveConstants {
    __m512d d, half, zero, one, low, high, span, gain, scale;
};

// x (scaled below 0 when scaleNegatives) + d + 0.5, as the AVX2 rows finish a pixel. With a data
// offset of 0, x + d is x itself (but the sign of a zero, which the + 0.5 takes away), so that
// addition is left out.
template <bool scaleNegatives, bool zeroOffset>
KORVANE_AVX512 inline __m512d finish(const AdaptiveConstants& a, __m512d x) {
    if (scaleNegatives) x = _mm512_mask_mul_pd(x, _mm512_cmp_pd_mask(x, a.zero, _CMP_LT_OQ), x, a.gain);
    if (!zeroOffset) x = _mm512_add_pd(x, a.d);
    return _mm512_add_pd(x, a.half);
}

// Eight pixels of the adaptive blend, the saturation and the weight computed as in the scalar loop;
// where no weight is above 0 the matrix result alone, as the AVX2 rows do. Returns whether a weight
// is above 0.
template <bool scaleNegatives, bool zeroOffset>
KORVANE_AVX512 inline bool blendEight(const AdaptiveConstants& a, const Coefficients& k, const __m512d v[3],
                                      bool maybeAboveLow, __m512d out[3]) {
    __mmask8 aboveLow = 0;
    __m512d s = a.zero;
    if (maybeAboveLow) {
        const __m512d rg = _mm512_sub_pd(v[0], v[1]);
        const __m512d bg = _mm512_sub_pd(v[2], v[1]);
        const __m512d rb = _mm512_sub_pd(v[0], v[2]);
        s = _mm512_mul_pd(
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(rg, rg), _mm512_mul_pd(bg, bg)), _mm512_mul_pd(rb, rb)), a.scale);
        aboveLow = _mm512_cmp_pd_mask(s, a.low, _CMP_GT_OQ);
    }
    if (aboveLow == 0) {
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = finish<scaleNegatives, zeroOffset>(a, product(k.m[ch], v[0], v[1], v[2]));
        return false;
    }
    // 0 up to low, the ramp below high, 1 from high on.
    const __m512d ramp = _mm512_div_pd(_mm512_sub_pd(s, a.low), a.span);
    const __mmask8 belowHigh = _mm512_cmp_pd_mask(s, a.high, _CMP_LT_OQ);
    const __m512d t = _mm512_maskz_mov_pd(aboveLow, _mm512_mask_blend_pd(belowHigh, a.one, ramp));
    const __m512d keep = _mm512_sub_pd(a.one, t);
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = finish<scaleNegatives, zeroOffset>(
            a, _mm512_add_pd(_mm512_mul_pd(keep, product(k.m[ch], v[0], v[1], v[2])), _mm512_mul_pd(t, v[ch])));
    return true;
}

// Whether one of eight pixels may lie above the low threshold: its spread, the largest of its three
// samples less the smallest, above limit (adaptiveSpreadLimit). The spread does not depend on the
// offset.
KORVANE_AVX512 inline bool anySpreadAbove(__m128i r, __m128i g, __m128i b, __m128i limit) {
    const __m128i spread = _mm_sub_epi16(_mm_max_epu16(_mm_max_epu16(r, g), b), _mm_min_epu16(_mm_min_epu16(r, g), b));
    const __m128i excess = _mm_subs_epu16(spread, limit);
    return !_mm_testz_si128(excess, excess);
}

// The spread test of anySpreadAbove on sixteen pixels from column c: two bits per pixel (a byte
// mask of its 16-bit lane), set where the pixel may lie above the low threshold; the low 16 bits
// for the first eight pixels.
KORVANE_AVX512 inline int spreadsAbove(const unsigned short* const ins[3], int c, __m256i limit) {
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ins[0] + c));
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ins[1] + c));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ins[2] + c));
    const __m256i spread =
        _mm256_sub_epi16(_mm256_max_epu16(_mm256_max_epu16(r, g), b), _mm256_min_epu16(_mm256_min_epu16(r, g), b));
    const __m256i within = _mm256_cmpeq_epi16(_mm256_subs_epu16(spread, limit), _mm256_setzero_si256());
    return ~_mm256_movemask_epi8(within);
}

template <bool scaleNegatives, bool bounded, bool zeroOffset, bool lookup>
KORVANE_AVX512 int adaptiveRowOf(const MatrixRow& row, int width, const Matrix3& matrix, double offset, double low,
                                 double high, double negativeGain) {
    const Coefficients k = broadcast(matrix);
    const __m256i offset32 = _mm256_set1_epi32(static_cast<int>(offset));
    const AdaptiveConstants a = {
        _mm512_set1_pd(offset),     _mm512_set1_pd(0.5),          _mm512_setzero_pd(),
        _mm512_set1_pd(1.0),        _mm512_set1_pd(low),          _mm512_set1_pd(high),
        _mm512_set1_pd(high - low), _mm512_set1_pd(negativeGain), _mm512_set1_pd(1.1641887462193043e-10)};
    // Where no pixel may take the shortcut (a low threshold below 0), every group's saturations are
    // computed.
    const int spreadLimit = adaptiveSpreadLimit(low);
    const bool everyGroup = spreadLimit < 0;
    const __m128i spread = _mm_set1_epi16(static_cast<short>(everyGroup ? 0 : spreadLimit));
    const unsigned short* const ins[3] = {row.r, row.g, row.b};
    unsigned short* const outs[3] = {row.outR, row.outG, row.outB};
    const int n = width & ~7;
    // Pixels with a weight above 0 come in areas: after a group with one, the next group's
    // saturations are computed without the spread test first.
    bool previousBlended = false;
    // Eight pixels from column c into x; maybeAbove: the spread test's answer for them.
    auto eight = [&](int c, bool maybeAbove, __m512d x[3]) KORVANE_AVX512 {
        const __m512d v[3] = {_mm512_cvtepi32_pd(loadDifferences<zeroOffset>(ins[0] + c, offset32)),
                              _mm512_cvtepi32_pd(loadDifferences<zeroOffset>(ins[1] + c, offset32)),
                              _mm512_cvtepi32_pd(loadDifferences<zeroOffset>(ins[2] + c, offset32))};
        previousBlended =
            blendEight<scaleNegatives, zeroOffset>(a, k, v, everyGroup || previousBlended || maybeAbove, x);
    };
    // Sixteen columns at a time, as in matrixRow, with one spread test for both groups of eight.
    const __m256i spread16 = _mm256_broadcastsi128_si256(spread);
    int c = 0;
    for (; c + 16 <= n; c += 16) {
        const int above = spreadsAbove(ins, c, spread16);
        __m512d x0[3], x1[3];
        eight(c, (above & 0xFFFF) != 0, x0);
        eight(c + 8, (above & 0xFFFF0000) != 0, x1);
        for (int ch = 0; ch < 3; ++ch) store16<bounded>(outs[ch] + c, x0[ch], x1[ch]);
        if (lookup && c >= kLookUpLag) lookUpColumns(outs, c - kLookUpLag, c - kLookUpLag + 16, row.table);
    }
    if (c < n) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ins[0] + c));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ins[1] + c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ins[2] + c));
        __m512d x[3];
        eight(c, anySpreadAbove(r, g, b, spread), x);
        for (int ch = 0; ch < 3; ++ch) store8<bounded>(outs[ch] + c, x[ch]);
    }
    if (lookup) lookUpColumns(outs, c > kLookUpLag ? c - kLookUpLag : 0, n, row.table);
    return n;
}

template <bool scaleNegatives, bool bounded, bool zeroOffset>
KORVANE_AVX512 int adaptiveRow(const MatrixRow& row, int width, const Matrix3& matrix, double offset, double low,
                               double high, double negativeGain) {
    return row.table != nullptr ? adaptiveRowOf<scaleNegatives, bounded, zeroOffset, true>(row, width, matrix, offset,
                                                                                           low, high, negativeGain)
                                : adaptiveRowOf<scaleNegatives, bounded, zeroOffset, false>(row, width, matrix, offset,
                                                                                            low, high, negativeGain);
}

}  // namespace

MatrixRowAvx2 colourMatrixRowAvx512(bool bounded) {
    return bounded ? &matrixRow<true> : &matrixRow<false>;
}

AdaptiveRowAvx2 adaptiveMatrixRowAvx512(bool scaleNegatives, bool bounded, bool zeroOffset) {
    if (zeroOffset) {
        if (scaleNegatives) return bounded ? &adaptiveRow<true, true, true> : &adaptiveRow<true, false, true>;
        return bounded ? &adaptiveRow<false, true, true> : &adaptiveRow<false, false, true>;
    }
    if (scaleNegatives) return bounded ? &adaptiveRow<true, true, false> : &adaptiveRow<true, false, false>;
    return bounded ? &adaptiveRow<false, true, false> : &adaptiveRow<false, false, false>;
}

}  // namespace colour

#else

namespace colour {

bool matrixRowsHaveAvx512() {
    return false;
}

MatrixRowAvx2 colourMatrixRowAvx512(bool) {
    return nullptr;
}

AdaptiveRowAvx2 adaptiveMatrixRowAvx512(bool, bool, bool) {
    return nullptr;
}

}  // namespace colour

#endif
