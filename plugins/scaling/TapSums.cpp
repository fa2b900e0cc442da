#include "plugins/scaling/TapSums.h"

#include "foundation/platform/CpuFeatures.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAPSUMS_X86 1
#endif

namespace TapSums {

namespace {

inline uint16_t clampShift(int32_t acc, int shift)
{
    const int32_t r = acc >> shift;
    return static_cast<uint16_t>(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

// Taps 2p and 2p + 1 (0 past the last) as the low and high halves of one 32-bit lane: the
// multiplier of a 16-bit multiply-add against samples interleaved tap pair by tap pair.
inline int32_t tapPair(const int* w, int n, int p)
{
    const int a = w[2 * p];
    const int b = 2 * p + 1 < n ? w[2 * p + 1] : 0;
    return static_cast<int32_t>((static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) & 0xffff));
}

// 32768 times the sum of the taps: what the sums of samples taken as x - 32768 lack.
inline int32_t offsetBias(const int* w, int n)
{
    int32_t sum = 0;
    for (int t = 0; t < n; ++t) sum += w[t];
    return sum * 32768;
}

Isa detectIsa()
{
    const Vexa::Platform::CpuFeatures& cpu = Vexa::Platform::cpuFeatures();
    if (cpu.avx2) return Isa::Avx2;
    if (cpu.sse41) return Isa::Sse41;
    return Isa::Scalar;
}

// Lines split into phases in chunks of this many outputs of one phase, on the stack.
constexpr int kChunk = 512;
// Phase samples kept on either side of a chunk: offsets -8 .. 8 + kMaxTaps reach 3 (and 9) lines.
constexpr int kGuard = 4;
constexpr int kPhaseLen = kChunk + 2 * kGuard + kMaxTaps / 3 + 2;

// Floor division by 3 of small signed values.
inline int floorDiv3(int d) { return d >= 0 ? d / 3 : -((-d + 2) / 3); }

}  // namespace

Isa bestIsa()
{
    static const Isa best = detectIsa();
    return best;
}

Isa usableIsa(Isa wanted) { return static_cast<int>(wanted) > static_cast<int>(bestIsa()) ? bestIsa() : wanted; }

bool simdExact(const int* w, int n)
{
    if (n < 1 || n > kMaxTaps) return false;
    long long absSum = 0;
    long long sum = 0;
    for (int t = 0; t < n; ++t) {
        if (w[t] < -32767 || w[t] > 32767) return false;
        absSum += std::llabs(static_cast<long long>(w[t]));
        sum += w[t];
    }
    // The shifted sum of pairs: |w| times 32768 per tap; the bias 32768 times the sum; the true sum
    // |w| times 65535.
    const long long limit = std::numeric_limits<int32_t>::max();
    return absSum * 65535 <= limit && std::llabs(sum) * 32768 <= limit;
}

void weightedRowsScalar(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    for (int c = 0; c < count; ++c) {
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) acc += w[t] * static_cast<int32_t>(rows[t][c]);
        out[c] = clampShift(acc, shift);
    }
}

#ifdef TAPSUMS_X86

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

#else

void weightedRowsSse41(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    weightedRowsScalar(out, rows, w, n, shift, count);
}

void weightedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    weightedRowsScalar(out, rows, w, n, shift, count);
}

#endif

