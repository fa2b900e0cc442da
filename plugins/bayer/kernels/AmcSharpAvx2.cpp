// AVX2 twins of the whole-image AMC stages (AmcSharpPass.h). The estimate and colour stages process 8
// column pairs at once in 32-bit lanes: lane i of a 256-bit load at column x holds column x + 2i in its
// low half and x + 2i + 1 in its high half. The direction stage loads the 32-bit gradient rows at the
// columns themselves (8 columns, 4 pairs) and keeps the lanes of the sites of its row.
//
// The estimators are the scalar formulas lane by lane: signed 32-bit integer arithmetic with arithmetic
// shifts, and the ratio estimates in double precision with the same operations in the same order. The
// scalar ratio estimate takes one of two quotients; here the numerator and the denominator are chosen
// first, so each lane divides once and gets the very quotient the scalar branch would. No FMA is enabled
// here, so nothing is contracted.

#include "plugins/bayer/kernels/AmcSharpPass.h"

#include "plugins/bayer/kernels/AmcLowmemPass.h"

#if defined(__x86_64__) || defined(__i386__)
#include "plugins/bayer/kernels/AmcAvx2Support.h"

namespace BayerKernels {
namespace amcvexa {

namespace {

using namespace amcavx2;

// Lane twin of amc::ratioEstimate for four lanes.
AMC_AVX2_INLINE __m128i ratio4(__m128i tm, __m128i vm, __m128i t0, __m128i vp, __m128i tp, __m256d maxD) {
    const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(t0, _mm_min_epi32(tm, tp)), _mm_cmpgt_epi32(_mm_max_epi32(tm, tp), t0));
    const __m256d in = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(inside));
    const __m256d m = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_add_epi32(tm, tp)), _mm256_set1_pd(0.5));
    const __m256d num = _mm256_blendv_pd(_mm256_sub_pd(_mm256_cvtepi32_pd(t0), m), _mm256_cvtepi32_pd(_mm_sub_epi32(t0, tm)), in);
    const __m256d den = _mm256_blendv_pd(m, _mm256_cvtepi32_pd(_mm_sub_epi32(tp, tm)), in);
    const __m256d q = _mm256_div_pd(num, den);
    // Inside: vm + q * (vp - vm).
    const __m256d vIn = _mm256_add_pd(_mm256_cvtepi32_pd(vm), _mm256_mul_pd(q, _mm256_cvtepi32_pd(_mm_sub_epi32(vp, vm))));
    // Outside: (vm + vp) * (t + 1) * 0.5 with t = q limited to -0.2 .. 0.2, tested in the scalar order;
    // t = 0 in the lanes whose tested samples are all 0 (mean 0 and centre 0, where q is 0 / 0).
    const __m256d none = _mm256_and_pd(_mm256_cmp_pd(m, _mm256_setzero_pd(), _CMP_EQ_OQ),
                                       _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(t0, _mm_setzero_si128()))));
    __m256d t = _mm256_blendv_pd(q, _mm256_set1_pd(-0.2), _mm256_cmp_pd(q, _mm256_set1_pd(-0.2), _CMP_LT_OQ));
    t = _mm256_blendv_pd(t, _mm256_set1_pd(0.2), _mm256_cmp_pd(t, _mm256_set1_pd(0.2), _CMP_GT_OQ));
    t = _mm256_blendv_pd(t, _mm256_setzero_pd(), none);
    const __m256d vOut = _mm256_mul_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_add_epi32(vm, vp)), _mm256_add_pd(t, _mm256_set1_pd(1.0))),
                                       _mm256_set1_pd(0.5));
    const __m256d v = _mm256_blendv_pd(vOut, vIn, in);
    // v < 0 gives 0.
    const __m256d zero = _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ);
    // std::min(v, max) is max only when max < v.
    const __m256d limited = _mm256_blendv_pd(v, maxD, _mm256_cmp_pd(maxD, v, _CMP_LT_OQ));
    const __m128i r = _mm256_cvttpd_epi32(_mm256_add_pd(limited, _mm256_set1_pd(0.5)));
    // The 64-bit lane masks as 32-bit ones (the low half of each).
    const __m128i zero32 = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(zero), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    return _mm_andnot_si128(zero32, r);
}
AMC_AVX2_INLINE __m256i ratioV(__m256i tm, __m256i vm, __m256i t0, __m256i vp, __m256i tp, int max) {
    const __m256d maxD = _mm256_set1_pd(double(max));
    const __m128i l = ratio4(_mm256_castsi256_si128(tm), _mm256_castsi256_si128(vm), _mm256_castsi256_si128(t0),
                             _mm256_castsi256_si128(vp), _mm256_castsi256_si128(tp), maxD);
    const __m128i h = ratio4(_mm256_extracti128_si256(tm, 1), _mm256_extracti128_si256(vm, 1), _mm256_extracti128_si256(t0, 1),
                             _mm256_extracti128_si256(vp, 1), _mm256_extracti128_si256(tp, 1), maxD);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}

