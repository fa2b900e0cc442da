// The SSE forms of the tap sums (SSE4.1, with the SSSE3 / SSE2 phase split and merge); each equals
// its scalar twin in TapSums.cpp bit for bit.

#include "plugins/scaling/TapSums.h"
#include "plugins/scaling/TapSumsInternal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <utility>

namespace TapSums {

// Same values as weightedRowsScalar: with y = x - 32768, sum w x = sum w y + 32768 sum w. Tap pairs
// (t, t + 1) are interleaved sample by sample so that one 16-bit multiply-add gives
// w[t] y[t] + w[t + 1] y[t + 1] per column; an odd last tap is paired with a zero tap.
__attribute__((target("sse4.1"))) void weightedRowsSse41(uint16_t* out, const uint16_t* const* rows, const int* w,
                                                         int n, int shift, int count)
{
    const __m128i bias = _mm_set1_epi32(offsetBias(w, n));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const int pairs = (n + 1) / 2;
    __m128i wp[kMaxTaps / 2];
    for (int p = 0; p < pairs; ++p) wp[p] = _mm_set1_epi32(tapPair(w, n, p));
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        __m128i lo = bias;
        __m128i hi = bias;
        for (int p = 0; p < pairs; ++p) {
            const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p] + c)), flip);
            const __m128i b =
                2 * p + 1 < n
                    ? _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p + 1] + c)), flip)
                    : _mm_setzero_si128();
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wp[p]));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wp[p]));
        }
        lo = _mm_sra_epi32(lo, sh);
        hi = _mm_sra_epi32(hi, sh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_packus_epi32(lo, hi));
    }
    const uint16_t* tail[kMaxTaps];
    for (int t = 0; t < n; ++t) tail[t] = rows[t] + c;
    weightedRowsScalar(out + c, tail, w, n, shift, count - c);
}

// Same values as polyphaseWindowsScalar: each window of 8 (or 16) samples, taken as x - 32768, goes
// through one (two) 16-bit multiply-adds against its phase's taps padded with zeros; horizontal adds
// fold four windows into four sums, and 32768 times the phase's tap sum is added back.
__attribute__((target("sse4.1"))) void polyphaseWindowsSse41(uint16_t* out, const uint16_t* x, int j0, int j1,
                                                             int X, int Y, const int* const* rows, int n, int h,
                                                             int shift)
{
    constexpr int kMaxPhases = 64;
    if (Y > kMaxPhases || n > kMaxTaps) {
        polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
        return;
    }
    const int loads = windowLoad(n) / 8;
    __m128i weights[kMaxPhases][kMaxTaps / 8];
    int32_t bias[kMaxPhases];
    for (int p = 0; p < Y; ++p) {
        alignas(16) int16_t padded[kMaxTaps] = {};
        int32_t sum = 0;
        for (int t = 0; t < n; ++t) {
            padded[t] = static_cast<int16_t>(rows[p][t]);
            sum += rows[p][t];
        }
        for (int l = 0; l < loads; ++l)
            weights[p][l] = _mm_load_si128(reinterpret_cast<const __m128i*>(padded + 8 * l));
        bias[p] = sum * 32768;
    }
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    // The window start and phase of output j, advanced output by output without divisions.
    long long s = static_cast<long long>(j0) * X / Y;
    int rem = static_cast<int>(static_cast<long long>(j0) * X % Y);
    int p = j0 % Y;
    const int whole = X / Y;
    const int part = X % Y;
    const auto window = [&]() {
        const uint16_t* win = x + (s - h);
        __m128i acc = _mm_madd_epi16(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(win)), flip),
                                     weights[p][0]);
        for (int l = 1; l < loads; ++l)
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_xor_si128(_mm_loadu_si128(
                                                                       reinterpret_cast<const __m128i*>(win + 8 * l)),
                                                                   flip),
                                                     weights[p][l]));
        const int32_t b = bias[p];
        s += whole;
        rem += part;
        if (rem >= Y) {
            rem -= Y;
            ++s;
        }
        if (++p == Y) p = 0;
        return std::make_pair(acc, b);
    };
    int j = j0;
    for (; j + 4 <= j1; j += 4) {
        const auto a = window();
        const auto b = window();
        const auto c = window();
        const auto d = window();
        __m128i sums = _mm_hadd_epi32(_mm_hadd_epi32(a.first, b.first), _mm_hadd_epi32(c.first, d.first));
        sums = _mm_add_epi32(sums, _mm_setr_epi32(a.second, b.second, c.second, d.second));
        sums = _mm_sra_epi32(sums, sh);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (j - j0)), _mm_packus_epi32(sums, sums));
    }
    polyphaseWindowsScalar(out + (j - j0), x, j, j1, X, Y, rows, n, h, shift);
}


namespace detail {

// Eight triples at a time: each phase gathers its samples from the three loaded vectors by byte
// shuffles (-1 clears a lane) and ORs them together.
__attribute__((target("ssse3"))) void deinterleave3Ssse3(const uint16_t* s, uint16_t* p0, uint16_t* p1,
                                                          uint16_t* p2, int count)
{
    // Byte masks for phase r from vector v (samples 8v .. 8v + 7): lane i takes sample 3i + r when
    // it lies in that vector.
    alignas(16) static const signed char masks[3][3][16] = {
        {{0, 1, 6, 7, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, 2, 3, 8, 9, 14, 15, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 10, 11}},
        {{2, 3, 8, 9, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, 4, 5, 10, 11, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 6, 7, 12, 13}},
        {{4, 5, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, 0, 1, 6, 7, 12, 13, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 8, 9, 14, 15}},
    };
    uint16_t* const dst[3] = {p0, p1, p2};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i + 8));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i + 16));
        for (int r = 0; r < 3; ++r) {
            const __m128i a = _mm_shuffle_epi8(v0, _mm_load_si128(reinterpret_cast<const __m128i*>(masks[r][0])));
            const __m128i b = _mm_shuffle_epi8(v1, _mm_load_si128(reinterpret_cast<const __m128i*>(masks[r][1])));
            const __m128i c = _mm_shuffle_epi8(v2, _mm_load_si128(reinterpret_cast<const __m128i*>(masks[r][2])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[r] + i), _mm_or_si128(_mm_or_si128(a, b), c));
        }
    }
    deinterleave3Scalar(s + 3 * i, p0 + i, p1 + i, p2 + i, count - i);
}

void interleave2Sse2(const uint16_t* e, const uint16_t* d, uint16_t* o, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * i), _mm_unpacklo_epi16(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * i + 8), _mm_unpackhi_epi16(a, b));
    }
    interleave2Scalar(e + i, d + i, o + 2 * i, count - i);
}

}  // namespace detail

}  // namespace TapSums

#else

namespace TapSums {

void weightedRowsSse41(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    weightedRowsScalar(out, rows, w, n, shift, count);
}

void polyphaseWindowsSse41(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                           int n, int h, int shift)
{
    polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
}

namespace detail {

void deinterleave3Ssse3(const uint16_t* s, uint16_t* p0, uint16_t* p1, uint16_t* p2, int count)
{
    deinterleave3Scalar(s, p0, p1, p2, count);
}

void interleave2Sse2(const uint16_t* e, const uint16_t* d, uint16_t* o, int count)
{
    interleave2Scalar(e, d, o, count);
}

}  // namespace detail

}  // namespace TapSums

#endif
