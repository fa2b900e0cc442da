// The AVX-512 (F, BW and VNNI) forms of the limiter sums; each equals its scalar twin in TapSums.cpp bit
// for bit. They are the AVX2 forms of TapSumsAvx2.cpp on 32 samples at a time, with the lane
// selections of the limiter done by mask registers.

#include "plugins/scaling/TapSums.h"
#include "plugins/scaling/TapSumsInternal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "imagelib/LutLookUp.h"

#define KORVANE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vnni")))

// GCC 12's AVX-512 intrinsics start some results from an undefined register and then warn about it
// where they are inlined; nothing here reads an undefined lane.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace TapSums {

namespace {

// limitedSample on 32 lanes from h = 1023 - g. With d the distance from the range's end to the
// anchor a (below the range d = mn - a = min(mn - r, ceil(mn / 8)), above it d = a - mx =
// min(r - mx, mx / 8), inside 0), ((1023 - g) a + g e) / 1023 is mn - ceil(h d / 1023) below the
// range and mx + floor(h d / 1023) above it, and clamping r between those two gives each case (d = 0
// inside leaves r). d <= 8192 (an eighth of the range) and h <= 1023. The quotient is estimated in
// 16 bits as q' = (d F) >> 16 with F = 64 h + h / 16, which never exceeds h 65536 / 1023 and falls
// short of it by less than 1.07, so q' is the quotient or one less (d times the shortfall stays
// below 65536); the remainder h d - 1023 q' lies in 0 .. 2045 and is exact modulo 2^16, and gives
// floor and ceiling without a comparison.
KORVANE_AVX512 inline __m512i limitFromRestAvx512(__m512i r, __m512i mn, __m512i mx, __m512i h) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi16(1);
    // ceil(mn / 8) as three rounding-up halvings.
    const __m512i eighth = _mm512_avg_epu16(_mm512_avg_epu16(_mm512_avg_epu16(mn, zero), zero), zero);
    const __m512i below = _mm512_min_epu16(_mm512_subs_epu16(mn, r), eighth);
    const __m512i above = _mm512_min_epu16(_mm512_subs_epu16(r, mx), _mm512_srli_epi16(mx, 3));
    const __m512i d = _mm512_or_si512(below, above);
    const __m512i f = _mm512_add_epi16(_mm512_slli_epi16(h, 6), _mm512_srli_epi16(h, 4));
    const __m512i q = _mm512_mulhi_epu16(d, f);
    const __m512i rest = _mm512_sub_epi16(_mm512_mullo_epi16(h, d), _mm512_sub_epi16(_mm512_slli_epi16(q, 10), q));
    // floor: one more from a remainder of 1023 on; ceiling: one more from 1, another from 1024.
    const __m512i down = _mm512_add_epi16(q, _mm512_srli_epi16(_mm512_add_epi16(rest, one), 10));
    const __m512i up = _mm512_add_epi16(_mm512_add_epi16(q, _mm512_min_epu16(rest, one)), _mm512_srli_epi16(rest, 10));
    return _mm512_min_epu16(_mm512_max_epu16(r, _mm512_subs_epu16(mn, up)), _mm512_adds_epu16(mx, down));
}

KORVANE_AVX512 inline __m512i limitAvx512(__m512i r, __m512i mn, __m512i mx, __m512i g) {
    return limitFromRestAvx512(r, mn, mx, _mm512_sub_epi16(_mm512_set1_epi16(1023), g));
}

// limitedBlock of the AVX2 form on 32 columns, from the samples taken as x - 32768 (f[t] = v[t] xor
// 0x8000, whose signed order is the samples' order, so the window's extremes come from them too):
// taps t and n - 1 - t share one interleaved vector, multiplied with their tap pair (wLo / wHi, the
// unpacked low / high halves) for the sum and with (1, -1) for Lsum - Rsum; wLo[n / 2] / wHi[n / 2]
// pair the centre tap with a zero. The sums start from biasLo / biasHi (32768 times the tap sums).
// n odd. Each sample vector is flipped once, wherever the caller does it, and read from registers.
// The sums and the limiter of limitedBlock, given the window's extremes mn and mx (as samples).
// The weighted sums and the limiter of limitedSums with Lsum - Rsum given (edgeLo / edgeHi, in the
// lanes of the sums).
template <int N>
KORVANE_AVX512 inline __m512i limitedSumsFromEdge(const __m512i* f, __m512i mn, __m512i mx, const __m512i* wLo,
                                                  const __m512i* wHi, __m512i biasLo, __m512i biasHi, __m128i sh,
                                                  __m512i edgeLo, __m512i edgeHi) {
    constexpr int H = N / 2;
    const __m512i zero = _mm512_setzero_si512();
    __m512i lo = _mm512_dpwssd_epi32(biasLo, _mm512_unpacklo_epi16(f[H], zero), wLo[H]);
    __m512i hi = _mm512_dpwssd_epi32(biasHi, _mm512_unpackhi_epi16(f[H], zero), wHi[H]);
    for (int t = 0; t < H; ++t) {
        lo = _mm512_dpwssd_epi32(lo, _mm512_unpacklo_epi16(f[t], f[N - 1 - t]), wLo[t]);
        hi = _mm512_dpwssd_epi32(hi, _mm512_unpackhi_epi16(f[t], f[N - 1 - t]), wHi[t]);
    }
    const __m512i r = _mm512_packus_epi32(_mm512_sra_epi32(lo, sh), _mm512_sra_epi32(hi, sh));
    const __m512i quarter = _mm512_srli_epi16(_mm512_abs_epi16(_mm512_packs_epi32(edgeLo, edgeHi)), 2);
    return limitFromRestAvx512(r, mn, mx, _mm512_subs_epu16(_mm512_set1_epi16(1023), quarter));
}

