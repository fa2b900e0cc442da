// AVX2 twins of the streaming AMC stages (AmcLowmemPass.h). Each processes 8 column pairs at once in
// 32-bit lanes: lane i of a 256-bit load at column x holds column x + 2i in its low half and x + 2i + 1
// in its high half, so one load gives eight sites of one colour (one half) and the eight samples beside
// them (the other half). The estimators are the scalar formulas lane by lane: signed 32-bit integer
// arithmetic with arithmetic shifts, and the proportional interpolations in double precision with the
// same operations in the same order (quotient, times span, plus start, plus 0.5, truncated); no FMA is
// enabled here, so nothing is contracted. Stores replace only the half a stage writes.

#include "plugins/bayer/kernels/AmcLowmemPass.h"

#include <cstring>

#include "foundation/platform/CpuFeatures.h"
#include "imagelib/LutLookUp.h"

#if defined(__x86_64__) || defined(__i386__)
#include "plugins/bayer/kernels/AmcAvx2Support.h"

namespace BayerKernels {
namespace amcpass {

namespace {

using namespace amcavx2;

// min(lo, hi) < v < max(lo, hi), as a lane mask.
AMC_AVX2_INLINE __m256i strictlyBetweenV(__m256i a, __m256i v, __m256i b) {
    return _mm256_and_si256(_mm256_cmpgt_epi32(v, _mm256_min_epi32(a, b)), _mm256_cmpgt_epi32(_mm256_max_epi32(a, b), v));
}
AMC_AVX2_INLINE __m128i proportional4(__m128i startV, __m128i endV, __m128i startT, __m128i t, __m128i endT) {
    const __m256d q = _mm256_div_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(t, startT)), _mm256_cvtepi32_pd(_mm_sub_epi32(endT, startT)));
    const __m256d v = _mm256_add_pd(_mm256_cvtepi32_pd(startV), _mm256_mul_pd(q, _mm256_cvtepi32_pd(_mm_sub_epi32(endV, startV))));
    return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
}
// int(startV + (t - startT) / (endT - startT) * (endV - startV) + 0.5) per lane; lanes with
// endT == startT give garbage that the callers never select.
AMC_AVX2_INLINE __m256i proportionalV(__m256i startV, __m256i endV, __m256i startT, __m256i t, __m256i endT) {
    const __m128i l = proportional4(_mm256_castsi256_si128(startV), _mm256_castsi256_si128(endV),
                                    _mm256_castsi256_si128(startT), _mm256_castsi256_si128(t), _mm256_castsi256_si128(endT));
    const __m128i h = proportional4(_mm256_extracti128_si256(startV, 1), _mm256_extracti128_si256(endV, 1),
                                    _mm256_extracti128_si256(startT, 1), _mm256_extracti128_si256(t, 1),
                                    _mm256_extracti128_si256(endT, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}
// table[min(v, maxIndex)] for the 16 samples of v; a null table is the identity. The entries are
// loaded one by one into the lanes, which costs less than two gathers of eight (see LutLookUp.h).
AMC_AVX2_INLINE __m256i lookup16(__m256i v, const uint16_t* table, __m256i maxIndex) {
    v = _mm256_min_epu16(v, maxIndex);
    if (!table) return v;
    const __m128i l = Orvik::lookUpEightOf(_mm256_castsi256_si128(v), table);
    const __m128i h = Orvik::lookUpEightOf(_mm256_extracti128_si256(v, 1), table);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}

// The 16 samples of v, all columns whatever LinearRows asks.
AMC_AVX2_INLINE void lookupAll16(__m256i v, uint16_t* dst, int, const uint16_t* table, uint32_t maxIndex) {
    store(dst, lookup16(v, table, _mm256_set1_epi16(short(uint16_t(maxIndex)))));
}

// Lane 7 of before, then lanes 0 .. 6 of v: the eight 32-bit entries one lane earlier in the row.
AMC_AVX2_INLINE __m256i laneBefore(__m256i v, __m256i before) {
    const __m256i up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v, up), _mm256_permutevar8x32_epi32(before, up), 1);
}

// The stages with the proportional interpolation in two halves of four doubles.
#define AMC_STAGE AMC_AVX2
#define AMC_STAGE_INLINE AMC_AVX2_INLINE
#define AMC_PROPORTIONAL proportionalV
#define AMC_LOOKUP16 lookupAll16
#define AMC_LANE_BEFORE laneBefore
namespace ymm {
#include "plugins/bayer/kernels/AmcLowmemStagesAvx.inc"
}  // namespace ymm
#undef AMC_STAGE
#undef AMC_STAGE_INLINE
#undef AMC_PROPORTIONAL
#undef AMC_LOOKUP16
#undef AMC_LANE_BEFORE

// The same stages with the interpolation in eight doubles at once, where the processor has AVX-512:
// every lane takes the same double operations in the same order as in proportionalV (and no FMA is
// enabled here either), so both forms give the same samples; one 512-bit division costs about what
// one 256-bit division does. They also take AVX-512's masked 16-bit stores and lane alignment.
#define AMC_AVX512 __attribute__((target("avx2,avx512f,avx512vl,avx512bw")))
#define AMC_AVX512_INLINE __attribute__((target("avx2,avx512f,avx512vl,avx512bw"), always_inline)) inline
// Eight int32 lanes as eight doubles, and the truncation back, in their masked forms (the unmasked
// ones start from an undefined register, which GCC 12 warns about).
AMC_AVX512_INLINE __m512d toDoubles(__m256i v) {
    return _mm512_maskz_cvtepi32_pd(0xFF, v);
}
AMC_AVX512_INLINE __m256i proportionalV8(__m256i startV, __m256i endV, __m256i startT, __m256i t, __m256i endT) {
    const __m512d q = _mm512_div_pd(toDoubles(_mm256_sub_epi32(t, startT)), toDoubles(_mm256_sub_epi32(endT, startT)));
    const __m512d v = _mm512_add_pd(toDoubles(startV), _mm512_mul_pd(q, toDoubles(_mm256_sub_epi32(endV, startV))));
    return _mm512_maskz_cvttpd_epi32(0xFF, _mm512_add_pd(v, _mm512_set1_pd(0.5)));
}
AMC_AVX512_INLINE __m256i laneBeforeX(__m256i v, __m256i before) {
    return _mm256_alignr_epi32(v, before, 7);
}
#define AMC_STAGE AMC_AVX512
#define AMC_STAGE_INLINE AMC_AVX512_INLINE
#define AMC_PROPORTIONAL proportionalV8
// The columns of a row that LinearRows asks for: all 16, or the eight even or odd ones, taken into
// eight 16-bit lanes, looked up and stored under a mask.
AMC_AVX512_INLINE void lookupColumns16(__m256i row, uint16_t* dst, int columns, const uint16_t* table,
                                       uint32_t maxIndex) {
    if (columns == 0 || !table) {
        lookupAll16(row, dst, columns, table, maxIndex);
        return;
    }
    const __m256i v = _mm256_min_epu16(row, _mm256_set1_epi16(short(uint16_t(maxIndex))));
    if (columns == 1)
        _mm256_mask_storeu_epi16(dst, 0x5555,
                                 _mm256_cvtepu16_epi32(Orvik::lookUpEightOf(_mm256_cvtepi32_epi16(v), table)));
    else
        _mm256_mask_storeu_epi16(dst, 0xAAAA,
                                 _mm256_slli_epi32(_mm256_cvtepu16_epi32(Orvik::lookUpEightOf(
                                                       _mm256_cvtepi32_epi16(_mm256_srli_epi32(v, 16)), table)),
                                                   16));
}
#define AMC_LOOKUP16 lookupColumns16
#define AMC_LANE_BEFORE laneBeforeX
namespace zmm {
// storeLo and storeHi as masked stores of the even or odd samples, without reading the other half
// (found before the AVX2 ones by the stages below).
AMC_AVX512_INLINE void storeLo(uint16_t* p, __m256i values) {
    _mm256_mask_storeu_epi16(p, 0x5555, values);
}
AMC_AVX512_INLINE void storeHi(uint16_t* p, __m256i values) {
    _mm256_mask_storeu_epi16(p, 0xAAAA, _mm256_slli_epi32(values, 16));
}
#include "plugins/bayer/kernels/AmcLowmemStagesAvx.inc"

// Stage B with the column sums of the gradient rows formed once per block: the sums one pair to the
// left and right of a block are its own, shifted by a lane, with the neighbouring blocks' sums
// (the entry before the first block and after the last one in every lane). The additions are those
// of stageBV in another order, which 32-bit integer sums do not notice.
struct ColumnSums {
    __m256i red3;   // red rows k - 1, k, k + 1
    __m256i red2;   // red rows k, k + 1
    __m256i blue2;  // blue rows k - 1, k
    __m256i blue3;  // blue rows k - 1, k, k + 1
};
AMC_AVX512_INLINE ColumnSums sumsOf(__m256i rm, __m256i r0, __m256i rp, __m256i bm, __m256i b0, __m256i bp) {
    ColumnSums s;
    s.red2 = _mm256_add_epi32(r0, rp);
    s.red3 = _mm256_add_epi32(s.red2, rm);
    s.blue2 = _mm256_add_epi32(bm, b0);
    s.blue3 = _mm256_add_epi32(s.blue2, bp);
    return s;
}
// The sums of the eight pairs from i on, or of pair i alone in every lane.
AMC_AVX512_INLINE ColumnSums sumsAt(const uint32_t* const rows[6], int i) {
    return sumsOf(load(rows[0] + i), load(rows[1] + i), load(rows[2] + i), load(rows[3] + i), load(rows[4] + i),
                  load(rows[5] + i));
}
AMC_AVX512_INLINE ColumnSums sumsOfEntry(const uint32_t* const rows[6], int i) {
    __m256i e[6];
    for (int r = 0; r < 6; ++r) e[r] = _mm256_set1_epi32(int32_t(rows[r][i]));
    return sumsOf(e[0], e[1], e[2], e[3], e[4], e[5]);
}
// The two sums of the red and the blue sites of a block from its sums and its neighbours'.
AMC_AVX512_INLINE void siteSums(const ColumnSums& before, const ColumnSums& s, const ColumnSums& after, __m256i& red,
                                __m256i& blue) {
    const __m256i left3 = _mm256_alignr_epi32(s.red3, before.red3, 7),
                  right3 = _mm256_alignr_epi32(after.red3, s.red3, 1);
    const __m256i right2 = _mm256_alignr_epi32(after.blue2, s.blue2, 1);
    red =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(left3, s.red3), right3), _mm256_add_epi32(s.blue2, right2));
    const __m256i bLeft3 = _mm256_alignr_epi32(s.blue3, before.blue3, 7),
                  bRight3 = _mm256_alignr_epi32(after.blue3, s.blue3, 1);
    const __m256i rLeft2 = _mm256_alignr_epi32(s.red2, before.red2, 7);
    blue = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(bLeft3, s.blue3), bRight3),
                            _mm256_add_epi32(rLeft2, s.red2));
}

