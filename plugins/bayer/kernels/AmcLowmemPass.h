#pragma once
// Internal to the streaming AMC pass (AmcLowmem.cpp and its AVX2 twin AmcLowmemAvx2.cpp): the working
// rows and the four stages over a range of column pairs.
//
// Column pair j covers columns 2j (green on red rows, blue on blue rows) and 2j + 1 (red, green). The
// gradient, difference and direction rows are kept per colour and indexed by j, so that eight
// consecutive sites of one colour are eight consecutive entries.

#include <cstdint>

#include "plugins/bayer/kernels/AmcEstimators.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {
namespace amcpass {

struct Context {
    PlaneView R, G, B;
    const uint16_t* rowList;
    const uint16_t* colList;
    int W = 0, P = 0, maxV = 0;
    uint32_t threshold = 0;
    // Image row y lives in row (y & rowMask) of R, G and B: all bits for planes of the whole image,
    // 2^n - 1 for a ring of 2^n working rows.
    int rowMask = -1;
    // Ring slots (pair & 3) of the gradient rows, W / 2 entries each; zero for pairs outside the image.
    uint32_t* ghR[4];
    uint32_t* ghB[4];
    uint32_t* gvR[4];
    uint32_t* gvB[4];
    uint32_t* zero;
    int32_t* prevDVR; // vertical colour difference of the site one pair above
    int32_t* prevDVB;
    int32_t* dirR[3]; // directions by slot (pair % 3): 0 horizontal, 1 vertical, 2 both
    int32_t* dirB[3];