// edgeLo / edgeHi plus a - b for the samples a and b of each column, in the lanes of the sums.
KORVANE_AVX512 inline void addEdgeStep(__m512i& edgeLo, __m512i& edgeHi, __m512i a, __m512i b) {
    const __m512i plusMinus = _mm512_set1_epi32(static_cast<int32_t>(0xffff0001u));
    edgeLo = _mm512_dpwssd_epi32(edgeLo, _mm512_unpacklo_epi16(a, b), plusMinus);
    edgeHi = _mm512_dpwssd_epi32(edgeHi, _mm512_unpackhi_epi16(a, b), plusMinus);
}

template <int N>
KORVANE_AVX512 inline __m512i limitedSums(const __m512i* f, __m512i mn, __m512i mx, const __m512i* wLo,
                                          const __m512i* wHi, __m512i biasLo, __m512i biasHi, __m128i sh) {
    constexpr int H = N / 2;
    const __m512i plusMinus = _mm512_set1_epi32(static_cast<int32_t>(0xffff0001u));
    const __m512i zero = _mm512_setzero_si512();
    // The dot products add into the sums as the multiply-adds of the AVX2 form and the adds after
    // them do: the same 32-bit integers.
    __m512i lo = _mm512_dpwssd_epi32(biasLo, _mm512_unpacklo_epi16(f[H], zero), wLo[H]);
    __m512i hi = _mm512_dpwssd_epi32(biasHi, _mm512_unpackhi_epi16(f[H], zero), wHi[H]);
    __m512i edgeLo = zero;
    __m512i edgeHi = zero;
    for (int t = 0; t < H; ++t) {
        const __m512i ul = _mm512_unpacklo_epi16(f[t], f[N - 1 - t]);
        const __m512i uh = _mm512_unpackhi_epi16(f[t], f[N - 1 - t]);
        lo = _mm512_dpwssd_epi32(lo, ul, wLo[t]);
        hi = _mm512_dpwssd_epi32(hi, uh, wHi[t]);
        edgeLo = _mm512_dpwssd_epi32(edgeLo, ul, plusMinus);
        edgeHi = _mm512_dpwssd_epi32(edgeHi, uh, plusMinus);
    }
    // unpacklo / unpackhi and packus all work within 128-bit lanes, so the packed result is back in
    // column order.
    const __m512i r = _mm512_packus_epi32(_mm512_sra_epi32(lo, sh), _mm512_sra_epi32(hi, sh));
    // h = 1023 - min(|Lsum - Rsum| / 4, 1023), from Lsum - Rsum saturated to 16 bits: below 32768 in
    // magnitude the quarter is exact, beyond it the saturated quarter (8191 or 8192) and the exact one
    // both exceed 1023 and give h = 0. The absolute value of -32768 is 32768 as an unsigned word.
    const __m512i quarter = _mm512_srli_epi16(_mm512_abs_epi16(_mm512_packs_epi32(edgeLo, edgeHi)), 2);
    return limitFromRestAvx512(r, mn, mx, _mm512_subs_epu16(_mm512_set1_epi16(1023), quarter));
}

template <int N>
KORVANE_AVX512 inline __m512i limitedBlock(const __m512i* f, const __m512i* wLo, const __m512i* wHi, __m512i biasLo,
                                           __m512i biasHi, __m128i sh) {
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    __m512i mn = f[0];
    __m512i mx = f[0];
    for (int t = 1; t < N; ++t) {
        mn = _mm512_min_epi16(mn, f[t]);
        mx = _mm512_max_epi16(mx, f[t]);
    }
    return limitedSums<N>(f, _mm512_xor_si512(mn, flip), _mm512_xor_si512(mx, flip), wLo, wHi, biasLo, biasHi, sh);
}

// The taps of w as the multipliers of limitedBlock (taps t and n - 1 - t, the centre tap with a zero)
// and 32768 times their sum.
template <int N>
KORVANE_AVX512 inline void mirroredPairs(const int* w, __m512i* wp, __m512i& bias) {
    constexpr int H = N / 2;
    for (int t = 0; t < H; ++t) {
        const int mirrored[2] = {w[t], w[N - 1 - t]};
        wp[t] = _mm512_set1_epi32(tapPair(mirrored, 2, 0));
    }
    wp[H] = _mm512_set1_epi32(tapPair(w + H, 1, 0));
    bias = _mm512_set1_epi32(offsetBias(w, N));
}

// A row with a table looks its stored results up kLookUpLag columns behind the block it computes,
// each output row right after its own block's store: the lookups' loads then wait on stores done
// before, not on the arithmetic in flight, and run beside it; spread over the rows they overlap
// with it better than after the four. At least one block (32 columns), so that the lookups in the
// loop never reach a last block that overlaps the one before it; the columns from there on are
// looked up after the loop. Eight lookups with one load and one store take fewer memory operations
// than one by one (those were slower beside the sums, as were 32-bit gathers).
constexpr int kLookUpLag = 64;

// p[0] .. p[31] through the table.
inline void lookUpBlock(uint16_t* p, const uint16_t* table) {
#ifdef ORVIK_LUT_LOOKUP_EIGHT
    for (int c = 0; c < 32; c += 8) Orvik::lookUpEight(p + c, p + c, table);
#else
    for (int c = 0; c < 32; ++c) p[c] = table[p[c]];
#endif
}