AMC_STAGE void stageBSlidingV(const Context& c, int k, int j0, int blocks) {
    const PairRows p(c, k);
    const DecisionRows g(c, k);
    const uint32_t* const h[6] = {g.hRm, g.hR0, g.hRp, g.hBm, g.hB0, g.hBp};
    const uint32_t* const v[6] = {g.vRm, g.vR0, g.vRp, g.vBm, g.vB0, g.vBp};
    ColumnSums hBefore = sumsOfEntry(h, j0 - 1), vBefore = sumsOfEntry(v, j0 - 1);
    ColumnSums hNow = sumsAt(h, j0), vNow = sumsAt(v, j0);
    for (int n = 0; n < blocks; ++n) {
        const int j = j0 + 8 * n, x = 2 * j;
        const bool last = n + 1 == blocks;
        const ColumnSums hAfter = last ? sumsOfEntry(h, j + 8) : sumsAt(h, j + 8);
        const ColumnSums vAfter = last ? sumsOfEntry(v, j + 8) : sumsAt(v, j + 8);
        __m256i shR, shB, svR, svB;
        siteSums(hBefore, hNow, hAfter, shR, shB);
        siteSums(vBefore, vNow, vAfter, svR, svB);
        const __m256i dR = decideV(shR, svR, c.threshold);
        storeHi(p.G0 + x, pickV(dR, lo(load(p.R0 + x)), lo(load(p.B0 + x))));
        store(g.dR + j, dR);
        const __m256i dB = decideV(shB, svB, c.threshold);
        storeLo(p.G1 + x, pickV(dB, hi(load(p.R1 + x)), hi(load(p.B1 + x))));
        store(g.dB + j, dB);
        hBefore = hNow;
        vBefore = vNow;
        hNow = hAfter;
        vNow = vAfter;
    }
}