// Lane twins of amc::Sharp and amc::Vexa (same argument order).
struct SharpV {
    AMC_AVX2_INLINE static __m256i green(__m256i cm, __m256i gm, __m256i c0, __m256i gp, __m256i cp, int max) {
        return ratioV(cm, gm, c0, gp, cp, max);
    }
    AMC_AVX2_INLINE static __m256i chroma(__m256i cm, __m256i gdm, __m256i gd0, __m256i gdp, __m256i cp, int max) {
        return ratioV(gdm, cm, gd0, cp, gdp, max);
    }
};
struct VexaV {
    AMC_AVX2_INLINE static __m256i green(__m256i cm, __m256i gm, __m256i c0, __m256i gp, __m256i cp, int max) {
        return clampV(haV(cm, gm, c0, gp, cp), _mm256_set1_epi32(max));
    }
    AMC_AVX2_INLINE static __m256i chroma(__m256i cm, __m256i gdm, __m256i gd0, __m256i gdp, __m256i cp, int max) {
        return clampV(haV(gdm, cm, gd0, cp, gdp), _mm256_set1_epi32(max));
    }
};


// Lane twin of the gradients of eight sites of one colour: the absolute changes of the colour
// differences along the row (from `prev` and the lanes before) and down the column (prevDV, updated).
AMC_AVX2_INLINE void gradientsV(__m256i c0, __m256i hg, __m256i vg, int32_t& prev, int32_t* prevDV, __m256i& gh, __m256i& gv) {
    const __m256i dh = _mm256_sub_epi32(c0, hg), dv = _mm256_sub_epi32(c0, vg);
    gh = _mm256_abs_epi32(_mm256_sub_epi32(dh, previousLanes(dh, prev)));
    prev = _mm256_extract_epi32(dh, 7);
    gv = _mm256_abs_epi32(_mm256_sub_epi32(dv, load(prevDV)));
    store(prevDV, dv);
}

template <typename E>
AMC_AVX2 void estimatesV(const PairRows& p, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue) {
    const int half = p.W / 2;
    for (int n = 0; n < blocks; ++n) {
        const int j = j0 + 8 * n, x = 2 * j;
        // Red sites (y, x + 1 + 2i): high halves of row y.
        {
            const uint16_t* const* m = p.m[0];
            const __m256i c = load(m[2] + x), cm = load(m[2] + x - 2), cp = load(m[2] + x + 2);
            const __m256i c0 = hi(c);
            const __m256i hg = E::green(hi(cm), lo(c), c0, lo(cp), hi(cp), p.maxV);
            const __m256i vg = E::green(hi(load(m[0] + x)), hi(load(m[1] + x)), c0, hi(load(m[3] + x)), hi(load(m[4] + x)), p.maxV);
            __m256i gh, gv;
            gradientsV(c0, hg, vg, prevRed, p.prevDV + j, gh, gv);
            storeOdd(p.hg[0] + x, hg);
            storeOdd(p.vg[0] + x, vg);
            storeOdd(p.gh[0][2] + x, gh);
            storeOdd(p.gv[0][2] + x, gv);
        }
        // Blue sites (y + 1, x + 2i): low halves of row y + 1.
        {
            const uint16_t* const* m = p.m[1];
            const __m256i c = load(m[2] + x), cm = load(m[2] + x - 2), cp = load(m[2] + x + 2);
            const __m256i c0 = lo(c);
            const __m256i hg = E::green(lo(cm), hi(cm), c0, hi(c), lo(cp), p.maxV);
            const __m256i vg = E::green(lo(load(m[0] + x)), lo(load(m[1] + x)), c0, lo(load(m[3] + x)), lo(load(m[4] + x)), p.maxV);
            __m256i gh, gv;
            gradientsV(c0, hg, vg, prevBlue, p.prevDV + half + j, gh, gv);
            storeEven(p.hg[1] + x, hg);
            storeEven(p.vg[1] + x, vg);
            storeEven(p.gh[1][2] + x, gh);
            storeEven(p.gv[1][2] + x, gv);
        }
    }
}

// The 13-position sum around the 8 columns at x of one row: rows -2, 0, +2 at columns -2, 0, +2 and
// rows -1, +1 at columns -1, +1.
AMC_AVX2_INLINE __m256i sum13(int32_t* const* g, int x) {
    __m256i s = _mm256_add_epi32(_mm256_add_epi32(load(g[1] + x - 1), load(g[1] + x + 1)),
                                 _mm256_add_epi32(load(g[3] + x - 1), load(g[3] + x + 1)));
    for (int r : {0, 2, 4})
        s = _mm256_add_epi32(s, _mm256_add_epi32(_mm256_add_epi32(load(g[r] + x - 2), load(g[r] + x)), load(g[r] + x + 2)));
    return s;
}