// How far the rows of one loop over blocks have gone through the table. The block at grid column c0,
// stored at c (c < c0 only for a last block that overlaps the one before it), is due when a block
// lies kLookUpLag columns behind it: lookUp then maps that one in a row, passed records it once every
// row did, and rest maps what is left of a row after the loop.
class LaggedLookUp {
public:
    explicit LaggedLookUp(const uint16_t* table) : mTable(table) {}
    static bool due(int c0, int c) { return c == c0 && c0 >= kLookUpLag; }
    void lookUp(uint16_t* row, int c0) const { lookUpBlock(row + (c0 - kLookUpLag), mTable); }
    void passed(int c0) { mDone = c0 - kLookUpLag + 32; }
    void rest(uint16_t* row, int count) const { detail::lookUpRow(row + mDone, count - mDone, mTable); }

private:
    const uint16_t* mTable;
    // Columns [0, mDone) of every row have been looked up.
    int mDone = 0;
};

// Two output rows of a vertical pass whose windows start Step rows apart (rows[0] .. rows[N - 1] with
// w0 for out0, rows[Step] .. rows[Step + N - 1] with w1 for out1), 32 columns at a time: each input
// row is loaded and flipped once for both, and the extremes of the N - Step rows both windows hold
// are taken once. count >= 32. Streamed (both outputs 64-byte aligned), the blocks on the 32-column
// grid go past the cache, a last block that overlaps the one before it is stored as usual. With
// Lookup (not streamed), both rows go through the table behind the blocks, as in rowQuadBlocks.
template <int N, int Step, bool Streamed, bool Lookup = false>
KORVANE_AVX512 void rowPairBlocks(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, const int* w0,
                                  const int* w1, int shift, int count, const uint16_t* table = nullptr) {
    constexpr int H = N / 2;
    constexpr int R = N + Step;
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m512i wp0[H + 1];
    __m512i wp1[H + 1];
    __m512i bias0;
    __m512i bias1;
    mirroredPairs<N>(w0, wp0, bias0);
    mirroredPairs<N>(w1, wp1, bias1);
    const uint16_t* src[R];
    for (int t = 0; t < R; ++t) src[t] = rows[t];
    LaggedLookUp lag(table);
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    for (int c0 = 0; c0 < count; c0 += 32) {
        const int c = std::min(c0, count - 32);
        // The newest row is the one the rows before did not bring into the cache.
        _mm_prefetch(reinterpret_cast<const char*>(src[R - 1] + c + 256), _MM_HINT_T0);
        __m512i f[R];
        for (int t = 0; t < R; ++t) f[t] = _mm512_xor_si512(_mm512_loadu_si512(src[t] + c), flip);
        __m512i mn = f[Step];
        __m512i mx = f[Step];
        for (int t = Step + 1; t < N; ++t) {
            mn = _mm512_min_epi16(mn, f[t]);
            mx = _mm512_max_epi16(mx, f[t]);
        }
        __m512i mn0 = mn;
        __m512i mx0 = mx;
        __m512i mn1 = mn;
        __m512i mx1 = mx;
        for (int t = 0; t < Step; ++t) {
            mn0 = _mm512_min_epi16(mn0, f[t]);
            mx0 = _mm512_max_epi16(mx0, f[t]);
            mn1 = _mm512_min_epi16(mn1, f[N + t]);
            mx1 = _mm512_max_epi16(mx1, f[N + t]);
        }
        __m512i edgeLo = _mm512_setzero_si512();
        __m512i edgeHi = _mm512_setzero_si512();
        for (int t = 0; t < H; ++t) addEdgeStep(edgeLo, edgeHi, f[t], f[N - 1 - t]);
        const __m512i v0 = limitedSumsFromEdge<N>(f, _mm512_xor_si512(mn0, flip), _mm512_xor_si512(mx0, flip), wp0, wp0,
                                                  bias0, bias0, sh, edgeLo, edgeHi);
        const bool lookUpNow = Lookup && LaggedLookUp::due(c0, c);
        if (Streamed && c == c0)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out0 + c), v0);
        else
            _mm512_storeu_si512(out0 + c, v0);
        if (lookUpNow) lag.lookUp(out0, c0);
        // The second window's Lsum - Rsum from the first's, one row down at a time (as rowQuadBlocks),
        // where that takes fewer steps than its own sums.
        if (Step == 1) {
            addEdgeStep(edgeLo, edgeHi, f[H], f[0]);
            addEdgeStep(edgeLo, edgeHi, f[H + 1], f[N]);
        } else {
            edgeLo = _mm512_setzero_si512();
            edgeHi = _mm512_setzero_si512();
            for (int t = 0; t < H; ++t) addEdgeStep(edgeLo, edgeHi, f[Step + t], f[Step + N - 1 - t]);
        }
        const __m512i v1 = limitedSumsFromEdge<N>(f + Step, _mm512_xor_si512(mn1, flip), _mm512_xor_si512(mx1, flip),
                                                  wp1, wp1, bias1, bias1, sh, edgeLo, edgeHi);
        if (Streamed && c == c0)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out1 + c), v1);
        else
            _mm512_storeu_si512(out1 + c, v1);
        if (lookUpNow) {
            lag.lookUp(out1, c0);
            lag.passed(c0);
        }
    }
    if (Lookup) {
        lag.rest(out0, count);
        lag.rest(out1, count);
    }
}

