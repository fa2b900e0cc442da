// The AVX2 forms of the tap sums and of the overshoot limiter; each equals its scalar twin in
// TapSums.cpp bit for bit.

#include "plugins/scaling/TapSums.h"
#include "plugins/scaling/TapSumsInternal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>

namespace TapSums {

__attribute__((target("avx2"))) void weightedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n,
                                                      int shift, int count)
{
    const __m256i bias = _mm256_set1_epi32(offsetBias(w, n));
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const int pairs = (n + 1) / 2;
    __m256i wp[kMaxTaps / 2];
    for (int p = 0; p < pairs; ++p) wp[p] = _mm256_set1_epi32(tapPair(w, n, p));
    int c = 0;
    // unpacklo / unpackhi and packus all work within 128-bit lanes, so the packed result is back in
    // column order.
    for (; c + 16 <= count; c += 16) {
        __m256i lo = bias;
        __m256i hi = bias;
        for (int p = 0; p < pairs; ++p) {
            const __m256i a =
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p] + c)), flip);
            const __m256i b =
                2 * p + 1 < n
                    ? _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p + 1] + c)), flip)
                    : _mm256_setzero_si256();
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wp[p]));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wp[p]));
        }
        lo = _mm256_sra_epi32(lo, sh);
        hi = _mm256_sra_epi32(hi, sh);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), _mm256_packus_epi32(lo, hi));
    }
    if (c < count) {
        const uint16_t* tail[kMaxTaps];
        for (int t = 0; t < n; ++t) tail[t] = rows[t] + c;
        weightedRowsSse41(out + c, tail, w, n, shift, count - c);
    }
}

// Same values as polyphaseWindowsScalar, eight windows at a time. Output j = qY + r reads from
// qX + floor(r X / Y) - h with the taps of phase r; the tables below run r past Y so that eight
// consecutive outputs index them without wrapping. Windows j + k and j + k + 4 share a register, one
// per 128-bit lane, so that two rounds of horizontal adds leave outputs j .. j + 3 in the low lane and
// j + 4 .. j + 7 in the high one.
__attribute__((target("avx2"))) void polyphaseWindowsAvx2(uint16_t* out, const uint16_t* x, int j0, int j1, int X,
                                                          int Y, const int* const* rows, int n, int h, int shift)
{
    constexpr int kMaxPhases = 64;
    constexpr int kBlock = 8;
    if (Y > kMaxPhases || n > kMaxTaps || j1 - j0 < kBlock) {
        polyphaseWindowsSse41(out, x, j0, j1, X, Y, rows, n, h, shift);
        return;
    }
    const int loads = windowLoad(n) / 8;
    alignas(16) int16_t padded[kMaxPhases][kMaxTaps] = {};
    int32_t sums[kMaxPhases];
    for (int p = 0; p < Y; ++p) {
        sums[p] = 0;
        for (int t = 0; t < n; ++t) {
            padded[p][t] = static_cast<int16_t>(rows[p][t]);
            sums[p] += rows[p][t];
        }
    }
    __m256i pairs[kMaxPhases + kBlock][kMaxTaps / 8];
    alignas(32) int32_t bias[kMaxPhases + kBlock];
    int offset[kMaxPhases + kBlock];
    for (int r = 0; r < Y + kBlock; ++r) {
        const int lo = r % Y;
        const int hi = (r + 4) % Y;
        for (int l = 0; l < loads; ++l)
            pairs[r][l] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(padded[lo] + 8 * l))),
                _mm_load_si128(reinterpret_cast<const __m128i*>(padded[hi] + 8 * l)), 1);
        bias[r] = sums[lo] * 32768;
        offset[r] = static_cast<int>(static_cast<long long>(r) * X / Y);
    }
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    long long base = static_cast<long long>(j0 / Y) * X - h;
    int r = j0 % Y;
    int j = j0;
    for (; j + kBlock <= j1; j += kBlock) {
        __m256i acc[4];
        for (int k = 0; k < 4; ++k) {
            const uint16_t* a = x + (base + offset[r + k]);
            const uint16_t* b = x + (base + offset[r + k + 4]);
            __m256i sum = _mm256_setzero_si256();
            for (int l = 0; l < loads; ++l) {
                const __m256i v = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * l))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * l)), 1);
                sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_xor_si256(v, flip), pairs[r + k][l]));
            }
            acc[k] = sum;
        }
        __m256i s = _mm256_hadd_epi32(_mm256_hadd_epi32(acc[0], acc[1]), _mm256_hadd_epi32(acc[2], acc[3]));
        s = _mm256_add_epi32(s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + r)));
        s = _mm256_sra_epi32(s, sh);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(s, s), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (j - j0)), _mm256_castsi256_si128(packed));
        r += kBlock;
        while (r >= Y) {
            r -= Y;
            base += X;
        }
    }
    polyphaseWindowsSse41(out + (j - j0), x, j, j1, X, Y, rows, n, h, shift);
}