// Stage C on 16 column pairs at a time in 512-bit registers (one load of 32 samples per row), the
// same lane formulas as stageCV on twice the lanes; a count of blocks that is odd ends with one
// block of stageCV.
AMC_AVX512_INLINE __m512i load512(const void* p) {
    return _mm512_loadu_si512(p);
}
AMC_AVX512_INLINE __m512i lo512(__m512i v) {
    return _mm512_and_si512(v, _mm512_set1_epi32(0xFFFF));
}
AMC_AVX512_INLINE __m512i hi512(__m512i v) {
    return _mm512_srli_epi32(v, 16);
}
AMC_AVX512_INLINE void storeLo512(uint16_t* p, __m512i values) {
    _mm512_mask_storeu_epi16(p, 0x55555555u, values);
}
AMC_AVX512_INLINE void storeHi512(uint16_t* p, __m512i values) {
    _mm512_mask_storeu_epi16(p, 0xAAAAAAAAu, _mm512_slli_epi32(values, 16));
}
// The two halves of eight lanes of a 512-bit register.
AMC_AVX512_INLINE __m256i low8(__m512i v) {
    return _mm512_castsi512_si256(v);
}
AMC_AVX512_INLINE __m256i high8(__m512i v) {
    return _mm512_extracti64x4_epi64(v, 1);
}
AMC_AVX512_INLINE __m512i join8(__m256i l, __m256i h) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(l), h, 1);
}
// haV and EstV::chroma on 16 lanes; the proportional lanes in the halves that have any.
template <int Kind>
AMC_AVX512_INLINE __m512i chroma16(__m512i cm, __m512i gdm, __m512i gd0, __m512i gdp, __m512i cp, __m512i maxV) {
    const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(gd0, cm), cp);
    const __m512i t = _mm512_add_epi32(_mm512_slli_epi32(sum, 1), _mm512_set1_epi32(2));
    __m512i r = _mm512_srai_epi32(_mm512_sub_epi32(_mm512_sub_epi32(t, gdm), gdp), 2);
    if (Kind == 1) {
        const __mmask16 inside = _mm512_cmpgt_epi32_mask(gd0, _mm512_min_epi32(gdm, gdp)) &
                                 _mm512_cmpgt_epi32_mask(_mm512_max_epi32(gdm, gdp), gd0);
        if (inside) {
            const __m256i zero = _mm256_setzero_si256();
            const __m256i pl =
                (inside & 0xFF) ? proportionalV8(low8(cm), low8(cp), low8(gdm), low8(gd0), low8(gdp)) : zero;
            const __m256i ph =
                (inside >> 8) ? proportionalV8(high8(cm), high8(cp), high8(gdm), high8(gd0), high8(gdp)) : zero;
            r = _mm512_mask_blend_epi32(inside, r, join8(pl, ph));
        }
    }
    return _mm512_min_epi32(_mm512_max_epi32(r, _mm512_setzero_si512()), maxV);
}

template <int Kind, int Mode>
AMC_STAGE void stageCWideV(const Context& c, int k, int j0, int blocks) {
    const PairRows p(c, k);
    const __m512i maxV = _mm512_set1_epi32(c.maxV);
    int32_t before;
    std::memcpy(&before, p.R0 + 2 * j0 - 2, sizeof before);
    __m512i r0Before = _mm512_set1_epi32(before);  // see stageAV
    int n = 0;
    for (; n + 2 <= blocks; n += 2) {
        const int j = j0 + 8 * n, x = 2 * j;
        const __m512i r0 = load512(p.R0 + x), r0m = _mm512_alignr_epi32(r0, r0Before, 15), g0 = load512(p.G0 + x),
                      g0m = load512(p.G0 + x - 2);
        r0Before = r0;
        const __m512i g1 = load512(p.G1 + x), g1p = load512(p.G1 + x + 2), b1 = load512(p.B1 + x),
                      b1p = load512(p.B1 + x + 2);
        const __m512i red0 = chroma16<Kind>(hi512(r0m), hi512(g0m), lo512(g0), hi512(g0), hi512(r0), maxV);
        const __m512i blue0 =
            chroma16<Kind>(lo512(load512(p.Bm1 + x)), lo512(load512(p.Gm1 + x)), lo512(g0), lo512(g1), lo512(b1), maxV);
        const __m512i red1 = chroma16<Kind>(hi512(r0), hi512(g0), hi512(g1), hi512(load512(p.Gp2 + x)),
                                            hi512(load512(p.Rp2b + x)), maxV);
        const __m512i blue1 = chroma16<Kind>(lo512(b1), lo512(g1), hi512(g1), lo512(g1p), lo512(b1p), maxV);
        storeLo512(p.R0 + x, red0);
        storeLo512(p.B0 + x, blue0);
        storeHi512(p.R1 + x, red1);
        storeHi512(p.B1 + x, blue1);
    }
    if (n < blocks) stageCV<EstV<Kind, Mode>>(c, k, j0 + 8 * n, blocks - n);
}