// Four output rows of a vertical pass whose windows start one row apart, all with the taps w
// (rows[k] .. rows[k + N - 1] for out[k]), 32 columns at a time: each of the N + 3 input rows is
// loaded and flipped once for the four, the extremes of the N - 3 rows all windows hold are taken
// once, and Lsum - Rsum of each window after the first follows from the one before: the left sum
// gains rows[k + N / 2] and loses rows[k], the right sum gains rows[k + N] and loses
// rows[k + N / 2 + 1], all exact in 32 bits. count >= 32. Streamed (every output 64-byte aligned),
// the blocks on the 32-column grid go past the cache, a last block that overlaps the one before it is
// stored as usual.
template <int N, bool Streamed, bool Lookup = false>
KORVANE_AVX512 void rowQuadBlocks(uint16_t* const* out, const uint16_t* const* rows, const int* w, int shift, int count,
                                  const uint16_t* table = nullptr) {
    constexpr int H = N / 2;
    constexpr int R = N + 3;
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m512i wp[H + 1];
    __m512i bias;
    mirroredPairs<N>(w, wp, bias);
    const uint16_t* src[R];
    for (int t = 0; t < R; ++t) src[t] = rows[t];
    uint16_t* dst[4];
    for (int k = 0; k < 4; ++k) dst[k] = out[k];
    LaggedLookUp lag(table);
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    for (int c0 = 0; c0 < count; c0 += 32) {
        const int c = std::min(c0, count - 32);
        _mm_prefetch(reinterpret_cast<const char*>(src[R - 1] + c + 256), _MM_HINT_T0);
        __m512i f[R];
        for (int t = 0; t < R; ++t) f[t] = _mm512_xor_si512(_mm512_loadu_si512(src[t] + c), flip);
        // Rows 3 .. N - 1 lie in every window; rows 0 .. 2 in the first ones, N .. N + 2 in the last.
        __m512i mn = f[3];
        __m512i mx = f[3];
        for (int t = 4; t < N; ++t) {
            mn = _mm512_min_epi16(mn, f[t]);
            mx = _mm512_max_epi16(mx, f[t]);
        }
        const __m512i mnTop1 = _mm512_min_epi16(f[1], f[2]);
        const __m512i mxTop1 = _mm512_max_epi16(f[1], f[2]);
        const __m512i mnBottom1 = _mm512_min_epi16(f[N], f[N + 1]);
        const __m512i mxBottom1 = _mm512_max_epi16(f[N], f[N + 1]);
        __m512i low[4];
        __m512i high[4];
        low[0] = _mm512_min_epi16(mn, _mm512_min_epi16(f[0], mnTop1));
        high[0] = _mm512_max_epi16(mx, _mm512_max_epi16(f[0], mxTop1));
        low[1] = _mm512_min_epi16(_mm512_min_epi16(mn, mnTop1), f[N]);
        high[1] = _mm512_max_epi16(_mm512_max_epi16(mx, mxTop1), f[N]);
        low[2] = _mm512_min_epi16(_mm512_min_epi16(mn, f[2]), mnBottom1);
        high[2] = _mm512_max_epi16(_mm512_max_epi16(mx, f[2]), mxBottom1);
        low[3] = _mm512_min_epi16(mn, _mm512_min_epi16(mnBottom1, f[N + 2]));
        high[3] = _mm512_max_epi16(mx, _mm512_max_epi16(mxBottom1, f[N + 2]));
        __m512i edgeLo = _mm512_setzero_si512();
        __m512i edgeHi = _mm512_setzero_si512();
        for (int t = 0; t < H; ++t) addEdgeStep(edgeLo, edgeHi, f[t], f[N - 1 - t]);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            if (k > 0) {
                addEdgeStep(edgeLo, edgeHi, f[k - 1 + H], f[k - 1]);
                addEdgeStep(edgeLo, edgeHi, f[k + H], f[k - 1 + N]);
            }
            const __m512i v =
                limitedSumsFromEdge<N>(f + k, _mm512_xor_si512(low[k], flip), _mm512_xor_si512(high[k], flip), wp, wp,
                                       bias, bias, sh, edgeLo, edgeHi);
            if (Streamed && c == c0)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(dst[k] + c), v);
            else
                _mm512_storeu_si512(dst[k] + c, v);
            if (Lookup && LaggedLookUp::due(c0, c)) lag.lookUp(dst[k], c0);
        }
        if (Lookup && LaggedLookUp::due(c0, c)) lag.passed(c0);
    }
    if (Lookup)
        for (int k = 0; k < 4; ++k) lag.rest(dst[k], count);
}

