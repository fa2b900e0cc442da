// AVX2 twins of the streaming AMC stages (AmcLowmemPass.h). Each processes 8 column pairs at once in
// 32-bit lanes: lane i of a 256-bit load at column x holds column x + 2i in its low half and x + 2i + 1
// in its high half, so one load gives eight sites of one colour (one half) and the eight samples beside
// them (the other half). The estimators are the scalar formulas lane by lane: signed 32-bit integer
// arithmetic with arithmetic shifts, and the proportional interpolations in double precision with the
// same operations in the same order (quotient, times span, plus start, plus 0.5, truncated); no FMA is
// enabled here, so nothing is contracted. Stores replace only the half a stage writes.

#include "plugins/bayer/kernels/AmcLowmemPass.h"

#include "foundation/platform/CpuFeatures.h"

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
// Lane twins of amc::Lowmem and amc::Mix.
template <int Kind, int Mode>
struct EstV {
    AMC_AVX2_INLINE static __m256i green(__m256i cm, __m256i gm, __m256i c0, __m256i gp, __m256i cp, __m256i maxV) {
        const __m256i h = haV(cm, gm, c0, gp, cp);
        __m256i r;
        if (Kind == 0) {
            if (Mode == 0) {
                r = h;
            } else {
                // c0 >= max(cm, cp) or c0 <= min(cm, cp): not strictly inside.
                const __m256i outside = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_max_epi32(c0, _mm256_max_epi32(cm, cp)), c0),
                                                        _mm256_cmpeq_epi32(_mm256_min_epi32(c0, _mm256_min_epi32(cm, cp)), c0));
                r = _mm256_blendv_epi8(h, meanV(gm, gp), outside);
            }
        } else {
            __m256i rest;
            if (Mode == 0) {
                rest = h;
            } else {
                const __m256i a = meanV(gm, gp);
                const __m256i damped =
                    _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_sub_epi32(c0, meanV(cm, cp)), 2));
                const __m256i below511 = _mm256_cmpgt_epi32(_mm256_set1_epi32(511), a);
                const __m256i below1023 = _mm256_cmpgt_epi32(_mm256_set1_epi32(1023), a);
                rest = _mm256_blendv_epi8(h, damped, below1023);
                rest = _mm256_blendv_epi8(rest, a, below511);
            }
            const __m256i inside = strictlyBetweenV(cm, c0, cp);
            if (_mm256_testz_si256(inside, inside))
                r = rest;
            else
                r = _mm256_blendv_epi8(rest, proportionalV(gm, gp, cm, c0, cp), inside);
        }
        return clampV(r, maxV);
    }
    AMC_AVX2_INLINE static __m256i chroma(__m256i cm, __m256i gdm, __m256i gd0, __m256i gdp, __m256i cp, __m256i maxV) {
        __m256i r = haV(gdm, cm, gd0, cp, gdp);
        if (Kind == 1) {
            const __m256i inside = strictlyBetweenV(gdm, gd0, gdp);
            if (!_mm256_testz_si256(inside, inside))
                r = _mm256_blendv_epi8(r, proportionalV(cm, cp, gdm, gd0, gdp), inside);
        }
        return clampV(r, maxV);
    }
};

AMC_AVX2_INLINE __m256i absV(__m256i v) { return _mm256_abs_epi32(v); }
AMC_AVX2_INLINE int32_t lastLane(__m256i v) { return _mm256_extract_epi32(v, 7); }

// Lane twin of siteGradients for eight sites of one colour.
AMC_AVX2_INLINE void gradientsV(__m256i c0, __m256i hg, __m256i vg, int32_t& prev, uint32_t* gh, uint32_t* gv,
                                int32_t* prevDV) {
    const __m256i dh = _mm256_sub_epi32(c0, hg), dv = _mm256_sub_epi32(c0, vg);
    store(gh, absV(_mm256_sub_epi32(dh, previousLanes(dh, prev))));
    prev = lastLane(dh);
    store(gv, absV(_mm256_sub_epi32(dv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prevDV)))));
    store(prevDV, dv);
}

