#include "plugins/scaling/TapSums.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>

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

Isa detectIsa()
{
#ifdef TAPSUMS_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
    if (__builtin_cpu_supports("sse4.1")) return Isa::Sse41;
#endif
    return Isa::Scalar;
}

std::atomic<int>& activeSlot()
{
    static std::atomic<int> slot(static_cast<int>(bestIsa()));
    return slot;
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

Isa activeIsa() { return static_cast<Isa>(activeSlot().load(std::memory_order_relaxed)); }

Isa setIsa(Isa isa)
{
    const Isa chosen = static_cast<int>(isa) > static_cast<int>(bestIsa()) ? bestIsa() : isa;
    activeSlot().store(static_cast<int>(chosen), std::memory_order_relaxed);
    return chosen;
}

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
    int32_t wsum = 0;
    for (int t = 0; t < n; ++t) wsum += w[t];
    const __m128i bias = _mm_set1_epi32(wsum * 32768);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const int pairs = (n + 1) / 2;
    __m128i wp[kMaxTaps / 2];
    for (int p = 0; p < pairs; ++p) {
        const int a = w[2 * p];
        const int b = 2 * p + 1 < n ? w[2 * p + 1] : 0;
        wp[p] = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) & 0xffff)));
    }
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        __m128i lo = bias;
        __m128i hi = bias;
        for (int p = 0; p < pairs; ++p) {
            const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p] + c)), flip);
            const __m128i b = 2 * p + 1 < n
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
    int32_t wsum = 0;
    for (int t = 0; t < n; ++t) wsum += w[t];
    const __m256i bias = _mm256_set1_epi32(wsum * 32768);
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const int pairs = (n + 1) / 2;
    __m256i wp[kMaxTaps / 2];
    for (int p = 0; p < pairs; ++p) {
        const int a = w[2 * p];
        const int b = 2 * p + 1 < n ? w[2 * p + 1] : 0;
        wp[p] = _mm256_set1_epi32(
            static_cast<int32_t>((static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) & 0xffff)));
    }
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

void weightedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    const Isa isa = activeIsa();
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
               int n, int shift)
{
    if (activeIsa() == Isa::Scalar || !simdExact(w0, n) || !simdExact(w1, n) || n > kMaxTaps || a0 < -8 || a0 > 8 ||
        a1 < -8 || a1 > 8) {
        pairs3to2Scalar(out, outCount, x, L, w0, a0, w1, a1, n, shift);
        return;
    }
    const int pairsTotal = (outCount + 1) / 2;
    // Phase r holds x[3i + r], i from m0 - kGuard on (clamped to the line).
    uint16_t phase[3][kPhaseLen];
    uint16_t even[kChunk];
    uint16_t odd[kChunk];
    for (int m0 = 0; m0 < pairsTotal; m0 += kChunk) {
        const int pairs = std::min(kChunk, pairsTotal - m0);
        const int first = m0 - kGuard;
        const int span = pairs + kGuard + (8 + kMaxTaps) / 3 + 1;
        for (int k = 0; k < span; ++k) {
            const int i = first + k;
            if (i >= 0 && 3 * i + 2 < L) {
                const uint16_t* s = x + 3 * i;
                phase[0][k] = s[0];
                phase[1][k] = s[1];
                phase[2][k] = s[2];
            } else {
                for (int r = 0; r < 3; ++r) phase[r][k] = x[std::min(std::max(3 * i + r, 0), L - 1)];
            }
        }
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
        setRows(a0);
        weightedRows(even, rows, w0, n, shift, pairs);
        setRows(a1);
        weightedRows(odd, rows, w1, n, shift, pairs);
        uint16_t* o = out + 2 * m0;
        const int outHere = std::min(2 * pairs, outCount - 2 * m0);
        for (int m = 0; m < outHere / 2; ++m) {
            o[2 * m] = even[m];
            o[2 * m + 1] = odd[m];
        }
        if (outHere & 1) o[outHere - 1] = even[outHere / 2];
    }
}

}  // namespace TapSums