    uint32_t* hR(int pair) const { return (pair < 0 || pair >= P) ? zero : ghR[pair & 3]; }
    uint32_t* hB(int pair) const { return (pair < 0 || pair >= P) ? zero : ghB[pair & 3]; }
    uint32_t* vR(int pair) const { return (pair < 0 || pair >= P) ? zero : gvR[pair & 3]; }
    uint32_t* vB(int pair) const { return (pair < 0 || pair >= P) ? zero : gvB[pair & 3]; }
};

// Rows read and written by the stages of pair k (rows y = 2k, y + 1), mirrored through the row list.
struct PairRows {
    uint16_t *R0, *R1, *G0, *G1, *B0, *B1;
    const uint16_t *Rm2, *Rp2, *Rm1, *Rp2b; // red rows y - 2, y + 2 (stage A); y - 1, y + 2 (stages C, D)
    const uint16_t *Gm1, *Gp1, *Gp2;        // green rows y - 1, y + 1, y + 2
    const uint16_t *Bm1, *Bp2, *Bp3;        // blue rows y - 1, y + 2, y + 3
    PairRows(const Context& c, int k) {
        const int y = 2 * k;
        const uint16_t* rl = c.rowList + 3 * y;
        const int m = c.rowMask;
        R0 = c.R.row(y & m);
        R1 = c.R.row((y + 1) & m);
        G0 = c.G.row(y & m);
        G1 = c.G.row((y + 1) & m);
        B0 = c.B.row(y & m);
        B1 = c.B.row((y + 1) & m);
        Rm2 = c.R.row(rl[0] & m);
        Rp2 = c.R.row(rl[4] & m);
        Rm1 = c.R.row(rl[1] & m);
        Rp2b = Rp2;
        Gm1 = c.G.row(rl[1] & m);
        Gp1 = c.G.row(rl[3] & m);
        Gp2 = c.G.row(rl[4] & m);
        Bm1 = c.B.row(rl[1] & m);
        Bp2 = c.B.row(rl[4] & m);
        Bp3 = c.B.row(rl[5] & m);
    }
};

inline uint32_t absDiff(int32_t a, int32_t b) {
    const int32_t d = a - b;
    return d < 0 ? uint32_t(-d) : uint32_t(d);
}

// Gradient rows of pairs k - 1, k, k + 1 and the direction rows of pair k, for the green decision.
struct DecisionRows {
    const uint32_t *hRm, *hR0, *hRp, *hBm, *hB0, *hBp;
    const uint32_t *vRm, *vR0, *vRp, *vBm, *vB0, *vBp;
    int32_t *dR, *dB;
    DecisionRows(const Context& c, int k)
        : hRm(c.hR(k - 1)), hR0(c.hR(k)), hRp(c.hR(k + 1)), hBm(c.hB(k - 1)), hB0(c.hB(k)), hBp(c.hB(k + 1)),
          vRm(c.vR(k - 1)), vR0(c.vR(k)), vRp(c.vR(k + 1)), vBm(c.vB(k - 1)), vB0(c.vB(k)), vBp(c.vB(k + 1)),
          dR(c.dirR[k % 3]), dB(c.dirB[k % 3]) {}
};

// Horizontal and vertical gradient of one site from its own sample and its two green estimates: against
// the previous same-colour site of the row (prev) and the same-colour site one pair above (prevDV), which
// both then take this site's differences.
inline void siteGradients(int32_t c0, int32_t hg, int32_t vg, int32_t& prev, uint32_t& gh, uint32_t& gv,
                          int32_t& prevDV) {
    const int32_t dh = c0 - hg, dv = c0 - vg;
    gh = absDiff(dh, prev);
    prev = dh;
    gv = absDiff(dv, prevDV);
    prevDV = dv;
}

// --- Scalar stages over column pairs [j0, j1), any columns (border pairs through the column list) ---

template <typename Est>
void stageA(const Context& c, int k, int j0, int j1, int32_t& prevRed, int32_t& prevBlue) {
    const PairRows p(c, k);
    uint32_t *ghR = c.hR(k), *ghB = c.hB(k), *gvR = c.vR(k), *gvB = c.vB(k);
    for (int j = j0; j < j1; ++j) {
        const int x = 2 * j;
        const uint16_t* cl = c.colList + 3 * x;
        {
            const int c0 = p.R0[x + 1];
            const uint16_t hg = Est::green(p.R0[cl[1]], p.G0[cl[2]], c0, p.G0[cl[4]], p.R0[cl[5]], c.maxV);
            const uint16_t vg = Est::green(p.Rm2[x + 1], p.Gm1[x + 1], c0, p.Gp1[x + 1], p.Rp2[x + 1], c.maxV);
            p.R0[x] = hg;
            p.B0[x] = vg;
            siteGradients(c0, hg, vg, prevRed, ghR[j], gvR[j], c.prevDVR[j]);
        }
        {
            const int c0 = p.B1[x];
            const uint16_t hg = Est::green(p.B1[cl[0]], p.G1[cl[1]], c0, p.G1[cl[3]], p.B1[cl[4]], c.maxV);
            const uint16_t vg = Est::green(p.Bm1[x], p.G0[x], c0, p.Gp2[x], p.Bp3[x], c.maxV);
            p.R1[x + 1] = hg;
            p.B1[x + 1] = vg;
            siteGradients(c0, hg, vg, prevBlue, ghB[j], gvB[j], c.prevDVB[j]);
        }
    }
}

inline void stageB(const Context& c, int k, int j0, int j1) {
    const PairRows p(c, k);
    const DecisionRows g(c, k);
    auto t3 = [](const uint32_t* m, const uint32_t* z, const uint32_t* q, int i) { return int32_t(m[i] + z[i] + q[i]); };
    for (int j = j0; j < j1; ++j) {
        const int x = 2 * j;
        const uint16_t* cl = c.colList + 3 * x;
        // Red site (y, x + 1): red rows y - 2, y, y + 2 at x - 1, x + 1, x + 3; blue rows y - 1, y + 1 at
        // x, x + 2.
        {
            const int a = cl[1] >> 1, b = cl[5] >> 1, e = cl[4] >> 1;
            const int32_t sh = t3(g.hRm, g.hR0, g.hRp, a) + t3(g.hRm, g.hR0, g.hRp, j) + t3(g.hRm, g.hR0, g.hRp, b) +
                               int32_t(g.hBm[j] + g.hB0[j] + g.hBm[e] + g.hB0[e]);
            const int32_t sv = t3(g.vRm, g.vR0, g.vRp, a) + t3(g.vRm, g.vR0, g.vRp, j) + t3(g.vRm, g.vR0, g.vRp, b) +
                               int32_t(g.vBm[j] + g.vB0[j] + g.vBm[e] + g.vB0[e]);
            const uint8_t d = amc::decide(sh, sv, c.threshold);
            const int hg = p.R0[x], vg = p.B0[x];
            p.G0[x + 1] = uint16_t(d == 2 ? (hg + vg + 1) >> 1 : (d == 0 ? hg : vg));
            g.dR[j] = d;
        }
        // Blue site (y + 1, x): blue rows y - 1, y + 1, y + 3 at x - 2, x, x + 2; red rows y, y + 2 at
        // x - 1, x + 1. At column 0 the two upper rows take column -2 from column 0, the lowest from
        // column 2.
        {
            const int left = cl[0] >> 1, upperLeft = x == 0 ? 0 : left, b = cl[4] >> 1, a = cl[1] >> 1;
            const int32_t sh = int32_t(g.hBm[upperLeft] + g.hB0[upperLeft] + g.hBp[left]) + t3(g.hBm, g.hB0, g.hBp, j) +
                               t3(g.hBm, g.hB0, g.hBp, b) + int32_t(g.hR0[a] + g.hRp[a] + g.hR0[j] + g.hRp[j]);
            const int32_t sv = int32_t(g.vBm[upperLeft] + g.vB0[upperLeft] + g.vBp[left]) + t3(g.vBm, g.vB0, g.vBp, j) +
                               t3(g.vBm, g.vB0, g.vBp, b) + int32_t(g.vR0[a] + g.vRp[a] + g.vR0[j] + g.vRp[j]);
            const uint8_t d = amc::decide(sh, sv, c.threshold);
            const int hg = p.R1[x + 1], vg = p.B1[x + 1];
            p.G1[x] = uint16_t(d == 2 ? (hg + vg + 1) >> 1 : (d == 0 ? hg : vg));
            g.dB[j] = d;
        }
    }
}

template <typename Est>
void stageC(const Context& c, int k, int j0, int j1) {
    const PairRows p(c, k);
    for (int j = j0; j < j1; ++j) {
        const int x = 2 * j;
        const uint16_t* cl = c.colList + 3 * x;
        p.R0[x] = Est::chroma(p.R0[cl[1]], p.G0[cl[1]], p.G0[x], p.G0[cl[3]], p.R0[cl[3]], c.maxV);
        p.B0[x] = Est::chroma(p.Bm1[x], p.Gm1[x], p.G0[x], p.G1[x], p.B1[x], c.maxV);
        p.R1[x + 1] = Est::chroma(p.R0[x + 1], p.G0[x + 1], p.G1[x + 1], p.Gp2[x + 1], p.Rp2b[x + 1], c.maxV);
        p.B1[x + 1] = Est::chroma(p.B1[x], p.G1[x], p.G1[x + 1], p.G1[cl[4]], p.B1[cl[4]], c.maxV);
    }
}

template <typename Est>
void stageD(const Context& c, int k, int j0, int j1) {
    const PairRows p(c, k);
    const int32_t *dR = c.dirR[k % 3], *dB = c.dirB[k % 3];
    const uint16_t *Rm = p.Rm1, *Bm = p.Bm1, *Rp = p.Rp2b, *Bp = p.Bp2;
    for (int j = j0; j < j1; ++j) {
        const int x = 2 * j;
        const uint16_t* cl = c.colList + 3 * x;
        {
            const int d = dR[j];
            int h = 0, v = 0;
            if (d != 1) h = Est::chroma(p.B0[x], p.R0[x], p.R0[x + 1], p.R0[cl[4]], p.B0[cl[4]], c.maxV);
            if (d != 0) v = Est::chroma(Bm[x + 1], Rm[x + 1], p.R0[x + 1], p.R1[x + 1], p.B1[x + 1], c.maxV);
            p.B0[x + 1] = uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1));
        }
        {
            const int d = dB[j];
            int h = 0, v = 0;
            if (d != 1) h = Est::chroma(p.R1[cl[1]], p.B1[cl[1]], p.B1[x], p.B1[cl[3]], p.R1[cl[3]], c.maxV);
            if (d != 0) v = Est::chroma(p.R0[x], p.B0[x], p.B1[x], Bp[x], Rp[x], c.maxV);
            p.R1[x] = uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1));
        }
    }
}