namespace {

// p0[i] = s[3i], p1[i] = s[3i + 1], p2[i] = s[3i + 2] for i in [0, count).
void deinterleave3Scalar(const uint16_t* s, uint16_t* p0, uint16_t* p1, uint16_t* p2, int count)
{
    for (int i = 0; i < count; ++i) {
        p0[i] = s[3 * i];
        p1[i] = s[3 * i + 1];
        p2[i] = s[3 * i + 2];
    }
}

// o[2i] = e[i], o[2i + 1] = d[i] for i in [0, count).
void interleave2Scalar(const uint16_t* e, const uint16_t* d, uint16_t* o, int count)
{
    for (int i = 0; i < count; ++i) {
        o[2 * i] = e[i];
        o[2 * i + 1] = d[i];
    }
}

#ifdef TAPSUMS_X86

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

#endif

void deinterleave3(const uint16_t* s, uint16_t* p0, uint16_t* p1, uint16_t* p2, int count, Isa isa)
{
#ifdef TAPSUMS_X86
    if (usableIsa(isa) != Isa::Scalar) {
        deinterleave3Ssse3(s, p0, p1, p2, count);
        return;
    }
#endif
    deinterleave3Scalar(s, p0, p1, p2, count);
}

void interleave2(const uint16_t* e, const uint16_t* d, uint16_t* o, int count, Isa isa)
{
#ifdef TAPSUMS_X86
    if (usableIsa(isa) != Isa::Scalar) {
        interleave2Sse2(e, d, o, count);
        return;
    }
#endif
    interleave2Scalar(e, d, o, count);
}

}  // namespace

void weightedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa wanted)
{
    const Isa isa = usableIsa(wanted);
    if (isa == Isa::Scalar || !simdExact(w, n)) {
        weightedRowsScalar(out, rows, w, n, shift, count);
    } else if (isa == Isa::Avx2) {
        weightedRowsAvx2(out, rows, w, n, shift, count);
    } else {
        weightedRowsSse41(out, rows, w, n, shift, count);
    }
}

void pairs3to2Scalar(uint16_t* out, int outCount, const uint16_t* x, int L, const int* w0, int a0, const int* w1,
                     int a1, int n, int shift)
{
    for (int j = 0; j < outCount; ++j) {
        const int m = j / 2;
        const int* w = (j & 1) ? w1 : w0;
        const int first = 3 * m + ((j & 1) ? a1 : a0);
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) {
            const int i = std::min(std::max(first + t, 0), L - 1);
            acc += w[t] * static_cast<int32_t>(x[i]);
        }
        out[j] = clampShift(acc, shift);
    }
}