AMC_AVX2 void directionsV(const PairRows& p, int j0, int blocks) {
    // Row y keeps its odd columns (red sites), row y + 1 its even ones (blue sites).
    const __m128i keep16[2] = {_mm_setr_epi16(0, -1, 0, -1, 0, -1, 0, -1), _mm_setr_epi16(-1, 0, -1, 0, -1, 0, -1, 0)};
    const __m128i keep8[2] = {_mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0),
                              _mm_setr_epi8(-1, 0, -1, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0)};
    for (int n = 0; n < blocks; ++n) {
        const int x = 2 * (j0 + 4 * n);
        for (int k = 0; k < 2; ++k) {
            const __m256i d = decideV(sum13(p.gh[k], x), sum13(p.gv[k], x), p.threshold);
            const __m128i g = pack16(pickV(d, load(p.hg[k] + x), load(p.vg[k] + x)));
            uint16_t* G = p.G[k] + x;
            const __m128i oldG = _mm_loadu_si128(reinterpret_cast<const __m128i*>(G));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(G), _mm_blendv_epi8(oldG, g, keep16[k]));
            const __m128i d8 = _mm_packus_epi16(pack16(d), _mm_setzero_si128());
            uint8_t* D = p.dir[k] + x;
            const __m128i oldD = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(D));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(D), _mm_blendv_epi8(oldD, d8, keep8[k]));
        }
    }
}

template <typename E>
AMC_AVX2 void chromaAtGreenV(const PairRows& p, int j0, int blocks) {
    for (int n = 0; n < blocks; ++n) {
        const int x = 2 * (j0 + 8 * n);
        const __m256i g0 = load(p.G[0] + x), g0m = load(p.G[0] + x - 2), r0 = load(p.R[0] + x), r0m = load(p.R[0] + x - 2);
        const __m256i g1 = load(p.G[1] + x), g1p = load(p.G[1] + x + 2), b1 = load(p.B[1] + x), b1p = load(p.B[1] + x + 2);
        // Green site (y, x): red along the row, blue down the column.
        const __m256i red0 = E::chroma(hi(r0m), hi(g0m), lo(g0), hi(g0), hi(r0), p.maxV);
        const __m256i blue0 =
            E::chroma(lo(load(p.B[2] + x)), lo(load(p.G[2] + x)), lo(g0), lo(load(p.G[3] + x)), lo(load(p.B[3] + x)), p.maxV);
        // Green site (y + 1, x + 1): red down the column, blue along the row.
        const __m256i red1 =
            E::chroma(hi(load(p.R[4] + x)), hi(load(p.G[4] + x)), hi(g1), hi(load(p.G[5] + x)), hi(load(p.R[5] + x)), p.maxV);
        const __m256i blue1 = E::chroma(lo(b1), lo(g1), hi(g1), lo(g1p), lo(b1p), p.maxV);
        storeLo(p.R[0] + x, red0);
        storeLo(p.B[0] + x, blue0);
        storeHi(p.R[1] + x, red1);
        storeHi(p.B[1] + x, blue1);
    }
}

template <typename E>
AMC_AVX2 void chromaMissingV(const PairRows& p, int j0, int blocks) {
    for (int n = 0; n < blocks; ++n) {
        const int x = 2 * (j0 + 8 * n);
        // Blue site (y + 1, x + 2i): red, guided by blue.
        {
            const __m256i r1m = load(p.R[1] + x - 2), r1 = load(p.R[1] + x), b1m = load(p.B[1] + x - 2), b1 = load(p.B[1] + x);
            const __m256i h = E::chroma(hi(r1m), hi(b1m), lo(b1), hi(b1), hi(r1), p.maxV);
            const __m256i v =
                E::chroma(lo(load(p.R[4] + x)), lo(load(p.B[4] + x)), lo(b1), lo(load(p.B[5] + x)), lo(load(p.R[5] + x)), p.maxV);
            const __m256i d = lo(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.dir[1] + x))));
            storeLo(p.R[1] + x, pickV(d, h, v));
        }
        // Red site (y, x + 1 + 2i): blue, guided by red.
        {
            const __m256i r0 = load(p.R[0] + x), r0p = load(p.R[0] + x + 2), b0 = load(p.B[0] + x), b0p = load(p.B[0] + x + 2);
            const __m256i h = E::chroma(lo(b0), lo(r0), hi(r0), lo(r0p), lo(b0p), p.maxV);
            const __m256i v =
                E::chroma(hi(load(p.B[2] + x)), hi(load(p.R[2] + x)), hi(r0), hi(load(p.R[3] + x)), hi(load(p.B[3] + x)), p.maxV);
            const __m256i d = hi(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.dir[0] + x))));
            storeHi(p.B[0] + x, pickV(d, h, v));
        }
    }
}

template <typename E>
Avx2Stages stagesOf() {
    return Avx2Stages{&estimatesV<E>, &directionsV, &chromaAtGreenV<E>, &chromaMissingV<E>};
}

} // namespace

Avx2Stages avx2Stages(bool sharp) {
    if (!amcpass::avx2Available()) return Avx2Stages{};
    return sharp ? stagesOf<SharpV>() : stagesOf<VexaV>();
}

} // namespace amcvexa
} // namespace BayerKernels

#else

namespace BayerKernels {
namespace amcvexa {
Avx2Stages avx2Stages(bool) { return Avx2Stages{}; }
} // namespace amcvexa
} // namespace BayerKernels

#endif