// --- AVX2 twins over interior blocks of 8 column pairs (AmcLowmemAvx2.cpp) --------------------------
// Each handles pairs [j0, j0 + 8 * blocks) with 1 <= j0 and j0 + 8 * blocks <= W / 2 - 1, where the
// column lists are the identity, and equals the scalar stage bit for bit.

// Rows of a pair that go through the linear table into a separate target as soon as stage D has
// made them final: dst[i][x] = table[min(src[i][x], maxIndex)] for the columns of each block (a null
// table is the identity). The source rows are only read, so mapping a block early gives what
// mapping the whole pair later would.
struct LinearRows {
    const uint16_t* src[6];
    uint16_t* dst[6];
    // Per row, the columns that still need the table: 0 all, 1 the even ones, 2 the odd ones (where
    // the scatter already wrote the raw samples' final values). A form may map more than asked.
    int columns[6];
    // Per row, 1 for the blue row and 2 for the red row of the pair that stage D itself writes (row
    // y and y + 1), else 0.
    int stored[6];
    int rows = 0;
    const uint16_t* table = nullptr;
    uint32_t maxIndex = 0;
};

struct Avx2Stages {
    void (*stageA)(const Context&, int k, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue);
    void (*stageB)(const Context&, int k, int j0, int blocks);
    void (*stageC)(const Context&, int k, int j0, int blocks);
    void (*stageD)(const Context&, int k, int j0, int blocks);
    // stageD, then each block's 16 columns of the given rows through the linear table while they are
    // still in the core's first-level cache.
    void (*stageDLinear)(const Context&, int k, int j0, int blocks, const LinearRows& lin);
};