namespace {

// floor((m - 1) / 1023) for 32-bit lanes m in 1 .. 2^24.
__attribute__((target("avx2"))) inline __m256i quotient1023(__m256i m)
{
    const __m256i t = _mm256_srli_epi32(_mm256_add_epi32(m, _mm256_srli_epi32(m, 10)), 10);
    return _mm256_srli_epi32(_mm256_add_epi32(m, t), 10);
}

// limitedSample on sixteen lanes. Below the range the result is a + floor(g d / 1023) with
// d = mn - a, above it a - ceil(g d / 1023) with d = a - mx: the same as ((1023 - g) a + g e) / 1023
// since that numerator is never negative. d <= 8192 (an eighth of the range) and g <= 1023, so g d
// needs 23 bits; floor(n / 1023) = (m + ((m + (m >> 10)) >> 10)) >> 10 with m = n + 1 holds for every
// n below 2^24.
__attribute__((target("avx2"))) inline __m256i limitAvx2(__m256i r, __m256i mn, __m256i mx, __m256i g)
{
    const __m256i sign = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i rs = _mm256_xor_si256(r, sign);
    const __m256i low = _mm256_cmpgt_epi16(_mm256_xor_si256(mn, sign), rs);
    const __m256i high = _mm256_cmpgt_epi16(rs, _mm256_xor_si256(mx, sign));
    // 7 mn / 8 = mn - ceil(mn / 8), 9 mx / 8 saturated at 65535 (r never exceeds that).
    const __m256i seven = _mm256_set1_epi16(7);
    const __m256i exact8 = _mm256_cmpeq_epi16(_mm256_and_si256(mn, seven), _mm256_setzero_si256());
    const __m256i ceil8 =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_srli_epi16(mn, 3), _mm256_set1_epi16(1)), exact8);
    const __m256i lowA = _mm256_max_epu16(r, _mm256_sub_epi16(mn, ceil8));
    const __m256i highA = _mm256_min_epu16(r, _mm256_adds_epu16(mx, _mm256_srli_epi16(mx, 3)));
    const __m256i a = _mm256_blendv_epi8(_mm256_blendv_epi8(r, highA, high), lowA, low);
    const __m256i d = _mm256_or_si256(_mm256_and_si256(_mm256_sub_epi16(mn, lowA), low),
                                      _mm256_and_si256(_mm256_sub_epi16(highA, mx), high));
    const __m256i pl = _mm256_mullo_epi16(g, d);
    const __m256i ph = _mm256_mulhi_epu16(g, d);
    // Plus 1022 above the range (the ceiling), plus 1 for m.
    const __m256i up = _mm256_add_epi16(_mm256_and_si256(high, _mm256_set1_epi16(1022)), _mm256_set1_epi16(1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i qlo = quotient1023(_mm256_add_epi32(_mm256_unpacklo_epi16(pl, ph), _mm256_unpacklo_epi16(up, zero)));
    const __m256i qhi = quotient1023(_mm256_add_epi32(_mm256_unpackhi_epi16(pl, ph), _mm256_unpackhi_epi16(up, zero)));
    const __m256i q = _mm256_packus_epi32(qlo, qhi);
    return _mm256_blendv_epi8(_mm256_sub_epi16(a, q), _mm256_add_epi16(a, q), low);
}

// Minimum, maximum and edge strength of sixteen columns from the loaded rows v[0] .. v[n - 1].
// Lsum - Rsum comes from multiply-adds of the pairs (t, n - 1 - t) against (1, -1) on x - 32768.
__attribute__((target("avx2"))) inline void statsAvx2(const __m256i* v, int n, __m256i& mn, __m256i& mx,
                                                      __m256i& g)
{
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i plusMinus = _mm256_set1_epi32(static_cast<int32_t>(0xffff0001u));
    mn = v[0];
    mx = v[0];
    for (int t = 1; t < n; ++t) {
        mn = _mm256_min_epu16(mn, v[t]);
        mx = _mm256_max_epu16(mx, v[t]);
    }
    __m256i lo = _mm256_setzero_si256();
    __m256i hi = _mm256_setzero_si256();
    for (int t = 0; t < n / 2; ++t) {
        const __m256i a = _mm256_xor_si256(v[t], flip);
        const __m256i b = _mm256_xor_si256(v[n - 1 - t], flip);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), plusMinus));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), plusMinus));
    }
    const __m256i cap = _mm256_set1_epi32(1023);
    lo = _mm256_min_epi32(_mm256_srli_epi32(_mm256_abs_epi32(lo), 2), cap);
    hi = _mm256_min_epi32(_mm256_srli_epi32(_mm256_abs_epi32(hi), 2), cap);
    g = _mm256_packus_epi32(lo, hi);
}