void pairs3to2(uint16_t* out, int outCount, const uint16_t* x, int L, const int* w0, int a0, const int* w1, int a1,
               int n, int shift, Isa isa, int limitFrom, int limitTo)
{
    limitFrom = std::max(limitFrom, 0);
    limitTo = std::min(limitTo, outCount);
    if (usableIsa(isa) == Isa::Scalar || !simdExact(w0, n) || !simdExact(w1, n) || n > kMaxTaps ||
        (limitFrom < limitTo && n >= kMaxTaps) || a0 < -8 || a0 > 8 || a1 < -8 || a1 > 8) {
        pairs3to2Scalar(out, outCount, x, L, w0, a0, w1, a1, n, shift);
        for (int j = limitFrom; j < limitTo; ++j) {
            uint16_t mn, mx, g;
            windowStatsScalar(&mn, &mx, &g, x + (3 * (j / 2) + ((j & 1) ? a1 : a0)), n, 1);
            out[j] = static_cast<uint16_t>(limitedSample(out[j], mn, mx, g));
        }
        return;
    }
    // Pairs whose even (odd) output is limited.
    const int evenFrom = (limitFrom + 1) / 2;
    const int evenTo = (limitTo + 1) / 2;
    const int oddFrom = limitFrom / 2;
    const int oddTo = limitTo / 2;
    const int pairsTotal = (outCount + 1) / 2;
    // Phase r holds x[3i + r], i from m0 - kGuard on (clamped to the line).
    uint16_t phase[3][kPhaseLen];
    uint16_t even[kChunk];
    uint16_t odd[kChunk];
    for (int m0 = 0; m0 < pairsTotal; m0 += kChunk) {
        const int pairs = std::min(kChunk, pairsTotal - m0);
        const int first = m0 - kGuard;
        const int span = pairs + kGuard + (8 + kMaxTaps) / 3 + 1;
        // Triples that lie wholly inside the line are copied straight, the others clamped.
        const int kBegin = std::min(std::max(-first, 0), span);
        const int kEnd = std::max(std::min(L / 3 - first, span), kBegin);
        const auto clamped = [&](int k) {
            for (int r = 0; r < 3; ++r) phase[r][k] = x[std::min(std::max(3 * (first + k) + r, 0), L - 1)];
        };
        for (int k = 0; k < kBegin; ++k) clamped(k);
        deinterleave3(x + 3 * (first + kBegin), phase[0] + kBegin, phase[1] + kBegin, phase[2] + kBegin,
                      kEnd - kBegin, isa);
        for (int k = kEnd; k < span; ++k) clamped(k);
        const uint16_t* rows[kMaxTaps];
        // Tap t of an output of pair m reads x[3m + a + t] = phase[r][m + q - first] with
        // a + t = 3q + r.
        const auto setRows = [&](int a) {
            for (int t = 0; t < n; ++t) {
                const int d = a + t;
                const int q = floorDiv3(d);
                rows[t] = phase[d - 3 * q] + (m0 + q - first);
            }
        };
        // Pairs m0 .. m0 + pairs - 1: plain sums before from and from to, limited ones between.
        const auto sums = [&](uint16_t* dst, const int* w, int from, int to) {
            const int end = m0 + pairs;
            const int a = std::min(std::max(from, m0), end);
            const int b = std::min(std::max(to, a), end);
            weightedRows(dst, rows, w, n, shift, a - m0, isa);
            const uint16_t* shifted[kMaxTaps];
            for (int t = 0; t < n; ++t) shifted[t] = rows[t] + (a - m0);
            limitedRows(dst + (a - m0), shifted, w, n, shift, b - a, isa);
            for (int t = 0; t < n; ++t) shifted[t] = rows[t] + (b - m0);
            weightedRows(dst + (b - m0), shifted, w, n, shift, end - b, isa);
        };
        setRows(a0);
        sums(even, w0, evenFrom, evenTo);
        setRows(a1);
        sums(odd, w1, oddFrom, oddTo);
        uint16_t* o = out + 2 * m0;
        const int outHere = std::min(2 * pairs, outCount - 2 * m0);
        interleave2(even, odd, o, outHere / 2, isa);
        if (outHere & 1) o[outHere - 1] = even[outHere / 2];
    }
}

void polyphaseWindowsScalar(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                            int n, int h, int shift)
{
    for (int j = j0; j < j1; ++j) {
        const long long s = static_cast<long long>(j) * X / Y;
        const int* w = rows[j % Y];
        const uint16_t* win = x + (s - h);
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) acc += w[t] * static_cast<int32_t>(win[t]);
        out[j - j0] = clampShift(acc, shift);
    }
}

#ifdef TAPSUMS_X86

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

#else

void polyphaseWindowsSse41(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                           int n, int h, int shift)
{
    polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
}

void polyphaseWindowsAvx2(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                          int n, int h, int shift)
{
    polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
}

#endif

void polyphaseWindows(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows, int n,
                      int h, int shift, Isa isa)
{
    const Isa form = usableIsa(isa);
    bool exact = form != Isa::Scalar;
    for (int p = 0; p < Y && exact; ++p) exact = simdExact(rows[p], n);
    if (exact && form == Isa::Avx2)
        polyphaseWindowsAvx2(out, x, j0, j1, X, Y, rows, n, h, shift);
    else if (exact)
        polyphaseWindowsSse41(out, x, j0, j1, X, Y, rows, n, h, shift);
    else
        polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
}