// Whether this processor runs the AVX2 stages (checked once).
bool avx2Available();

// AVX2 twins of the table conversions of debayer, over the leading multiple of 16 columns of n; they
// return how many columns they did (the caller finishes the rest). The tables must hold the entries
// 0 .. maxIndex. A null table stands for the identity table.
// Row pair of the mosaic (m0, m1) into the planes: each sample through the table into its own plane,
// zero in the two others; with samplesOnly the other two planes' positions are left undefined.
int scatterPairAvx2(const uint16_t* m0, const uint16_t* m1, uint16_t* r0, uint16_t* r1, uint16_t* g0, uint16_t* g1,
                    uint16_t* b0, uint16_t* b1, int n, const uint16_t* table, uint32_t maxIndex,
                    bool samplesOnly = false);
// scatterPairAvx2 with samplesOnly, through a table of 32-bit entries (internal value in the low
// half, its linear value in the high half, one entry past maxIndex): besides the planes' rows it
// writes the linear values of the mosaic's samples into the rows t0 (of row m0) and t1 (of m1), all
// of them (also where the other colour's sample stands). Null target rows are skipped.
int scatterPairLinearAvx2(const uint16_t* m0, const uint16_t* m1, uint16_t* r0, uint16_t* g0, uint16_t* b1,
                          uint16_t* g1, uint16_t* t0r, uint16_t* t0g, uint16_t* t1g, uint16_t* t1b, int n,
                          const uint32_t* table, uint32_t maxIndex);
// row[i] = table[min(row[i], maxIndex)].
int lookupRowAvx2(uint16_t* row, int n, const uint16_t* table, uint32_t maxIndex);
// dst[i] = table[min(src[i], maxIndex)].
int lookupRowToAvx2(const uint16_t* src, uint16_t* dst, int n, const uint16_t* table, uint32_t maxIndex);
// Whether this processor also has the AVX-512 forms of the stages (checked once).
bool avx512Available();
// The AVX2 stages of one estimator family (kind 0 amc_lowmem, 1 amc_mix_lowmem) and mode; with wide
// (taken only where avx512Available) the ones whose proportional interpolations run in 512-bit
// registers, which give the same samples.
Avx2Stages avx2Stages(int kind, int mode, bool wide);

} // namespace amcpass
} // namespace BayerKernels