// EstV::green on 16 lanes.
template <int Kind, int Mode>
AMC_AVX512_INLINE __m512i green16(__m512i cm, __m512i gm, __m512i c0, __m512i gp, __m512i cp, __m512i maxV) {
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(c0, gm), gp);
    const __m512i t = _mm512_add_epi32(_mm512_slli_epi32(sum, 1), _mm512_set1_epi32(2));
    const __m512i h = _mm512_srai_epi32(_mm512_sub_epi32(_mm512_sub_epi32(t, cm), cp), 2);
    const __m512i a = _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(gm, gp), one), 1);
    __m512i r;
    if (Kind == 0) {
        if (Mode == 0) {
            r = h;
        } else {
            // c0 >= max(cm, cp) or c0 <= min(cm, cp): not strictly inside.
            const __mmask16 outside = _mm512_cmpge_epi32_mask(c0, _mm512_max_epi32(cm, cp)) |
                                      _mm512_cmple_epi32_mask(c0, _mm512_min_epi32(cm, cp));
            r = _mm512_mask_blend_epi32(outside, h, a);
        }
    } else {
        __m512i rest;
        if (Mode == 0) {
            rest = h;
        } else {
            const __m512i meanC = _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(cm, cp), one), 1);
            const __m512i damped = _mm512_add_epi32(a, _mm512_srai_epi32(_mm512_sub_epi32(c0, meanC), 2));
            rest = _mm512_mask_blend_epi32(_mm512_cmplt_epi32_mask(a, _mm512_set1_epi32(1023)), h, damped);
            rest = _mm512_mask_blend_epi32(_mm512_cmplt_epi32_mask(a, _mm512_set1_epi32(511)), rest, a);
        }
        const __mmask16 inside = _mm512_cmpgt_epi32_mask(c0, _mm512_min_epi32(cm, cp)) &
                                 _mm512_cmpgt_epi32_mask(_mm512_max_epi32(cm, cp), c0);
        r = rest;
        if (inside) {
            const __m256i zero = _mm256_setzero_si256();
            const __m256i pl =
                (inside & 0xFF) ? proportionalV8(low8(gm), low8(gp), low8(cm), low8(c0), low8(cp)) : zero;
            const __m256i ph =
                (inside >> 8) ? proportionalV8(high8(gm), high8(gp), high8(cm), high8(c0), high8(cp)) : zero;
            r = _mm512_mask_blend_epi32(inside, rest, join8(pl, ph));
        }
    }
    return _mm512_min_epi32(_mm512_max_epi32(r, _mm512_setzero_si512()), maxV);
}

// gradientsV on 16 sites.
AMC_AVX512_INLINE void gradients16(__m512i c0, __m512i hg, __m512i vg, int32_t& prev, uint32_t* gh, uint32_t* gv,
                                   int32_t* prevDV) {
    const __m512i dh = _mm512_sub_epi32(c0, hg), dv = _mm512_sub_epi32(c0, vg);
    _mm512_storeu_si512(gh,
                        _mm512_abs_epi32(_mm512_sub_epi32(dh, _mm512_alignr_epi32(dh, _mm512_set1_epi32(prev), 15))));
    prev = _mm_extract_epi32(_mm512_extracti32x4_epi32(dh, 3), 3);
    _mm512_storeu_si512(gv, _mm512_abs_epi32(_mm512_sub_epi32(dv, load512(prevDV))));
    _mm512_storeu_si512(prevDV, dv);
}