// The limited filtered values of sixteen columns from their loaded taps v[0] .. v[n - 1] (n odd):
// taps t and n - 1 - t share one interleaved vector, whose multiply-add with the tap pair
// (w[t], w[n - 1 - t]) in wLo[t] / wHi[t] (the unpacked low / high halves) gives their part of the
// sum and with (1, -1) their part of Lsum - Rsum (the x - 32768 offsets cancel), so the statistics
// need no shuffles of their own; wLo[n / 2] / wHi[n / 2] pair the centre tap with a zero. The sums
// start from biasLo / biasHi (32768 times the tap sums). NT fixes n at compile time (0: runtimeN).
template <int NT>
__attribute__((target("avx2"))) inline __m256i limitedBlock(const __m256i* v, int runtimeN, const __m256i* wLo,
                                                           const __m256i* wHi, __m256i biasLo, __m256i biasHi,
                                                           __m128i sh)
{
    const int n = NT > 0 ? NT : runtimeN;
    const int h = n / 2;
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i plusMinus = _mm256_set1_epi32(static_cast<int32_t>(0xffff0001u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cap = _mm256_set1_epi32(1023);
    __m256i mn = v[0];
    __m256i mx = v[0];
    for (int t = 1; t < n; ++t) {
        mn = _mm256_min_epu16(mn, v[t]);
        mx = _mm256_max_epu16(mx, v[t]);
    }
    const __m256i centre = _mm256_xor_si256(v[h], flip);
    __m256i lo = _mm256_add_epi32(biasLo, _mm256_madd_epi16(_mm256_unpacklo_epi16(centre, zero), wLo[h]));
    __m256i hi = _mm256_add_epi32(biasHi, _mm256_madd_epi16(_mm256_unpackhi_epi16(centre, zero), wHi[h]));
    __m256i edgeLo = zero;
    __m256i edgeHi = zero;
    for (int t = 0; t < h; ++t) {
        const __m256i a = _mm256_xor_si256(v[t], flip);
        const __m256i b = _mm256_xor_si256(v[n - 1 - t], flip);
        const __m256i ul = _mm256_unpacklo_epi16(a, b);
        const __m256i uh = _mm256_unpackhi_epi16(a, b);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(ul, wLo[t]));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(uh, wHi[t]));
        edgeLo = _mm256_add_epi32(edgeLo, _mm256_madd_epi16(ul, plusMinus));
        edgeHi = _mm256_add_epi32(edgeHi, _mm256_madd_epi16(uh, plusMinus));
    }
    const __m256i r = _mm256_packus_epi32(_mm256_sra_epi32(lo, sh), _mm256_sra_epi32(hi, sh));
    edgeLo = _mm256_min_epi32(_mm256_srli_epi32(_mm256_abs_epi32(edgeLo), 2), cap);
    edgeHi = _mm256_min_epi32(_mm256_srli_epi32(_mm256_abs_epi32(edgeHi), 2), cap);
    return limitAvx2(r, mn, mx, _mm256_packus_epi32(edgeLo, edgeHi));
}

// The blocks of limitedRowsAvx2 (NT as for limitedBlock). A last block that overlaps the one
// before it instead of a scalar tail: out does not overlap the rows, so the columns done twice get
// the same values.
template <int NT>
__attribute__((target("avx2"))) void limitedRowsBlocks(uint16_t* out, const uint16_t* const* rows, const int* w,
                                                       int runtimeN, int shift, int count)
{
    const int n = NT > 0 ? NT : runtimeN;
    const int h = n / 2;
    const __m256i bias = _mm256_set1_epi32(offsetBias(w, n));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m256i wp[kMaxTaps / 2 + 1];
    for (int t = 0; t < h; ++t) {
        const int mirrored[2] = {w[t], w[n - 1 - t]};
        wp[t] = _mm256_set1_epi32(tapPair(mirrored, 2, 0));
    }
    wp[h] = _mm256_set1_epi32(tapPair(w + h, 1, 0));
    for (int c = 0; c < count; c += 16) {
        c = std::min(c, count - 16);
        __m256i v[kMaxTaps];
        v[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + c));
        for (int t = 1; t < n; ++t) v[t] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), limitedBlock<NT>(v, n, wp, wp, bias, bias, sh));
    }
}

}  // namespace

__attribute__((target("avx2"))) void limitedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n,
                                                     int shift, int count)
{
    if (n < 1 || n >= kMaxTaps || (n & 1) == 0 || count < 16) {
        limitedRowsScalar(out, rows, w, n, shift, count);
        return;
    }
    if (n == 7)
        limitedRowsBlocks<7>(out, rows, w, n, shift, count);
    else if (n == 9)
        limitedRowsBlocks<9>(out, rows, w, n, shift, count);
    else
        limitedRowsBlocks<0>(out, rows, w, n, shift, count);
}