template <typename E>
AMC_AVX2 void stageAV(const Context& c, int k, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue) {
    const PairRows p(c, k);
    uint32_t *ghR = c.hR(k), *ghB = c.hB(k), *gvR = c.vR(k), *gvB = c.vB(k);
    const __m256i maxV = _mm256_set1_epi32(c.maxV);
    for (int n = 0; n < blocks; ++n) {
        const int j = j0 + 8 * n, x = 2 * j;
        const __m256i r0 = load(p.R0 + x), r0m = load(p.R0 + x - 2), r0p = load(p.R0 + x + 2);
        const __m256i g0 = load(p.G0 + x), g0p = load(p.G0 + x + 2);
        const __m256i b1 = load(p.B1 + x), b1m = load(p.B1 + x - 2), b1p = load(p.B1 + x + 2);
        const __m256i g1 = load(p.G1 + x), g1m = load(p.G1 + x - 2);
        // Red sites (high halves of row y).
        {
            const __m256i c0 = hi(r0);
            const __m256i hg = E::green(hi(r0m), lo(g0), c0, lo(g0p), hi(r0p), maxV);
            const __m256i vg = E::green(hi(load(p.Rm2 + x)), hi(load(p.Gm1 + x)), c0, hi(load(p.Gp1 + x)),
                                        hi(load(p.Rp2 + x)), maxV);
            storeLo(p.R0 + x, hg);
            storeLo(p.B0 + x, vg);
            gradientsV(c0, hg, vg, prevRed, ghR + j, gvR + j, c.prevDVR + j);
        }
        // Blue sites (low halves of row y + 1).
        {
            const __m256i c0 = lo(b1);
            const __m256i hg = E::green(lo(b1m), hi(g1m), c0, hi(g1), lo(b1p), maxV);
            const __m256i vg = E::green(lo(load(p.Bm1 + x)), lo(g0), c0, lo(load(p.Gp2 + x)), lo(load(p.Bp3 + x)), maxV);
            storeHi(p.R1 + x, hg);
            storeHi(p.B1 + x, vg);
            gradientsV(c0, hg, vg, prevBlue, ghB + j, gvB + j, c.prevDVB + j);
        }
    }
}

AMC_AVX2_INLINE __m256i col3(const uint32_t* m, const uint32_t* z, const uint32_t* q, int i) {
    return _mm256_add_epi32(_mm256_add_epi32(load(m + i), load(z + i)), load(q + i));
}
AMC_AVX2_INLINE __m256i col2(const uint32_t* a, const uint32_t* b, int i) {
    return _mm256_add_epi32(load(a + i), load(b + i));
}

AMC_AVX2 void stageBV(const Context& c, int k, int j0, int blocks) {
    const PairRows p(c, k);
    const DecisionRows g(c, k);
    for (int n = 0; n < blocks; ++n) {
        const int j = j0 + 8 * n, x = 2 * j;
        // Red sites: red pairs j - 1, j, j + 1 over three rows, blue pairs j, j + 1 over the upper two.
        {
            const __m256i sh = _mm256_add_epi32(
                _mm256_add_epi32(col3(g.hRm, g.hR0, g.hRp, j - 1), col3(g.hRm, g.hR0, g.hRp, j)),
                _mm256_add_epi32(col3(g.hRm, g.hR0, g.hRp, j + 1), _mm256_add_epi32(col2(g.hBm, g.hB0, j), col2(g.hBm, g.hB0, j + 1))));
            const __m256i sv = _mm256_add_epi32(
                _mm256_add_epi32(col3(g.vRm, g.vR0, g.vRp, j - 1), col3(g.vRm, g.vR0, g.vRp, j)),
                _mm256_add_epi32(col3(g.vRm, g.vR0, g.vRp, j + 1), _mm256_add_epi32(col2(g.vBm, g.vB0, j), col2(g.vBm, g.vB0, j + 1))));
            const __m256i d = decideV(sh, sv, c.threshold);
            storeHi(p.G0 + x, pickV(d, lo(load(p.R0 + x)), lo(load(p.B0 + x))));
            store(g.dR + j, d);
        }
        // Blue sites: blue pairs j - 1, j, j + 1 over three rows, red pairs j - 1, j over the lower two.
        {
            const __m256i sh = _mm256_add_epi32(
                _mm256_add_epi32(col3(g.hBm, g.hB0, g.hBp, j - 1), col3(g.hBm, g.hB0, g.hBp, j)),
                _mm256_add_epi32(col3(g.hBm, g.hB0, g.hBp, j + 1), _mm256_add_epi32(col2(g.hR0, g.hRp, j - 1), col2(g.hR0, g.hRp, j))));
            const __m256i sv = _mm256_add_epi32(
                _mm256_add_epi32(col3(g.vBm, g.vB0, g.vBp, j - 1), col3(g.vBm, g.vB0, g.vBp, j)),
                _mm256_add_epi32(col3(g.vBm, g.vB0, g.vBp, j + 1), _mm256_add_epi32(col2(g.vR0, g.vRp, j - 1), col2(g.vR0, g.vRp, j))));
            const __m256i d = decideV(sh, sv, c.threshold);
            storeLo(p.G1 + x, pickV(d, hi(load(p.R1 + x)), hi(load(p.B1 + x))));
            store(g.dB + j, d);
        }
    }
}