// The blocks of limitedRowsAvx512, count >= 32. A last block that overlaps the one before it
// instead of a tail: out does not overlap the rows, so the columns done twice get the same values.
// Streamed, the whole blocks go to memory past the cache from the first 64-byte boundary of out on;
// the first block and the last, which may straddle a boundary, are stored as usual. With Lookup (not
// streamed), the row goes through the table behind the blocks as in rowQuadBlocks.
template <int N, bool Streamed = false, bool Lookup = false>
KORVANE_AVX512 void limitedRowsBlocks(uint16_t* out, const uint16_t* const* rows, const int* w, int shift, int count,
                                      const uint16_t* table = nullptr) {
    constexpr int H = N / 2;
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m512i wp[H + 1];
    __m512i bias;
    mirroredPairs<N>(w, wp, bias);
    const uint16_t* src[N];
    for (int t = 0; t < N; ++t) src[t] = rows[t];
    const auto block = [&](int c) __attribute__((target("avx512f,avx512bw,avx512vnni"))) {
        // A horizontal pass's rows are one line read once, which the hardware prefetcher alone leaves
        // waiting on memory; a vertical pass's rows are in the cache already. 2 KiB (32 blocks)
        // ahead: at the pace of the 1:1 pass, 64 new bytes of the line per block, 512 bytes ahead
        // still left its loads waiting.
        _mm_prefetch(reinterpret_cast<const char*>(src[H] + c + 1024), _MM_HINT_T0);
        const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
        __m512i f[N];
        for (int t = 0; t < N; ++t) f[t] = _mm512_xor_si512(_mm512_loadu_si512(src[t] + c), flip);
        return limitedBlock<N>(f, wp, wp, bias, bias, sh);
    };
    if (Lookup) {
        LaggedLookUp lag(table);
        for (int c0 = 0; c0 < count; c0 += 32) {
            const int c = std::min(c0, count - 32);
            _mm512_storeu_si512(out + c, block(c));
            if (LaggedLookUp::due(c0, c)) {
                lag.lookUp(out, c0);
                lag.passed(c0);
            }
        }
        lag.rest(out, count);
        return;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(out);
    if (!Streamed || (address & 1) != 0) {
        for (int c = 0; c < count; c += 32) {
            c = std::min(c, count - 32);
            _mm512_storeu_si512(out + c, block(c));
        }
        return;
    }
    // Samples up to the first boundary; blocks done twice get the same values.
    int c = static_cast<int>(((64 - (address & 63)) & 63) / 2);
    if (c > 0) _mm512_storeu_si512(out, block(0));
    for (; c + 32 <= count; c += 32) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + c), block(c));
    if (c < count) _mm512_storeu_si512(out + count - 32, block(count - 32));
}

// The windows x[i] .. x[i + 8] of a line, 32 outputs at a time, without the interleaving unpacks of
// limitedBlock: the multiply-adds take the adjacent word pairs of the loads as they are, so that the
// load from c + 2m with taps 2m and 2m + 1 adds to the even outputs c + 2j (lane j) and the load from
// c + 1 + 2m to the odd ones (the tap pair past the last tap is w[8] and a zero). A window's Lsum and
// Rsum are sums of four neighbours, Q(i) = x[i] + .. + x[i + 3] and Q(i + 5), and every Q serves two
// windows: with Qe (lane j = Q(c + 2j)) and Qo (lane j = Q(c + 1 + 2j)), two multiply-adds each of
// the loads from c and c + 2, c + 1 and c + 3, Lsum - Rsum is Qe[j] - Qo[j + 2] at c + 2j and
// Qo[j] - Qe[j + 3] at c + 1 + 2j, the lanes past 15 from the next block's Q, computed one block ahead
// from its first four loads, which are carried. The flip's offsets cancel in the differences. Packed
// to 16 bits (as limitedSums packs them), each 128-bit lane of the sums and of the differences holds
// its even columns and then its odd ones, which one byte shuffle each puts back in column order. The
// last blocks, whose look-ahead would read past x[count + 7], take limitedBlock. count >= 32.
KORVANE_AVX512 void limitedLineBlocks9(uint16_t* out, const uint16_t* x, const int* w, int shift, int count) {
    constexpr int N = 9;
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m512i wp[N / 2 + 1];
    __m512i bias;
    mirroredPairs<N>(w, wp, bias);
    __m512i adjacent[N / 2 + 1];
    for (int m = 0; m <= N / 2; ++m) adjacent[m] = _mm512_set1_epi32(tapPair(w, N, m));
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i zero = _mm512_setzero_si512();
    // Words 0, 4, 1, 5, 2, 6, 3, 7 of each 128-bit lane.
    const __m512i interleave =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    const auto load = [&](int p) __attribute__((target("avx512f,avx512bw,avx512vnni"))) {
        return _mm512_xor_si512(_mm512_loadu_si512(x + p), flip);
    };
    const auto quads = [&](__m512i a, __m512i b) __attribute__((target("avx512f,avx512bw,avx512vnni"))) {
        return _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(zero, a, ones), b, ones);
    };
    int c = 0;
    // The look-ahead of block c reads x[c + 32] .. x[c + 66]; the line holds x[count + 7].
    if (count >= 64) {
        __m512i head[4];
        for (int t = 0; t < 4; ++t) head[t] = load(t);
        __m512i qe = quads(head[0], head[2]);
        __m512i qo = quads(head[1], head[3]);
        for (; c + 59 <= count; c += 32) {
            _mm_prefetch(reinterpret_cast<const char*>(x + c + 1028), _MM_HINT_T0);
            __m512i f[N + 1];
            for (int t = 0; t < 4; ++t) f[t] = head[t];
            for (int t = 4; t <= N; ++t) f[t] = load(c + t);
            for (int t = 0; t < 4; ++t) head[t] = load(c + 32 + t);
            __m512i even = bias;
            __m512i odd = bias;
            for (int m = 0; m <= N / 2; ++m) {
                even = _mm512_dpwssd_epi32(even, f[2 * m], adjacent[m]);
                odd = _mm512_dpwssd_epi32(odd, f[2 * m + 1], adjacent[m]);
            }
            const __m512i r = _mm512_shuffle_epi8(
                _mm512_packus_epi32(_mm512_sra_epi32(even, sh), _mm512_sra_epi32(odd, sh)), interleave);
            const __m512i qeNext = quads(head[0], head[2]);
            const __m512i qoNext = quads(head[1], head[3]);
            const __m512i edgeEven = _mm512_sub_epi32(qe, _mm512_alignr_epi32(qoNext, qo, 2));
            const __m512i edgeOdd = _mm512_sub_epi32(qo, _mm512_alignr_epi32(qeNext, qe, 3));
            const __m512i edge = _mm512_shuffle_epi8(_mm512_packs_epi32(edgeEven, edgeOdd), interleave);
            __m512i mn = f[0];
            __m512i mx = f[0];
            for (int t = 1; t < N; ++t) {
                mn = _mm512_min_epi16(mn, f[t]);
                mx = _mm512_max_epi16(mx, f[t]);
            }
            const __m512i quarter = _mm512_srli_epi16(_mm512_abs_epi16(edge), 2);
            _mm512_storeu_si512(out + c, limitFromRestAvx512(r, _mm512_xor_si512(mn, flip), _mm512_xor_si512(mx, flip),
                                                             _mm512_subs_epu16(_mm512_set1_epi16(1023), quarter)));
            qe = qeNext;
            qo = qoNext;
        }
    }
    // The rest as limitedRowsBlocks does it, a last block overlapping the one before.
    for (; c < count; c += 32) {
        c = std::min(c, count - 32);
        __m512i f[N];
        for (int t = 0; t < N; ++t) f[t] = load(c + t);
        _mm512_storeu_si512(out + c, limitedBlock<N>(f, wp, wp, bias, bias, sh));
    }
}