__attribute__((target("avx2"))) void windowStatsAvx2(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x,
                                                     int n, int count)
{
    if (n < 1 || n >= kMaxTaps) {
        windowStatsScalar(mn, mx, g, x, n, count);
        return;
    }
    // A last block that overlaps the one before it instead of a scalar tail: the statistics of a
    // window do not depend on its neighbours.
    for (int i = 0; i < count; i += 16) {
        if (count < 16) {
            windowStatsScalar(mn, mx, g, x, n, count);
            return;
        }
        i = std::min(i, count - 16);
        __m256i v[kMaxTaps];
        v[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        for (int t = 1; t < n; ++t) v[t] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i + t));
        __m256i a, b, e;
        statsAvx2(v, n, a, b, e);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mn + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mx + i), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(g + i), e);
    }
}

__attribute__((target("avx2"))) void limitSamplesAvx2(uint16_t* out, const uint16_t* r, const uint16_t* mn,
                                                      const uint16_t* mx, const uint16_t* g, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mn + i));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mx + i));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), limitAvx2(a, b, c, e));
    }
    limitSamplesScalar(out + i, r + i, mn + i, mx + i, g + i, count - i);
}

namespace {

// Sixteen outputs at a time from phase r: outputs j .. j + 7 in the low 128-bit lane (window starts
// from b on), j + 8 .. j + 15 in the high one (from b + advance[r], phase next[r]). Tap t of a lane
// comes from the sixteen samples after its base + t, the low or the high eight picked by the masks.
// Returns the outputs done; stops where the loads of the high lane would pass x[L - 1].
template <int N>
__attribute__((target("avx2"))) int limitedShuffled(uint16_t* out, const uint16_t* x, long long L,
                                                    const detail::ShuffleTables& tab, __m128i sh, int r, long long b,
                                                    int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const int r2 = tab.next[r];
        const long long b2 = b + tab.advance[r];
        if (b2 + N + 15 > L) break;
        const __m256i m0 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tab.masks[r][0]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(tab.masks[r2][0])), 1);
        const __m256i m1 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(tab.masks[r][1]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(tab.masks[r2][1])), 1);
        const uint16_t* p = x + b;
        const uint16_t* q = x + b2;
        __m256i v[N];
        for (int t = 0; t < N; ++t) {
            const __m256i lo = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + t))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + t)), 1);
            const __m256i hi = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + t + 8))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + t + 8)), 1);
            v[t] = _mm256_or_si256(_mm256_shuffle_epi8(lo, m0), _mm256_shuffle_epi8(hi, m1));
        }
        const int32_t* bias = tab.bias + 16 * r;
        const int32_t* pairs = tab.pairs + 16 * tab.maxPairs * r;
        __m256i wLo[N / 2 + 1];
        __m256i wHi[N / 2 + 1];
        for (int k = 0; k <= N / 2; ++k) {
            wLo[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 16 * k));
            wHi[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 16 * k + 8));
        }
        const __m256i biasLo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias));
        const __m256i biasHi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), limitedBlock<N>(v, N, wLo, wHi, biasLo, biasHi, sh));
        b = b2 + tab.advance[r2];
        r = tab.next[r2];
    }
    return i;
}


}  // namespace

namespace detail {

int limitedShuffledAvx2(uint16_t* out, const uint16_t* x, long long L, const ShuffleTables& tab, int n, int shift,
                        int r, long long b, int count)
{
    const __m128i sh = _mm_cvtsi32_si128(shift);
    switch (n) {
    case 7: return limitedShuffled<7>(out, x, L, tab, sh, r, b, count);
    case 9: return limitedShuffled<9>(out, x, L, tab, sh, r, b, count);
    case 5: return limitedShuffled<5>(out, x, L, tab, sh, r, b, count);
    case 3: return limitedShuffled<3>(out, x, L, tab, sh, r, b, count);
    default: return 0;
    }
}

}  // namespace detail

}  // namespace TapSums

#else

namespace TapSums {

void weightedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    weightedRowsScalar(out, rows, w, n, shift, count);
}

void polyphaseWindowsAvx2(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                          int n, int h, int shift)
{
    polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
}

void limitedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    limitedRowsScalar(out, rows, w, n, shift, count);
}

void windowStatsAvx2(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count)
{
    windowStatsScalar(mn, mx, g, x, n, count);
}

void limitSamplesAvx2(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                      int count)
{
    limitSamplesScalar(out, r, mn, mx, g, count);
}

namespace detail {

int limitedShuffledAvx2(uint16_t*, const uint16_t*, long long, const ShuffleTables&, int, int, int, long long, int)
{
    return 0;
}

}  // namespace detail

}  // namespace TapSums

#endif