// Stage A on 16 column pairs at a time, as stageC above.
template <int Kind, int Mode>
AMC_STAGE void stageAWideV(const Context& c, int k, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue) {
    const PairRows p(c, k);
    uint32_t *ghR = c.hR(k), *ghB = c.hB(k), *gvR = c.vR(k), *gvB = c.vB(k);
    const __m512i maxV = _mm512_set1_epi32(c.maxV);
    int32_t beforeR, beforeB;
    std::memcpy(&beforeR, p.R0 + 2 * j0 - 2, sizeof beforeR);
    std::memcpy(&beforeB, p.B1 + 2 * j0 - 2, sizeof beforeB);
    // See stageAV: the samples two columns back come from the previous block's registers.
    __m512i r0Before = _mm512_set1_epi32(beforeR), b1Before = _mm512_set1_epi32(beforeB);
    int n = 0;
    for (; n + 2 <= blocks; n += 2) {
        const int j = j0 + 8 * n, x = 2 * j;
        const __m512i r0 = load512(p.R0 + x), r0m = _mm512_alignr_epi32(r0, r0Before, 15), r0p = load512(p.R0 + x + 2);
        const __m512i g0 = load512(p.G0 + x), g0p = load512(p.G0 + x + 2);
        const __m512i b1 = load512(p.B1 + x), b1m = _mm512_alignr_epi32(b1, b1Before, 15), b1p = load512(p.B1 + x + 2);
        const __m512i g1 = load512(p.G1 + x), g1m = load512(p.G1 + x - 2);
        r0Before = r0;
        b1Before = b1;
        // Red sites (high halves of row y).
        {
            const __m512i c0 = hi512(r0);
            const __m512i hg = green16<Kind, Mode>(hi512(r0m), lo512(g0), c0, lo512(g0p), hi512(r0p), maxV);
            const __m512i vg = green16<Kind, Mode>(hi512(load512(p.Rm2 + x)), hi512(load512(p.Gm1 + x)), c0,
                                                   hi512(load512(p.Gp1 + x)), hi512(load512(p.Rp2 + x)), maxV);
            storeLo512(p.R0 + x, hg);
            storeLo512(p.B0 + x, vg);
            gradients16(c0, hg, vg, prevRed, ghR + j, gvR + j, c.prevDVR + j);
        }
        // Blue sites (low halves of row y + 1).
        {
            const __m512i c0 = lo512(b1);
            const __m512i hg = green16<Kind, Mode>(lo512(b1m), hi512(g1m), c0, hi512(g1), lo512(b1p), maxV);
            const __m512i vg = green16<Kind, Mode>(lo512(load512(p.Bm1 + x)), lo512(g0), c0, lo512(load512(p.Gp2 + x)),
                                                   lo512(load512(p.Bp3 + x)), maxV);
            storeHi512(p.R1 + x, hg);
            storeHi512(p.B1 + x, vg);
            gradients16(c0, hg, vg, prevBlue, ghB + j, gvB + j, c.prevDVB + j);
        }
    }
    if (n < blocks) stageAV<EstV<Kind, Mode>>(c, k, j0 + 8 * n, blocks - n, prevRed, prevBlue);
}

// Stage B on 16 column pairs at a time, with the column sums of stageBSlidingV in 512-bit registers;
// a count of blocks that is odd ends with one block of stageBSlidingV.
struct ColumnSums16 {
    __m512i red3, red2, blue2, blue3;  // as in ColumnSums
};
AMC_AVX512_INLINE ColumnSums16 sums16Of(__m512i rm, __m512i r0, __m512i rp, __m512i bm, __m512i b0, __m512i bp) {
    ColumnSums16 s;
    s.red2 = _mm512_add_epi32(r0, rp);
    s.red3 = _mm512_add_epi32(s.red2, rm);
    s.blue2 = _mm512_add_epi32(bm, b0);
    s.blue3 = _mm512_add_epi32(s.blue2, bp);
    return s;
}
AMC_AVX512_INLINE ColumnSums16 sums16At(const uint32_t* const rows[6], int i) {
    return sums16Of(load512(rows[0] + i), load512(rows[1] + i), load512(rows[2] + i), load512(rows[3] + i),
                    load512(rows[4] + i), load512(rows[5] + i));
}
AMC_AVX512_INLINE ColumnSums16 sums16OfEntry(const uint32_t* const rows[6], int i) {
    __m512i e[6];
    for (int r = 0; r < 6; ++r) e[r] = _mm512_set1_epi32(int32_t(rows[r][i]));
    return sums16Of(e[0], e[1], e[2], e[3], e[4], e[5]);
}
AMC_AVX512_INLINE void siteSums16(const ColumnSums16& before, const ColumnSums16& s, const ColumnSums16& after,
                                  __m512i& red, __m512i& blue) {
    const __m512i left3 = _mm512_alignr_epi32(s.red3, before.red3, 15),
                  right3 = _mm512_alignr_epi32(after.red3, s.red3, 1);
    const __m512i right2 = _mm512_alignr_epi32(after.blue2, s.blue2, 1);
    red =
        _mm512_add_epi32(_mm512_add_epi32(_mm512_add_epi32(left3, s.red3), right3), _mm512_add_epi32(s.blue2, right2));
    const __m512i bLeft3 = _mm512_alignr_epi32(s.blue3, before.blue3, 15),
                  bRight3 = _mm512_alignr_epi32(after.blue3, s.blue3, 1);
    const __m512i rLeft2 = _mm512_alignr_epi32(s.red2, before.red2, 15);
    blue = _mm512_add_epi32(_mm512_add_epi32(_mm512_add_epi32(bLeft3, s.blue3), bRight3),
                            _mm512_add_epi32(rLeft2, s.red2));
}
// decideV on 16 lanes.
AMC_AVX512_INLINE __m512i decide16(__m512i sh, __m512i sv, uint32_t threshold) {
    const __m512i ad = _mm512_abs_epi32(_mm512_sub_epi32(sv, sh));
    const __mmask16 both = _mm512_cmplt_epu32_mask(ad, _mm512_set1_epi32(int(threshold)));
    const __m512i d = _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(sh, sv), _mm512_set1_epi32(1));
    return _mm512_mask_blend_epi32(both, d, _mm512_set1_epi32(2));
}
AMC_AVX512_INLINE __m512i pick16(__m512i d, __m512i h, __m512i v);