// limitedRowsAvx512 with the streamed stores of limitedRowsBlocks, for the forms it has.
KORVANE_AVX512 bool streamedRowsAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift,
                                       int count) {
    if (count < 32) return false;
    switch (n) {
    case 9:
        limitedRowsBlocks<9, true>(out, rows, w, shift, count);
        return true;
    case 7:
        limitedRowsBlocks<7, true>(out, rows, w, shift, count);
        return true;
    default:
        return false;
    }
}

// The limited values of the 32 outputs whose windows start at p + idx[i], with the multipliers and
// sums' start of their phase (as limitedBlock); reads p[0] .. p[63].
template <int N>
KORVANE_AVX512 inline __m512i permutedBlockFrom(const uint16_t* p, __m512i idx, const __m512i* wLo, const __m512i* wHi,
                                                __m512i biasLo, __m512i biasHi, __m128i sh) {
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i a0 = _mm512_xor_si512(_mm512_loadu_si512(p), flip);
    const __m512i a1 = _mm512_xor_si512(_mm512_loadu_si512(p + 32), flip);
    __m512i v[N];
    for (int t = 0; t < N; ++t) {
        v[t] = _mm512_permutex2var_epi16(a0, idx, a1);
        idx = _mm512_add_epi16(idx, one);
    }
    return limitedBlock<N>(v, wLo, wHi, biasLo, biasHi, sh);
}

// The window starts, multipliers and sums' start of phase r, as permutedBlockFrom takes them.
template <int N>
struct PhaseRegs {
    static constexpr int kPairs = N / 2 + 1;
    __m512i idx;
    __m512i wLo[kPairs];
    __m512i wHi[kPairs];
    __m512i biasLo;
    __m512i biasHi;
};

template <int N>
KORVANE_AVX512 inline void loadPhase(PhaseRegs<N>& ph, const detail::WideTables& tab, int r) {
    constexpr int kPairs = PhaseRegs<N>::kPairs;
    ph.idx = _mm512_loadu_si512(tab.starts + 32 * r);
    const int32_t* pairs = tab.pairs + 32 * kPairs * r;
    for (int k = 0; k < kPairs; ++k) {
        ph.wLo[k] = _mm512_loadu_si512(pairs + 32 * k);
        ph.wHi[k] = _mm512_loadu_si512(pairs + 32 * k + 16);
    }
    ph.biasLo = _mm512_loadu_si512(tab.bias + 32 * r);
    ph.biasHi = _mm512_loadu_si512(tab.bias + 32 * r + 16);
}

// The limited values of the 32 outputs from phase r whose windows start at p + starts[r][i]; reads
// p[0] .. p[63].
template <int N>
KORVANE_AVX512 inline __m512i permutedBlock(const uint16_t* p, const detail::WideTables& tab, __m128i sh, int r) {
    PhaseRegs<N> ph;
    loadPhase<N>(ph, tab, r);
    return permutedBlockFrom<N>(p, ph.idx, ph.wLo, ph.wHi, ph.biasLo, ph.biasHi, sh);
}

// All count outputs from phase r and window start b, 32 at a time: tap t of output i is sample
// b + starts[r][i] + t, picked from the 64 samples from b on by one word permutation. Where those
// loads would pass x[L - 1], the rest of the line (the windows of the outputs left lie in it) is
// copied to a zero-padded buffer first, and the last block stores only the outputs asked for.
template <int N>
KORVANE_AVX512 int limitedPermuted(uint16_t* out, const uint16_t* x, long long L, const detail::WideTables& tab,
                                   __m128i sh, int r, long long b, int count) {
    int i = 0;
    if (tab.next[r] == r) {
        // A period of 32 outputs or a divisor of it (45:32 among them): every block starts at the same
        // phase, whose tables stay in registers for the whole line.
        PhaseRegs<N> ph;
        loadPhase<N>(ph, tab, r);
        const long long advance = tab.advance[r];
        for (; i + 32 <= count && b + 64 <= L; i += 32) {
            // As in the loop below.
            _mm_prefetch(reinterpret_cast<const char*>(x + b + 1024), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(x + b + 1056), _MM_HINT_T0);
            _mm512_storeu_si512(out + i, permutedBlockFrom<N>(x + b, ph.idx, ph.wLo, ph.wHi, ph.biasLo, ph.biasHi, sh));
            b += advance;
        }
    }
    for (; i + 32 <= count && b + 64 <= L; i += 32) {
        // The hardware prefetcher alone leaves these loads waiting on memory: the line is read once.
        // 2 KiB ahead (at 45:32 about 23 blocks of 90 bytes of the line each); 512 bytes ahead still
        // left the node's loads waiting on a frame that comes from memory.
        _mm_prefetch(reinterpret_cast<const char*>(x + b + 1024), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(x + b + 1056), _MM_HINT_T0);
        _mm512_storeu_si512(out + i, permutedBlock<N>(x + b, tab, sh, r));
        b += tab.advance[r];
        r = tab.next[r];
    }
    if (i >= count) return i;
    // What is left spans fewer than 64 samples from b unless fewer than 32 outputs are left, whose
    // windows then lie in the 64 samples from b: 128 samples from b hold every window, and each
    // block's loads stay within the buffer.
    alignas(64) uint16_t rest[128 + 64] = {};
    const long long copied = std::min<long long>(L - b, 128);
    std::copy(x + b, x + b + copied, rest);
    const long long first = b;
    for (; i < count; i += 32) {
        const __m512i v = permutedBlock<N>(rest + (b - first), tab, sh, r);
        if (count - i >= 32)
            _mm512_storeu_si512(out + i, v);
        else
            _mm512_mask_storeu_epi16(out + i, static_cast<__mmask32>((1u << (count - i)) - 1u), v);
        b += tab.advance[r];
        r = tab.next[r];
    }
    return count;
}

}  // namespace

