#pragma once
// Internal to amc_hw (AmcHw.cpp and its AVX2 twin AmcHwAvx2.cpp): the rows one row pair y, y + 1 (y
// even) reads and writes in its two stages, and the AVX2 stages over interior column pairs.
//
// Column pair j covers columns x = 2j (green on row y, blue on row y + 1) and x + 1 (red, green). The
// gradient and difference rows are by pixel position: red sites at odd, blue sites at even entries.
// The AVX2 stages take `blocks` blocks of 8 pairs from pair j0 on (j0 >= 1, away from both borders);
// the caller runs the scalar stage (below) on the pairs before and after them. Both give the same values bit
// for bit.

#include <cstdint>

#include "plugins/bayer/kernels/AmcEstimators.h"
#include "plugins/bayer/kernels/AmcLowmemPass.h"

namespace BayerKernels {
namespace amchw {

struct PairRows {
    int W = 0, maxV = 0;
    uint32_t threshold = 0;
    const uint16_t* m[6];       // internal mosaic rows y - 2 .. y + 3, mirrored
    uint16_t *R0, *R1, *G0, *G1, *B0, *B1;
    const uint16_t *Rm, *Bm;    // plane rows y - 1 (mirrored)
    const uint16_t *Rp, *Bp;    // plane rows y + 2 (mirrored)
    uint32_t *gh, *gv;          // stage A: the gradient rows of the pair
    int32_t* prevDV;            // stage A: vertical colour difference of the site one pair above
    const uint32_t *hm, *h0, *hp, *vm, *v0, *vp; // stage B: gradient rows of pairs k - 1, k, k + 1
};

// Stage A: estimates (parked in the green planes), gradients, red and blue at the green sites.
using StageAFn = void (*)(const PairRows&, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue);
// Stage B: green decision and the missing colour at the red and blue sites.
using StageBFn = void (*)(const PairRows&, int j0, int blocks);

struct Avx2Stages {
    StageAFn stageA = nullptr;
    StageBFn stageB = nullptr;
};

constexpr int kBlock = 8;

// The processor's AVX2 twins; empty without AVX2.
Avx2Stages avx2Stages();

// clamp(ha) of five samples along a row through the six-entry column list cl (offsets -2 .. +2) and
// across five rows at column x.
inline uint16_t along(const uint16_t* row, const uint16_t* cl, int maxV) {
    return uint16_t(amc::clampTo(amc::ha(row[cl[0]], row[cl[1]], row[cl[2]], row[cl[3]], row[cl[4]]), maxV));
}
inline uint16_t across(const uint16_t* const* rows, int x, int maxV) {
    return uint16_t(amc::clampTo(amc::ha(rows[0][x], rows[1][x], rows[2][x], rows[3][x], rows[4][x]), maxV));
}

// The scalar stages over column pairs [j, end), any columns (the borders through the column list).
inline void stageA(const PairRows& p, const uint16_t* colList, int j, int end, int32_t& prevRed, int32_t& prevBlue) {
    const uint16_t* const* m = p.m;
    const int maxV = p.maxV;
    for (int x = 2 * j; x < 2 * end; x += 2) {
        const uint16_t* cl = colList + 3 * x;
        // Red site (y, x + 1).
        {
            const int c0 = m[2][x + 1];
            const uint16_t hg = along(m[2], cl + 1, maxV), vg = across(m, x + 1, maxV);
            p.G0[x] = hg;
            p.G0[x + 1] = vg;
            amcpass::siteGradients(c0, hg, vg, prevRed, p.gh[x + 1], p.gv[x + 1], p.prevDV[x + 1]);
            p.R0[x + 1] = uint16_t(c0);
        }
        // Blue site (y + 1, x).
        {
            const int c0 = m[3][x];
            const uint16_t hg = along(m[3], cl, maxV), vg = across(m + 1, x, maxV);
            p.G1[x] = hg;
            p.G1[x + 1] = vg;
            amcpass::siteGradients(c0, hg, vg, prevBlue, p.gh[x], p.gv[x], p.prevDV[x]);
            p.B1[x] = uint16_t(c0);
        }
        // Red and blue at the green sites, straight from the mosaic.
        p.R0[x] = along(m[2], cl, maxV);
        p.B0[x] = across(m, x, maxV);
        p.R1[x + 1] = across(m + 1, x + 1, maxV);
        p.B1[x + 1] = along(m[3], cl + 1, maxV);
    }
}

inline void stageB(const PairRows& p, const uint16_t* colList, int j, int end) {
    using Est = amc::Lowmem<0>;
    const uint32_t *hm = p.hm, *h0 = p.h0, *hp = p.hp, *vm = p.vm, *v0 = p.v0, *vp = p.vp;
    const uint16_t *M0 = p.m[2], *M1 = p.m[3];
    uint16_t *R0 = p.R0, *R1 = p.R1, *G0 = p.G0, *G1 = p.G1, *B0 = p.B0, *B1 = p.B1;
    const uint16_t *Rm = p.Rm, *Bm = p.Bm, *Rp = p.Rp, *Bp = p.Bp;
    const int maxV = p.maxV;
    auto triple = [](const uint32_t* a, const uint32_t* b, const uint32_t* c, int col) {
        return int32_t(a[col] + b[col] + c[col]);
    };
    auto pick = [](uint8_t d, int h, int v) { return uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1)); };
    for (int x = 2 * j; x < 2 * end; x += 2) {
        const uint16_t* cl = colList + 3 * x;
        const int redHg = G0[x], redVg = G0[x + 1], blueHg = G1[x], blueVg = G1[x + 1];
        G0[x] = M0[x];
        G1[x + 1] = M1[x + 1];
        // Red site (y, x + 1): green and blue.
        {
            const int32_t sh = triple(hm, h0, hp, cl[1]) + triple(hm, h0, hp, cl[3]) + triple(hm, h0, hp, cl[5]) +
                               int32_t(hm[cl[2]] + h0[cl[2]] + hm[cl[4]] + h0[cl[4]]);
            const int32_t sv = triple(vm, v0, vp, cl[1]) + triple(vm, v0, vp, cl[3]) + triple(vm, v0, vp, cl[5]) +
                               int32_t(vm[cl[2]] + v0[cl[2]] + vm[cl[4]] + v0[cl[4]]);
            const uint8_t d = amc::decide(sh, sv, p.threshold);
            int h = 0, v = 0;
            if (d != 1) h = Est::chroma(B0[x], R0[x], R0[x + 1], R0[cl[4]], B0[cl[4]], maxV);
            if (d != 0) v = Est::chroma(Bm[x + 1], Rm[x + 1], R0[x + 1], R1[x + 1], B1[x + 1], maxV);
            G0[x + 1] = pick(d, redHg, redVg);
            B0[x + 1] = pick(d, h, v);
        }
        // Blue site (y + 1, x): green and red.
        {
            const int left = cl[0];
            const int upperLeft = x == 0 ? 0 : left;
            const int32_t sh = int32_t(hm[upperLeft] + h0[upperLeft] + hp[left]) + triple(hm, h0, hp, x) +
                               triple(hm, h0, hp, cl[4]) + int32_t(h0[cl[1]] + hp[cl[1]] + h0[cl[3]] + hp[cl[3]]);
            const int32_t sv = int32_t(vm[upperLeft] + v0[upperLeft] + vp[left]) + triple(vm, v0, vp, x) +
                               triple(vm, v0, vp, cl[4]) + int32_t(v0[cl[1]] + vp[cl[1]] + v0[cl[3]] + vp[cl[3]]);
            const uint8_t d = amc::decide(sh, sv, p.threshold);
            int h = 0, v = 0;
            if (d != 1) h = Est::chroma(R1[cl[1]], B1[cl[1]], B1[x], B1[cl[3]], R1[cl[3]], maxV);
            if (d != 0) v = Est::chroma(R0[x], B0[x], B1[x], Bp[x], Rp[x], maxV);
            G1[x] = pick(d, blueHg, blueVg);
            R1[x] = pick(d, h, v);
        }
    }
}

} // namespace amchw
} // namespace BayerKernels