AMC_STAGE void stageBWideV(const Context& c, int k, int j0, int blocks) {
    const PairRows p(c, k);
    const DecisionRows g(c, k);
    const uint32_t* const h[6] = {g.hRm, g.hR0, g.hRp, g.hBm, g.hB0, g.hBp};
    const uint32_t* const v[6] = {g.vRm, g.vR0, g.vRp, g.vBm, g.vB0, g.vBp};
    const int wide = blocks / 2;
    int n = 0;
    if (wide > 0) {
        ColumnSums16 hBefore = sums16OfEntry(h, j0 - 1), vBefore = sums16OfEntry(v, j0 - 1);
        ColumnSums16 hNow = sums16At(h, j0), vNow = sums16At(v, j0);
        for (int w = 0; w < wide; ++w) {
            const int j = j0 + 16 * w, x = 2 * j;
            // Past the last 16 pairs only the next entry is read, so no load reaches beyond the rows.
            const bool last = w + 1 == wide;
            const ColumnSums16 hAfter = last ? sums16OfEntry(h, j + 16) : sums16At(h, j + 16);
            const ColumnSums16 vAfter = last ? sums16OfEntry(v, j + 16) : sums16At(v, j + 16);
            __m512i shR, shB, svR, svB;
            siteSums16(hBefore, hNow, hAfter, shR, shB);
            siteSums16(vBefore, vNow, vAfter, svR, svB);
            const __m512i dR = decide16(shR, svR, c.threshold);
            storeHi512(p.G0 + x, pick16(dR, lo512(load512(p.R0 + x)), lo512(load512(p.B0 + x))));
            _mm512_storeu_si512(g.dR + j, dR);
            const __m512i dB = decide16(shB, svB, c.threshold);
            storeLo512(p.G1 + x, pick16(dB, hi512(load512(p.R1 + x)), hi512(load512(p.B1 + x))));
            _mm512_storeu_si512(g.dB + j, dB);
            hBefore = hNow;
            vBefore = vNow;
            hNow = hAfter;
            vNow = vAfter;
        }
        n = 2 * wide;
    }
    if (n < blocks) stageBSlidingV(c, k, j0 + 8 * n, blocks - n);
}

// The entries of the 32 samples of v (each at most the table's last index).
AMC_AVX512_INLINE __m512i lookUp32(__m512i v, const uint16_t* table) {
    const __m512i e0 = _mm512_castsi128_si512(Orvik::lookUpEightOf(_mm512_castsi512_si128(v), table));
    const __m512i e01 = _mm512_inserti32x4(e0, Orvik::lookUpEightOf(_mm512_extracti32x4_epi32(v, 1), table), 1);
    const __m512i e012 = _mm512_inserti32x4(e01, Orvik::lookUpEightOf(_mm512_extracti32x4_epi32(v, 2), table), 2);
    return _mm512_inserti32x4(e012, Orvik::lookUpEightOf(_mm512_extracti32x4_epi32(v, 3), table), 3);
}

// pickV on 16 lanes.
AMC_AVX512_INLINE __m512i pick16(__m512i d, __m512i h, __m512i v) {
    const __m512i mean = _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(h, v), _mm512_set1_epi32(1)), 1);
    const __m512i r = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(d, _mm512_set1_epi32(1)), h, v);
    return _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(d, _mm512_set1_epi32(2)), r, mean);
}

// Stage D (and its linear rows) on 16 column pairs at a time, as stageC above; the linear rows'
// 32 columns go through lookupColumns16 in two halves of 16.
template <int Kind, int Mode, bool Linear>
AMC_STAGE_INLINE void stageDWideBlocks(const Context& c, int k, int j0, int blocks, const LinearRows* lin) {
    const PairRows p(c, k);
    const int32_t *dR = c.dirR[k % 3], *dB = c.dirB[k % 3];
    const __m512i maxV = _mm512_set1_epi32(c.maxV);
    int32_t before;
    std::memcpy(&before, p.R1 + 2 * j0 - 2, sizeof before);
    __m512i r1Before = _mm512_set1_epi32(before);  // see stageAV
    // Both rows of the pair, each colour's row asking for the columns where the mosaic has no sample
    // of it (red even, green odd, blue all in row y; red all, green even, blue odd in row y + 1).
    const bool halves = Linear && lin->table && lin->rows == 6 && lin->columns[0] == 1 && lin->columns[1] == 2 &&
                        lin->columns[2] == 0 && lin->columns[3] == 0 && lin->columns[4] == 1 && lin->columns[5] == 2 &&
                        lin->stored[2] == 1 && lin->stored[3] == 2;
    int n = 0;
    for (; n + 2 <= blocks; n += 2) {
        const int j = j0 + 8 * n, x = 2 * j;
        const __m512i r0 = load512(p.R0 + x), r0p = load512(p.R0 + x + 2), b0 = load512(p.B0 + x),
                      b0p = load512(p.B0 + x + 2);
        const __m512i r1 = load512(p.R1 + x), r1m = _mm512_alignr_epi32(r1, r1Before, 15), b1 = load512(p.B1 + x),
                      b1m = load512(p.B1 + x - 2);
        r1Before = r1;
        // Red site (y, x + 1): blue, guided by red.
        const __m512i hRed = chroma16<Kind>(lo512(b0), lo512(r0), hi512(r0), lo512(r0p), lo512(b0p), maxV);
        const __m512i vRed =
            chroma16<Kind>(hi512(load512(p.Bm1 + x)), hi512(load512(p.Rm1 + x)), hi512(r0), hi512(r1), hi512(b1), maxV);
        const __m512i blueAtRed = pick16(load512(dR + j), hRed, vRed);
        storeHi512(p.B0 + x, blueAtRed);
        // Blue site (y + 1, x): red, guided by blue.
        const __m512i hBlue = chroma16<Kind>(hi512(r1m), hi512(b1m), lo512(b1), hi512(b1), hi512(r1), maxV);
        const __m512i vBlue = chroma16<Kind>(lo512(r0), lo512(b0), lo512(b1), lo512(load512(p.Bp2 + x)),
                                             lo512(load512(p.Rp2b + x)), maxV);
        const __m512i redAtBlue = pick16(load512(dB + j), hBlue, vBlue);
        storeLo512(p.R1 + x, redAtBlue);
        if (Linear) {
            // The two rows just stored are taken from the registers: a load would wait for the stores.
            const __m512i blueRow = _mm512_or_si512(lo512(b0), _mm512_slli_epi32(blueAtRed, 16));
            const __m512i redRow = _mm512_or_si512(_mm512_andnot_si512(_mm512_set1_epi32(0xFFFF), r1), redAtBlue);
            if (halves) {
                // Red's even and green's odd columns of row y, and green's even and blue's odd ones of
                // row y + 1, each pair of halves in one register.
                const __m512i maxIndex = _mm512_set1_epi16(short(uint16_t(lin->maxIndex)));
                const __mmask32 odd = 0xAAAAAAAAu;
                const __m512i upper = _mm512_mask_blend_epi16(odd, load512(lin->src[0] + x), load512(lin->src[1] + x));
                const __m512i lower = _mm512_mask_blend_epi16(odd, load512(lin->src[4] + x), load512(lin->src[5] + x));
                const __m512i e0 = lookUp32(_mm512_min_epu16(upper, maxIndex), lin->table);
                _mm512_mask_storeu_epi16(lin->dst[0] + x, ~odd, e0);
                _mm512_mask_storeu_epi16(lin->dst[1] + x, odd, e0);
                _mm512_storeu_si512(lin->dst[2] + x, lookUp32(_mm512_min_epu16(blueRow, maxIndex), lin->table));
                _mm512_storeu_si512(lin->dst[3] + x, lookUp32(_mm512_min_epu16(redRow, maxIndex), lin->table));
                const __m512i e1 = lookUp32(_mm512_min_epu16(lower, maxIndex), lin->table);
                _mm512_mask_storeu_epi16(lin->dst[4] + x, ~odd, e1);
                _mm512_mask_storeu_epi16(lin->dst[5] + x, odd, e1);
                continue;
            }
            for (int r = 0; r < lin->rows; ++r) {
                const int from = lin->stored[r];
                const __m512i row = from == 1 ? blueRow : (from == 2 ? redRow : load512(lin->src[r] + x));
                lookupColumns16(low8(row), lin->dst[r] + x, lin->columns[r], lin->table, lin->maxIndex);
                lookupColumns16(high8(row), lin->dst[r] + x + 16, lin->columns[r], lin->table, lin->maxIndex);
            }
        }
    }
    if (n < blocks) {
        if (Linear)
            stageDLinearV<EstV<Kind, Mode>>(c, k, j0 + 8 * n, blocks - n, *lin);
        else
            stageDV<EstV<Kind, Mode>>(c, k, j0 + 8 * n, blocks - n);
    }
}