namespace {

// Minimum, maximum and edge strength of the column c of rows[0] .. rows[n - 1].
inline void columnStats(const uint16_t* const* rows, int n, int c, int& mn, int& mx, int& g)
{
    const int h = n / 2;
    mn = 65535;
    mx = 0;
    int lsum = 0;
    int rsum = 0;
    for (int t = 0; t < n; ++t) {
        const int v = rows[t][c];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        if (t < h) lsum += v;
        if (t > h) rsum += v;
    }
    g = edgeStrength(lsum, rsum);
}

}  // namespace

void limitedRowsScalar(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    for (int c = 0; c < count; ++c) {
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) acc += w[t] * static_cast<int32_t>(rows[t][c]);
        int mn, mx, g;
        columnStats(rows, n, c, mn, mx, g);
        out[c] = static_cast<uint16_t>(limitedSample(clampShift(acc, shift), mn, mx, g));
    }
}

void windowStatsScalar(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count)
{
    const uint16_t* rows[kMaxTaps];
    for (int t = 0; t < n; ++t) rows[t] = x + t;
    for (int i = 0; i < count; ++i) {
        int a, b, e;
        columnStats(rows, n, i, a, b, e);
        mn[i] = static_cast<uint16_t>(a);
        mx[i] = static_cast<uint16_t>(b);
        g[i] = static_cast<uint16_t>(e);
    }
}

void limitSamplesScalar(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                        int count)
{
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(limitedSample(r[i], mn[i], mx[i], g[i]));
}

#ifdef TAPSUMS_X86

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

#else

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

#endif

void limitedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa)
{
    if (usableIsa(isa) == Isa::Avx2 && simdExact(w, n) && n < kMaxTaps)
        limitedRowsAvx2(out, rows, w, n, shift, count);
    else
        limitedRowsScalar(out, rows, w, n, shift, count);
}

void windowStats(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count, Isa isa)
{
    if (usableIsa(isa) == Isa::Avx2 && n < kMaxTaps)
        windowStatsAvx2(mn, mx, g, x, n, count);
    else
        windowStatsScalar(mn, mx, g, x, n, count);
}

void limitSamples(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                  int count, Isa isa)
{
    if (usableIsa(isa) == Isa::Avx2)
        limitSamplesAvx2(out, r, mn, mx, g, count);
    else
        limitSamplesScalar(out, r, mn, mx, g, count);
}

PositionPicker::PositionPicker(int X, int Y, Isa isa, const int* const* rows, int n, int shift)
    : mX(X),
      mY(Y),
      mN(n),
      mShift(shift),
      mShuffle(usableIsa(isa) == Isa::Avx2 && X >= 1 && Y >= 1 && X <= 2 * Y && Y <= kMaxPhases && n >= 1 &&
               n < kMaxTaps && (n & 1) != 0),
      mRows(rows)
{
    for (int r = 0; r < Y && mShuffle; ++r) mShuffle = simdExact(rows[r], n);
    if (!mShuffle) return;
    mPairs.assign(static_cast<size_t>(Y) * kMaxPairs * 16, 0);
    mBias.assign(static_cast<size_t>(Y) * 16, 0);
    const int pairs = (n + 1) / 2;
    int32_t phasePairs[kMaxPhases][kMaxPairs];
    int32_t phaseBias[kMaxPhases];
    // Pair p < n / 2 takes taps p and n - 1 - p, pair n / 2 the centre tap and a zero.
    for (int r = 0; r < Y; ++r) {
        for (int p = 0; p < n / 2; ++p) {
            const int mirrored[2] = {rows[r][p], rows[r][n - 1 - p]};
            phasePairs[r][p] = tapPair(mirrored, 2, 0);
        }
        phasePairs[r][n / 2] = tapPair(rows[r] + n / 2, 1, 0);
        phaseBias[r] = offsetBias(rows[r], n);
    }
    for (int r = 0; r < Y; ++r) {
        const long long base = static_cast<long long>(r) * X / Y;
        for (int i = 0; i < 8; ++i) {
            // Eight outputs span at most 2 * 7 + 1 source positions: the low or the high vector.
            const int o = static_cast<int>(static_cast<long long>(r + i) * X / Y - base);
            for (int b = 0; b < 2; ++b) {
                mMasks[r][0][2 * i + b] = static_cast<int8_t>(o < 8 ? 2 * o + b : -1);
                mMasks[r][1][2 * i + b] = static_cast<int8_t>(o < 8 ? -1 : 2 * (o - 8) + b);
            }
        }
        mAdvance[r] = static_cast<uint8_t>(static_cast<long long>(r + 8) * X / Y - base);
        mNext[r] = static_cast<uint8_t>((r + 8) % Y);
        for (int half = 0; half < 2; ++half) {
            for (int lane = 0; lane < 8; ++lane) {
                const int i = (lane < 4 ? lane : lane + 4) + 4 * half;
                const int phase = (r + i) % Y;
                for (int p = 0; p < pairs; ++p)
                    mPairs[static_cast<size_t>(((r * kMaxPairs + p) * 2 + half) * 8 + lane)] = phasePairs[phase][p];
                mBias[static_cast<size_t>((2 * r + half) * 8 + lane)] = phaseBias[phase];
            }
        }
    }
}