template <typename E>
AMC_AVX2 void stageCV(const Context& c, int k, int j0, int blocks) {
    const PairRows p(c, k);
    const __m256i maxV = _mm256_set1_epi32(c.maxV);
    for (int n = 0; n < blocks; ++n) {
        const int j = j0 + 8 * n, x = 2 * j;
        const __m256i r0 = load(p.R0 + x), r0m = load(p.R0 + x - 2), g0 = load(p.G0 + x), g0m = load(p.G0 + x - 2);
        const __m256i g1 = load(p.G1 + x), g1p = load(p.G1 + x + 2), b1 = load(p.B1 + x), b1p = load(p.B1 + x + 2);
        // Green site (y, x): low halves of row y.
        const __m256i red0 = E::chroma(hi(r0m), hi(g0m), lo(g0), hi(g0), hi(r0), maxV);
        const __m256i blue0 = E::chroma(lo(load(p.Bm1 + x)), lo(load(p.Gm1 + x)), lo(g0), lo(g1), lo(b1), maxV);
        // Green site (y + 1, x + 1): high halves of row y + 1.
        const __m256i red1 = E::chroma(hi(r0), hi(g0), hi(g1), hi(load(p.Gp2 + x)), hi(load(p.Rp2b + x)), maxV);
        const __m256i blue1 = E::chroma(lo(b1), lo(g1), hi(g1), lo(g1p), lo(b1p), maxV);
        storeLo(p.R0 + x, red0);
        storeLo(p.B0 + x, blue0);
        storeHi(p.R1 + x, red1);
        storeHi(p.B1 + x, blue1);
    }
}

template <typename E>
AMC_AVX2 void stageDV(const Context& c, int k, int j0, int blocks) {
    const PairRows p(c, k);
    const int32_t *dR = c.dirR[k % 3], *dB = c.dirB[k % 3];
    const __m256i maxV = _mm256_set1_epi32(c.maxV);
    for (int n = 0; n < blocks; ++n) {
        const int j = j0 + 8 * n, x = 2 * j;
        const __m256i r0 = load(p.R0 + x), r0p = load(p.R0 + x + 2), b0 = load(p.B0 + x), b0p = load(p.B0 + x + 2);
        const __m256i r1 = load(p.R1 + x), r1m = load(p.R1 + x - 2), b1 = load(p.B1 + x), b1m = load(p.B1 + x - 2);
        // Red site (y, x + 1): blue, guided by red.
        {
            const __m256i h = E::chroma(lo(b0), lo(r0), hi(r0), lo(r0p), lo(b0p), maxV);
            const __m256i v = E::chroma(hi(load(p.Bm1 + x)), hi(load(p.Rm1 + x)), hi(r0), hi(r1), hi(b1), maxV);
            storeHi(p.B0 + x, pickV(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dR + j)), h, v));
        }
        // Blue site (y + 1, x): red, guided by blue.
        {
            const __m256i h = E::chroma(hi(r1m), hi(b1m), lo(b1), hi(b1), hi(r1), maxV);
            const __m256i v = E::chroma(lo(r0), lo(b0), lo(b1), lo(load(p.Bp2 + x)), lo(load(p.Rp2b + x)), maxV);
            storeLo(p.R1 + x, pickV(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dB + j)), h, v));
        }
    }
}

// table[min(v, maxIndex)] for the 16 samples of v; a null table is the identity.
AMC_AVX2_INLINE __m256i lookup16(__m256i v, const uint16_t* table, __m256i maxIndex) {
    v = _mm256_min_epu16(v, maxIndex);
    if (!table) return v;
    const int* base = reinterpret_cast<const int*>(table);
    const __m256i l = _mm256_i32gather_epi32(base, lo(v), 2);
    const __m256i h = _mm256_i32gather_epi32(base, hi(v), 2);
    return _mm256_or_si256(lo(l), _mm256_slli_epi32(h, 16));
}

template <int Kind, int Mode>
Avx2Stages stagesOf() {
    using E = EstV<Kind, Mode>;
    return Avx2Stages{&stageAV<E>, &stageBV, &stageCV<E>, &stageDV<E>};
}

} // namespace

bool avx2Available() {
    return Vexa::Platform::cpuFeatures().avx2;
}

AMC_AVX2 int scatterPairAvx2(const uint16_t* m0, const uint16_t* m1, uint16_t* r0, uint16_t* r1, uint16_t* g0,
                             uint16_t* g1, uint16_t* b0, uint16_t* b1, int n, const uint16_t* table, uint32_t maxIndex) {
    const __m256i maxV = _mm256_set1_epi16(short(uint16_t(maxIndex)));
    const __m256i lowHalves = _mm256_set1_epi32(0xFFFF), zero = _mm256_setzero_si256();
    int x = 0;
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

Avx2Stages avx2Stages(int kind, int mode) {
    if (kind == 0) return mode == 0 ? stagesOf<0, 0>() : stagesOf<0, 1>();
    return mode == 0 ? stagesOf<1, 0>() : stagesOf<1, 1>();
}

} // namespace amcpass
} // namespace BayerKernels

#else

namespace BayerKernels {
namespace amcpass {
bool avx2Available() { return false; }
Avx2Stages avx2Stages(int, int) { return Avx2Stages{}; }
int scatterPairAvx2(const uint16_t*, const uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*, uint16_t*,
                    int, const uint16_t*, uint32_t) {
    return 0;
}
int lookupRowAvx2(uint16_t*, int, const uint16_t*, uint32_t) { return 0; }
int lookupRowToAvx2(const uint16_t*, uint16_t*, int, const uint16_t*, uint32_t) {
    return 0;
}
} // namespace amcpass
} // namespace BayerKernels

#endif