template <int Kind, int Mode>
AMC_STAGE void stageDWideV(const Context& c, int k, int j0, int blocks) {
    stageDWideBlocks<Kind, Mode, false>(c, k, j0, blocks, nullptr);
}

template <int Kind, int Mode>
AMC_STAGE void stageDLinearWideV(const Context& c, int k, int j0, int blocks, const LinearRows& lin) {
    stageDWideBlocks<Kind, Mode, true>(c, k, j0, blocks, &lin);
}
}  // namespace zmm
#undef AMC_STAGE
#undef AMC_STAGE_INLINE
#undef AMC_PROPORTIONAL
#undef AMC_LOOKUP16
#undef AMC_LANE_BEFORE

template <int Kind, int Mode>
Avx2Stages stagesOf(bool wide) {
    if (wide) {
        using E = zmm::EstV<Kind, Mode>;
        return Avx2Stages{&zmm::stageAWideV<Kind, Mode>, &zmm::stageBWideV, &zmm::stageCWideV<Kind, Mode>,
                          &zmm::stageDWideV<Kind, Mode>, &zmm::stageDLinearWideV<Kind, Mode>};
    }
    using E = ymm::EstV<Kind, Mode>;
    return Avx2Stages{&ymm::stageAV<E>, &ymm::stageBV, &ymm::stageCV<E>, &ymm::stageDV<E>, &ymm::stageDLinearV<E>};
}

} // namespace

bool avx2Available() {
    return Vexa::Platform::cpuFeatures().avx2;
}

AMC_AVX2 int scatterPairAvx2(const uint16_t* m0, const uint16_t* m1, uint16_t* r0, uint16_t* r1, uint16_t* g0,
                             uint16_t* g1, uint16_t* b0, uint16_t* b1, int n, const uint16_t* table, uint32_t maxIndex,
                             bool samplesOnly) {
    const __m256i maxV = _mm256_set1_epi16(short(uint16_t(maxIndex)));
    const __m256i lowHalves = _mm256_set1_epi32(0xFFFF), zero = _mm256_setzero_si256();
    int x = 0;
    if (samplesOnly) {
        // Each plane's row takes the whole row of mapped samples; the other colour's samples in it
        // stand where the zeros would, which the pass overwrites unread.
        for (; x + 16 <= n; x += 16) {
            const __m256i v0 = lookup16(load(m0 + x), table, maxV), v1 = lookup16(load(m1 + x), table, maxV);
            store(g0 + x, v0);
            store(r0 + x, v0);
            store(b1 + x, v1);
            store(g1 + x, v1);
        }
        return x;
    }
    for (; x + 16 <= n; x += 16) {
        const __m256i v0 = lookup16(load(m0 + x), table, maxV), v1 = lookup16(load(m1 + x), table, maxV);
        // Row y: green at even columns (low halves), red at odd; row y + 1: blue even, green odd.
        store(g0 + x, _mm256_and_si256(v0, lowHalves));
        store(r0 + x, _mm256_andnot_si256(lowHalves, v0));
        store(b0 + x, zero);
        store(b1 + x, _mm256_and_si256(v1, lowHalves));
        store(g1 + x, _mm256_andnot_si256(lowHalves, v1));
        store(r1 + x, zero);
    }
    return x;
}