void PositionPicker::limitedWindowsScalar(uint16_t* out, const uint16_t* x, int X, int Y, const int* const* rows,
                                          int n, int shift, int j0, int count)
{
    const int h = n / 2;
    polyphaseWindowsScalar(out, x, j0, j0 + count, X, Y, rows, n, h, shift);
    for (int i = 0; i < count; ++i) {
        const long long s = static_cast<long long>(j0 + i) * X / Y;
        uint16_t mn, mx, g;
        windowStatsScalar(&mn, &mx, &g, x + (s - h), n, 1);
        out[i] = static_cast<uint16_t>(limitedSample(out[i], mn, mx, g));
    }
}

#ifdef TAPSUMS_X86
namespace {

// The tables of a picker for limitedShuffled.
struct ShuffleTables {
    const int8_t (*masks)[2][16];
    const uint8_t* advance;
    const uint8_t* next;
    const int32_t* pairs;  // as PositionPicker::mPairs
    const int32_t* bias;
    int maxPairs;
};

// Sixteen outputs at a time from phase r: outputs j .. j + 7 in the low 128-bit lane (window starts
// from b on), j + 8 .. j + 15 in the high one (from b + advance[r], phase next[r]). Tap t of a lane
// comes from the sixteen samples after its base + t, the low or the high eight picked by the masks.
// Returns the outputs done; stops where the loads of the high lane would pass x[L - 1].
template <int N>
__attribute__((target("avx2"))) int limitedShuffled(uint16_t* out, const uint16_t* x, long long L,
                                                    const ShuffleTables& tab, __m128i sh, int r, long long b,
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
#endif

void PositionPicker::limitedWindows(uint16_t* out, const uint16_t* x, int L, int j0, int count) const
{
    int i = 0;
#ifdef TAPSUMS_X86
    if (mShuffle) {
        const ShuffleTables tab{mMasks, mAdvance, mNext, mPairs.data(), mBias.data(), kMaxPairs};
        const __m128i sh = _mm_cvtsi32_si128(mShift);
        const int r = j0 % mY;
        const long long b = static_cast<long long>(j0) * mX / mY - mN / 2;
        if (mN == 7)
            i = limitedShuffled<7>(out, x, L, tab, sh, r, b, count);
        else if (mN == 9)
            i = limitedShuffled<9>(out, x, L, tab, sh, r, b, count);
        else if (mN == 5)
            i = limitedShuffled<5>(out, x, L, tab, sh, r, b, count);
        else if (mN == 3)
            i = limitedShuffled<3>(out, x, L, tab, sh, r, b, count);
    }
#endif
    if (i < count) limitedWindowsScalar(out + i, x, mX, mY, mRows, mN, mShift, j0 + i, count - i);
}

}  // namespace TapSums