KORVANE_AVX512 void limitedRowsAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift,
                                      int count) {
    if (count < 32 || (n != 3 && n != 5 && n != 7 && n != 9)) {
        limitedRowsAvx2(out, rows, w, n, shift, count);
        return;
    }
    switch (n) {
    case 9:
        limitedRowsBlocks<9>(out, rows, w, shift, count);
        break;
    case 7:
        limitedRowsBlocks<7>(out, rows, w, shift, count);
        break;
    case 5:
        limitedRowsBlocks<5>(out, rows, w, shift, count);
        break;
    default:
        limitedRowsBlocks<3>(out, rows, w, shift, count);
        break;
    }
}

KORVANE_AVX512 void limitedLineAvx512(uint16_t* out, const uint16_t* x, const int* w, int n, int shift, int count) {
    if (n == 9 && count >= 32) {
        limitedLineBlocks9(out, x, w, shift, count);
        return;
    }
    const uint16_t* rows[kMaxTaps];
    for (int t = 0; t < n; ++t) rows[t] = x + t;
    limitedRowsAvx512(out, rows, w, n, shift, count);
}

KORVANE_AVX512 void limitedRowsStreamedAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n,
                                              int shift, int count) {
    detail::limitedRowsToAvx512(out, rows, w, n, shift, count, RowStore{});
}

KORVANE_AVX512 void limitedRowPairStreamedAvx512(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step,
                                                 const int* w0, const int* w1, int n, int shift, int count) {
    detail::limitedRowPairToAvx512(out0, out1, rows, step, w0, w1, n, shift, count, RowStore{});
}

KORVANE_AVX512 void limitedRowQuadStreamedAvx512(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n,
                                                 int shift, int count) {
    detail::limitedRowQuadToAvx512(out, rows, w, n, shift, count, RowStore{});
}

namespace {

template <bool Streamed>
KORVANE_AVX512 void rowPairs(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                             const int* w1, int n, int shift, int count, const uint16_t* table = nullptr) {
    if (!Streamed && table != nullptr) {
        if (n == 9) {
            if (step == 1)
                rowPairBlocks<9, 1, false, true>(out0, out1, rows, w0, w1, shift, count, table);
            else
                rowPairBlocks<9, 2, false, true>(out0, out1, rows, w0, w1, shift, count, table);
        } else {
            if (step == 1)
                rowPairBlocks<7, 1, false, true>(out0, out1, rows, w0, w1, shift, count, table);
            else
                rowPairBlocks<7, 2, false, true>(out0, out1, rows, w0, w1, shift, count, table);
        }
        return;
    }
    if (n == 9) {
        if (step == 1)
            rowPairBlocks<9, 1, Streamed>(out0, out1, rows, w0, w1, shift, count);
        else
            rowPairBlocks<9, 2, Streamed>(out0, out1, rows, w0, w1, shift, count);
    } else {
        if (step == 1)
            rowPairBlocks<7, 1, Streamed>(out0, out1, rows, w0, w1, shift, count);
        else
            rowPairBlocks<7, 2, Streamed>(out0, out1, rows, w0, w1, shift, count);
    }
}

}  // namespace

namespace detail {

// A row with a table is stored as usual and looked up where it lies in the cache.
KORVANE_AVX512 void limitedRowsToAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift,
                                        int count, const RowStore& store) {
    if (store.table != nullptr && count >= 32) {
        switch (n) {
        case 9:
            limitedRowsBlocks<9, false, true>(out, rows, w, shift, count, store.table);
            return;
        case 7:
            limitedRowsBlocks<7, false, true>(out, rows, w, shift, count, store.table);
            return;
        case 5:
            limitedRowsBlocks<5, false, true>(out, rows, w, shift, count, store.table);
            return;
        case 3:
            limitedRowsBlocks<3, false, true>(out, rows, w, shift, count, store.table);
            return;
        default:
            break;
        }
    }
    const bool streamed = store.streamed && store.table == nullptr;
    if (!streamed || !streamedRowsAvx512(out, rows, w, n, shift, count))
        limitedRowsAvx512(out, rows, w, n, shift, count);
    lookUpRow(out, count, store.table);
}