// The 32-bit entries of the samples 0, 2, 4, 6 (shift 0) or 1, 3, 5, 7 (shift 16) of the eight in v,
// loaded one by one (see lookup16).
AMC_AVX2_INLINE __m128i entriesOf4(__m128i v, int shift, const uint32_t* table) {
    const uint64_t a = uint64_t(_mm_cvtsi128_si64(v)) >> shift, b = uint64_t(_mm_extract_epi64(v, 1)) >> shift;
    __m128i d = _mm_cvtsi32_si128(int(table[a & 0xFFFF]));
    d = _mm_insert_epi32(d, int(table[(a >> 32) & 0xFFFF]), 1);
    d = _mm_insert_epi32(d, int(table[b & 0xFFFF]), 2);
    return _mm_insert_epi32(d, int(table[(b >> 32) & 0xFFFF]), 3);
}
// The internal values and the linear values of 16 samples through a table of 32-bit pairs.
AMC_AVX2_INLINE void internalAndLinear16(const uint16_t* m, const uint32_t* table, __m256i maxV, __m256i& internal,
                                         __m256i& linear) {
    const __m256i lowHalves = _mm256_set1_epi32(0xFFFF);
    const __m256i v = _mm256_min_epu16(load(m), maxV);
    const __m128i first = _mm256_castsi256_si128(v), second = _mm256_extracti128_si256(v, 1);
    // l: the entries of the even samples, h: of the odd ones.
    const __m256i l =
        _mm256_inserti128_si256(_mm256_castsi128_si256(entriesOf4(first, 0, table)), entriesOf4(second, 0, table), 1);
    const __m256i h =
        _mm256_inserti128_si256(_mm256_castsi128_si256(entriesOf4(first, 16, table)), entriesOf4(second, 16, table), 1);
    internal = _mm256_or_si256(_mm256_and_si256(l, lowHalves), _mm256_slli_epi32(h, 16));
    linear = _mm256_or_si256(_mm256_srli_epi32(l, 16), _mm256_andnot_si256(lowHalves, h));
}

AMC_AVX2 int scatterPairLinearAvx2(const uint16_t* m0, const uint16_t* m1, uint16_t* r0, uint16_t* g0, uint16_t* b1,
                                   uint16_t* g1, uint16_t* t0r, uint16_t* t0g, uint16_t* t1g, uint16_t* t1b, int n,
                                   const uint32_t* table, uint32_t maxIndex) {
    const __m256i maxV = _mm256_set1_epi16(short(uint16_t(maxIndex)));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        __m256i v0, l0, v1, l1;
        internalAndLinear16(m0 + x, table, maxV, v0, l0);
        internalAndLinear16(m1 + x, table, maxV, v1, l1);
        store(g0 + x, v0);
        store(r0 + x, v0);
        store(b1 + x, v1);
        store(g1 + x, v1);
        if (t0r) store(t0r + x, l0);
        if (t0g) store(t0g + x, l0);
        if (t1g) store(t1g + x, l1);
        if (t1b) store(t1b + x, l1);
    }
    return x;
}

AMC_AVX2 int lookupRowAvx2(uint16_t* row, int n, const uint16_t* table, uint32_t maxIndex) {
    const __m256i maxV = _mm256_set1_epi16(short(uint16_t(maxIndex)));
    int x = 0;
    for (; x + 16 <= n; x += 16) store(row + x, lookup16(load(row + x), table, maxV));
    return x;
}

AMC_AVX2 int lookupRowToAvx2(const uint16_t* src, uint16_t* dst, int n, const uint16_t* table, uint32_t maxIndex) {
    const __m256i maxV = _mm256_set1_epi16(short(uint16_t(maxIndex)));
    int x = 0;
    for (; x + 16 <= n; x += 16) store(dst + x, lookup16(load(src + x), table, maxV));
    return x;
}

bool avx512Available() {
    const Vexa::Platform::CpuFeatures& f = Vexa::Platform::cpuFeatures();
    // The wide forms also use the 256-bit forms of the AVX-512 instructions.
    static const bool vl = __builtin_cpu_supports("avx512vl");
    return f.avx2 && f.avx512bw && vl;
}

Avx2Stages avx2Stages(int kind, int mode, bool wide) {
    wide = wide && avx512Available();
    if (kind == 0) return mode == 0 ? stagesOf<0, 0>(wide) : stagesOf<0, 1>(wide);
    return mode == 0 ? stagesOf<1, 0>(wide) : stagesOf<1, 1>(wide);
}

} // namespace amcpass
} // namespace BayerKernels

#else

namespace BayerKernels {
namespace amcpass {
bool avx2Available() { return false; }
bool avx512Available() {
    return false;
}
Avx2Stages avx2Stages(int, int, bool) {
    return Avx2Stages{};
}
int scatterPairAvx2(const uint16_t*, const uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*,
                    int, const uint16_t*, uint32_t, bool) {
    return 0;
}
int scatterPairLinearAvx2(const uint16_t*, const uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*,
                          uint16_t*, uint16_t*, uint16_t*, int, const uint32_t*, uint32_t) {
    return 0;
}
int lookupRowAvx2(uint16_t*, int, const uint16_t*, uint32_t) { return 0; }
int lookupRowToAvx2(const uint16_t*, uint16_t*, int, const uint16_t*, uint32_t) {
    return 0;
}
} // namespace amcpass
} // namespace BayerKernels

#endif
