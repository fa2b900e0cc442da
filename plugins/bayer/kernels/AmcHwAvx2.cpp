// AVX2 twins of the two amc_hw stages (AmcHwPass.h), 8 column pairs at once in 32-bit lanes: lane i of
// a 256-bit load at column x holds column x + 2i in its low half and x + 2i + 1 in its high half. The
// direction sums are made on the gradient rows by column (8 columns per vector) and split into the
// lanes of the red and the blue sites afterwards. Signed 32-bit integer arithmetic with arithmetic
// shifts throughout, as in the scalar formulas.

#include "plugins/bayer/kernels/AmcHwPass.h"

#include "plugins/bayer/kernels/AmcLowmemPass.h"

#if defined(__x86_64__) || defined(__i386__)
#include "plugins/bayer/kernels/AmcAvx2Support.h"

namespace BayerKernels {
namespace amchw {

namespace {

using namespace amcavx2;

// clamp(ha(...)) as in the scalar pass: `along` a row and `across` five rows, and the colour estimate.
AMC_AVX2_INLINE __m256i haClamped(__m256i cm, __m256i gm, __m256i c0, __m256i gp, __m256i cp, __m256i maxV) {
    return clampV(haV(cm, gm, c0, gp, cp), maxV);
}
AMC_AVX2_INLINE __m256i chroma(__m256i cm, __m256i gdm, __m256i gd0, __m256i gdp, __m256i cp, __m256i maxV) {
    return clampV(haV(gdm, cm, gd0, cp, gdp), maxV);
}
AMC_AVX2_INLINE __m256i pack(__m256i lowHalves, __m256i highHalves) {
    return _mm256_or_si256(lowHalves, _mm256_slli_epi32(highHalves, 16));
}

AMC_AVX2 void stageAV(const PairRows& p, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue) {
    const __m256i maxV = _mm256_set1_epi32(p.maxV);
    for (int n = 0; n < blocks; ++n) {
        const int x = 2 * (j0 + kBlock * n);
        __m256i m[6];
        for (int i = 0; i < 6; ++i) m[i] = load(p.m[i] + x);
        const __m256i m2m = load(p.m[2] + x - 2), m2p = load(p.m[2] + x + 2);
        const __m256i m3m = load(p.m[3] + x - 2), m3p = load(p.m[3] + x + 2);
        // Red sites (y, x + 1 + 2i).
        const __m256i cR = hi(m[2]);
        const __m256i hgR = haClamped(hi(m2m), lo(m[2]), cR, lo(m2p), hi(m2p), maxV);
        const __m256i vgR = haClamped(hi(m[0]), hi(m[1]), cR, hi(m[3]), hi(m[4]), maxV);
        // Blue sites (y + 1, x + 2i).
        const __m256i cB = lo(m[3]);
        const __m256i hgB = haClamped(lo(m3m), hi(m3m), cB, hi(m[3]), lo(m3p), maxV);
        const __m256i vgB = haClamped(lo(m[1]), lo(m[2]), cB, lo(m[4]), lo(m[5]), maxV);
        // Gradients: along the row from the previous site of the colour, down from the pair above.
        const __m256i dhR = _mm256_sub_epi32(cR, hgR), dvR = _mm256_sub_epi32(cR, vgR);
        const __m256i dhB = _mm256_sub_epi32(cB, hgB), dvB = _mm256_sub_epi32(cB, vgB);
        const __m256i ghR = _mm256_abs_epi32(_mm256_sub_epi32(dhR, previousLanes(dhR, prevRed)));
        const __m256i ghB = _mm256_abs_epi32(_mm256_sub_epi32(dhB, previousLanes(dhB, prevBlue)));
        prevRed = _mm256_extract_epi32(dhR, 7);
        prevBlue = _mm256_extract_epi32(dhB, 7);
        __m256i prevB, prevR;
        deinterleave(p.prevDV + x, prevB, prevR);
        interleave(p.gh + x, ghB, ghR);
        interleave(p.gv + x, _mm256_abs_epi32(_mm256_sub_epi32(dvB, prevB)), _mm256_abs_epi32(_mm256_sub_epi32(dvR, prevR)));
        interleave(p.prevDV + x, dvB, dvR);
        // Estimates parked in the green planes; the sites' own samples and red / blue at the green sites.
        store(p.G0 + x, pack(hgR, vgR));
        store(p.G1 + x, pack(hgB, vgB));
        store(p.R0 + x, pack(haClamped(lo(m2m), hi(m2m), lo(m[2]), hi(m[2]), lo(m2p), maxV), cR));
        storeLo(p.B0 + x, haClamped(lo(m[0]), lo(m[1]), lo(m[2]), lo(m[3]), lo(m[4]), maxV));
        storeHi(p.R1 + x, haClamped(hi(m[1]), hi(m[2]), hi(m[3]), hi(m[4]), hi(m[5]), maxV));
        store(p.B1 + x, pack(cB, haClamped(hi(m3m), lo(m[3]), hi(m[3]), lo(m3p), hi(m3p), maxV)));
    }
}

// The direction sums of the 8 columns at x: gradient columns -2, 0, +2 over the three pairs, plus
// columns -1, +1 over the upper two pairs for a red site (odd column) or the lower two for a blue one.
AMC_AVX2_INLINE __m256i three(const uint32_t* m, const uint32_t* z, const uint32_t* q, int c) {
    return _mm256_add_epi32(_mm256_add_epi32(load(m + c), load(z + c)), load(q + c));
}
// Column c + l is even (a blue entry) for odd l, where the site is red and takes the upper pair.
AMC_AVX2_INLINE __m256i two(const uint32_t* m, const uint32_t* z, const uint32_t* q, int c) {
    return _mm256_add_epi32(load(z + c), _mm256_blend_epi32(load(q + c), load(m + c), 0xAA));
}
AMC_AVX2_INLINE __m256i sums(const uint32_t* m, const uint32_t* z, const uint32_t* q, int x) {
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(three(m, z, q, x - 2), three(m, z, q, x)), three(m, z, q, x + 2)),
                            _mm256_add_epi32(two(m, z, q, x - 1), two(m, z, q, x + 1)));
}
// Directions of the blue (even columns) and red (odd columns) sites of 8 pairs at x.
AMC_AVX2_INLINE void directions(const PairRows& p, int x, __m256i& dBlue, __m256i& dRed) {
    __m256i d[2];
    for (int h = 0; h < 2; ++h) {
        const int c = x + 8 * h;
        d[h] = decideV(sums(p.hm, p.h0, p.hp, c), sums(p.vm, p.v0, p.vp, c), p.threshold);
    }
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(d[0], order), b = _mm256_permutevar8x32_epi32(d[1], order);
    dBlue = _mm256_permute2x128_si256(a, b, 0x20);
    dRed = _mm256_permute2x128_si256(a, b, 0x31);
}

AMC_AVX2 void stageBV(const PairRows& p, int j0, int blocks) {
    const __m256i maxV = _mm256_set1_epi32(p.maxV);
    for (int n = 0; n < blocks; ++n) {
        const int x = 2 * (j0 + kBlock * n);
        __m256i dBlue, dRed;
        directions(p, x, dBlue, dRed);
        const __m256i g0 = load(p.G0 + x), g1 = load(p.G1 + x);
        const __m256i r0 = load(p.R0 + x), r0p = load(p.R0 + x + 2), b0 = load(p.B0 + x), b0p = load(p.B0 + x + 2);
        const __m256i r1 = load(p.R1 + x), r1m = load(p.R1 + x - 2), b1 = load(p.B1 + x), b1m = load(p.B1 + x - 2);
        // Red site (y, x + 1): green and blue.
        const __m256i hR = chroma(lo(b0), lo(r0), hi(r0), lo(r0p), lo(b0p), maxV);
        const __m256i vR = chroma(hi(load(p.Bm + x)), hi(load(p.Rm + x)), hi(r0), hi(r1), hi(b1), maxV);
        // Blue site (y + 1, x): green and red.
        const __m256i hB = chroma(hi(r1m), hi(b1m), lo(b1), hi(b1), hi(r1), maxV);
        const __m256i vB = chroma(lo(r0), lo(b0), lo(b1), lo(load(p.Bp + x)), lo(load(p.Rp + x)), maxV);
        store(p.G0 + x, pack(lo(load(p.m[2] + x)), pickV(dRed, lo(g0), hi(g0))));
        store(p.G1 + x, pack(pickV(dBlue, lo(g1), hi(g1)), hi(load(p.m[3] + x))));
        storeHi(p.B0 + x, pickV(dRed, hR, vR));
        storeLo(p.R1 + x, pickV(dBlue, hB, vB));
    }
}

} // namespace

Avx2Stages avx2Stages() {
    if (!amcpass::avx2Available()) return Avx2Stages{};
    return Avx2Stages{&stageAV, &stageBV};
}

} // namespace amchw
} // namespace BayerKernels

#else

namespace BayerKernels {
namespace amchw {
Avx2Stages avx2Stages() { return Avx2Stages{}; }
} // namespace amchw
} // namespace BayerKernels

#endif