// Stored as usual, the outputs need no alignment.
KORVANE_AVX512 void limitedRowPairToAvx512(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step,
                                           const int* w0, const int* w1, int n, int shift, int count,
                                           const RowStore& store) {
    const bool streamed = store.streamed && store.table == nullptr;
    const bool aligned = ((reinterpret_cast<uintptr_t>(out0) | reinterpret_cast<uintptr_t>(out1)) & 63) == 0;
    if (count < 32 || (step != 1 && step != 2) || (n != 7 && n != 9) || (streamed && !aligned)) {
        limitedRowsToAvx512(out0, rows, w0, n, shift, count, store);
        limitedRowsToAvx512(out1, rows + step, w1, n, shift, count, store);
        return;
    }
    if (streamed)
        rowPairs<true>(out0, out1, rows, step, w0, w1, n, shift, count);
    else
        rowPairs<false>(out0, out1, rows, step, w0, w1, n, shift, count, store.table);
}

KORVANE_AVX512 void limitedRowQuadToAvx512(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n,
                                           int shift, int count, const RowStore& store) {
    const bool streamed = store.streamed && store.table == nullptr;
    uintptr_t addresses = 0;
    for (int k = 0; k < 4; ++k) addresses |= reinterpret_cast<uintptr_t>(out[k]);
    if (count < 32 || (n != 7 && n != 9) || (streamed && (addresses & 63) != 0)) {
        for (int k = 0; k < 4; ++k) limitedRowsToAvx512(out[k], rows + k, w, n, shift, count, store);
        return;
    }
    if (streamed) {
        if (n == 9)
            rowQuadBlocks<9, true>(out, rows, w, shift, count);
        else
            rowQuadBlocks<7, true>(out, rows, w, shift, count);
        return;
    }
    if (store.table != nullptr) {
        if (n == 9)
            rowQuadBlocks<9, false, true>(out, rows, w, shift, count, store.table);
        else
            rowQuadBlocks<7, false, true>(out, rows, w, shift, count, store.table);
    } else if (n == 9) {
        rowQuadBlocks<9, false>(out, rows, w, shift, count);
    } else {
        rowQuadBlocks<7, false>(out, rows, w, shift, count);
    }
}

}  // namespace detail

void storeFence() {
    _mm_sfence();
}

KORVANE_AVX512 void limitSamplesAvx512(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx,
                                       const uint16_t* g, int count) {
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m512i a = _mm512_loadu_si512(r + i);
        const __m512i b = _mm512_loadu_si512(mn + i);
        const __m512i c = _mm512_loadu_si512(mx + i);
        const __m512i e = _mm512_loadu_si512(g + i);
        _mm512_storeu_si512(out + i, limitAvx512(a, b, c, e));
    }
    limitSamplesAvx2(out + i, r + i, mn + i, mx + i, g + i, count - i);
}

namespace detail {

int limitedPermutedAvx512(uint16_t* out, const uint16_t* x, long long L, const WideTables& tab, int n, int shift, int r,
                          long long b, int count) {
    const __m128i sh = _mm_cvtsi32_si128(shift);
    switch (n) {
    case 9:
        return limitedPermuted<9>(out, x, L, tab, sh, r, b, count);
    case 7:
        return limitedPermuted<7>(out, x, L, tab, sh, r, b, count);
    case 5:
        return limitedPermuted<5>(out, x, L, tab, sh, r, b, count);
    case 3:
        return limitedPermuted<3>(out, x, L, tab, sh, r, b, count);
    default:
        return 0;
    }
}

}  // namespace detail

}  // namespace TapSums

#pragma GCC diagnostic pop

#else

namespace TapSums {

void limitedRowsAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count) {
    limitedRowsScalar(out, rows, w, n, shift, count);
}

void limitedRowsStreamedAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count) {
    limitedRowsScalar(out, rows, w, n, shift, count);
}

void limitedLineAvx512(uint16_t* out, const uint16_t* x, const int* w, int n, int shift, int count) {
    const uint16_t* rows[kMaxTaps];
    for (int t = 0; t < n; ++t) rows[t] = x + t;
    limitedRowsScalar(out, rows, w, n, shift, count);
}

void limitedRowPairStreamedAvx512(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                                  const int* w1, int n, int shift, int count) {
    limitedRowsScalar(out0, rows, w0, n, shift, count);
    limitedRowsScalar(out1, rows + step, w1, n, shift, count);
}

void limitedRowQuadStreamedAvx512(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift,
                                  int count) {
    for (int k = 0; k < 4; ++k) limitedRowsScalar(out[k], rows + k, w, n, shift, count);
}

void storeFence() {}

void limitSamplesAvx512(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                        int count) {
    limitSamplesScalar(out, r, mn, mx, g, count);
}

namespace detail {

int limitedPermutedAvx512(uint16_t*, const uint16_t*, long long, const WideTables&, int, int, int, long long, int) {
    return 0;
}

void limitedRowsToAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count,
                         const RowStore& store) {
    limitedRowsScalar(out, rows, w, n, shift, count);
    lookUpRow(out, count, store.table);
}

void limitedRowPairToAvx512(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                            const int* w1, int n, int shift, int count, const RowStore& store) {
    limitedRowsToAvx512(out0, rows, w0, n, shift, count, store);
    limitedRowsToAvx512(out1, rows + step, w1, n, shift, count, store);
}

void limitedRowQuadToAvx512(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift,
                            int count, const RowStore& store) {
    for (int k = 0; k < 4; ++k) limitedRowsToAvx512(out[k], rows + k, w, n, shift, count, store);
}

}  // namespace detail

}  // namespace TapSums

#endif
