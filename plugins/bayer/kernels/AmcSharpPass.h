#pragma once
// Internal to the whole-image AMC debayer (AmcSharp.cpp and its AVX2 twin AmcSharpAvx2.cpp): the rows
// one row pair y, y + 1 (y even) reads and writes, and the AVX2 stages over interior column pairs.
//
// Column pair j covers columns 2j and 2j + 1: on row y green then red, on row y + 1 blue then green.
// The scalar stages (ScalarStages below) take any range of column pairs and mirror at the borders; the
// AVX2 stages take `blocks` blocks from pair j0 on and never reach a border, so the caller runs the
// scalar stage on the pairs before and after them. Both give the same values bit for bit.

#include <cstdint>
#include <cstdlib>

#include "plugins/bayer/kernels/AmcEstimators.h"

namespace BayerKernels {
namespace amcvexa {

struct PairRows {
    int W = 0, maxV = 0;
    uint32_t threshold = 0;
    // Internal mosaic rows at offsets -2 .. +2 around y ([0]) and y + 1 ([1]), mirrored by the class's rule.
    const uint16_t* m[2][5];
    // Plane rows: y, y + 1, then above / below y and above / below y + 1 (the class's rule).
    uint16_t* R[6];
    uint16_t* G[6];
    uint16_t* B[6];
    // Green estimates of rows y, y + 1 (width entries, defined at the red and blue sites).
    int32_t* hg[2];
    int32_t* vg[2];
    // Gradient rows at offsets -2 .. +2 around y and y + 1 by the amc_vexa rule; [k][2] is the own row.
    int32_t* gh[2][5];
    int32_t* gv[2][5];
    // Vertical colour difference of the site one pair above: W / 2 red-site, then W / 2 blue-site entries.
    int32_t* prevDV;
    // Direction rows y, y + 1.
    uint8_t* dir[2];
};

// Estimates and both gradients of the red and blue sites; prevRed / prevBlue carry the horizontal
// colour difference of the last site handled along the row. Blocks of 8 column pairs, j0 >= 1.
using EstimatesFn = void (*)(const PairRows&, int j0, int blocks, int32_t& prevRed, int32_t& prevBlue);
// Direction and green of the red and blue sites. Blocks of 4 column pairs, j0 >= 1.
using DirectionsFn = void (*)(const PairRows&, int j0, int blocks);
// Red and blue at the green sites, and the missing colour at the red and blue sites. Blocks of 8.
using ChromaFn = void (*)(const PairRows&, int j0, int blocks);

struct Avx2Stages {
    EstimatesFn estimates = nullptr;
    DirectionsFn directions = nullptr;
    ChromaFn chromaAtGreen = nullptr;
    ChromaFn chromaMissing = nullptr;
};

// Column pairs per block of each stage and the blocks that fit in a row of W columns from pair 1 on.
constexpr int kEstimateBlock = 8, kDirectionBlock = 4, kChromaBlock = 8;
// 8-pair blocks read columns x - 2 .. x + 17 (x = 2j); 4-pair blocks x - 2 .. x + 9.
inline int blocksFrom1(int W, int pairsPerBlock) {
    const int reach = pairsPerBlock == 8 ? 17 : 9;
    const int lastStart = (W - 1 - reach) / 2; // largest j with 2j + reach <= W - 1
    return W - 1 - reach < 2 ? 0 : (lastStart - 1) / pairsPerBlock + 1;
}

// The processor's AVX2 twins for the sharp (true) or the vexa (false) estimators; empty without AVX2.
Avx2Stages avx2Stages(bool sharp);

// Coordinate rules for offsets -2 .. +2 on an axis of n samples (see AmcSharp.h).
struct VexaCoords {
    static int m1(int r, int) { return r - 1 < 0 ? 1 - r : r - 1; }
    static int m2(int r, int) { return r - 2 < 0 ? 2 - r : r - 2; }
    static int p1(int r, int n) { return r == n - 1 ? r - 1 : r + 1; }
    static int p2(int r, int n) { return r >= n - 2 ? r - 2 : r + 2; }
};
struct SharpCoords {
    static int m1(int r, int) { return r == 0 ? r + 1 : r - 1; }
    static int m2(int r, int) { return r <= 1 ? r + 2 : r - 2; }
    static int p1(int r, int n) { return VexaCoords::p1(r, n); }
    static int p2(int r, int n) { return VexaCoords::p2(r, n); }
};

struct VexaKind {
    using Est = amc::Vexa;
    using Coords = VexaCoords;
};
struct SharpKind {
    using Est = amc::Sharp;
    using Coords = SharpCoords;
};

inline uint16_t pickDirection(uint8_t d, int h, int v) { return uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1)); }

// The scalar stages over column pairs [j, end) of one row pair (see PairRows); the columns are
// mirrored by the class's rule, the direction sums by the amc_vexa rule.
template <typename Kind>
struct ScalarStages {
    using Est = typename Kind::Est;
    using C = typename Kind::Coords;
    using V = VexaCoords;

    // Estimates; the gradients are the absolute changes of the colour differences from the previous
    // site of the colour along the row (prev*, 0 before the first) and down the column (prevDV).
    static void estimates(const PairRows& p, int j, int end, int32_t& prevRed, int32_t& prevBlue) {
        const int W = p.W, half = W / 2;
        for (; j < end; ++j) {
            const int x = 2 * j;
            for (int k = 0; k < 2; ++k) {
                const int c = x + 1 - k; // red site (y, x + 1), blue site (y + 1, x)
                const uint16_t* const* m = p.m[k];
                const uint16_t* row = m[2];
                const int c0 = row[c];
                const int32_t hg = Est::green(row[C::m2(c, W)], row[C::m1(c, W)], c0, row[C::p1(c, W)], row[C::p2(c, W)], p.maxV);
                const int32_t vg = Est::green(m[0][c], m[1][c], c0, m[3][c], m[4][c], p.maxV);
                const int32_t dh = c0 - hg, dv = c0 - vg;
                int32_t& prev = k == 0 ? prevRed : prevBlue;
                int32_t& prevDV = p.prevDV[k * half + j];
                p.hg[k][c] = hg;
                p.vg[k][c] = vg;
                p.gh[k][2][c] = std::abs(dh - prev);
                p.gv[k][2][c] = std::abs(dv - prevDV);
                prev = dh;
                prevDV = dv;
            }
        }
    }

    static int32_t sum13(int32_t* const* g, int c, int W) {
        int32_t s = g[1][V::m1(c, W)] + g[1][V::p1(c, W)] + g[3][V::m1(c, W)] + g[3][V::p1(c, W)];
        for (int r : {0, 2, 4}) s += g[r][V::m2(c, W)] + g[r][c] + g[r][V::p2(c, W)];
        return s;
    }

    static void directions(const PairRows& p, int j, int end) {
        for (; j < end; ++j)
            for (int k = 0; k < 2; ++k) {
                const int c = 2 * j + 1 - k;
                const uint8_t d = amc::decide(sum13(p.gh[k], c, p.W), sum13(p.gv[k], c, p.W), p.threshold);
                p.dir[k][c] = d;
                p.G[k][c] = pickDirection(d, p.hg[k][c], p.vg[k][c]);
            }
    }

    // colour / guide rows at the centre (cc, gc), along the row at columns a, b.
    static uint16_t along(const uint16_t* cc, const uint16_t* gc, int a, int c, int b, int maxV) {
        return Est::chroma(cc[a], gc[a], gc[c], gc[b], cc[b], maxV);
    }
    // Down the column c through the rows above (ca, ga) and below (cb, gb).
    static uint16_t down(const uint16_t* ca, const uint16_t* ga, const uint16_t* gc, const uint16_t* gb,
                         const uint16_t* cb, int c, int maxV) {
        return Est::chroma(ca[c], ga[c], gc[c], gb[c], cb[c], maxV);
    }

    static void chromaAtGreen(const PairRows& p, int j, int end) {
        const int W = p.W, maxV = p.maxV;
        uint16_t *const *R = p.R, *const *G = p.G, *const *B = p.B;
        for (; j < end; ++j) {
            const int x = 2 * j, x1 = x + 1;
            R[0][x] = along(R[0], G[0], C::m1(x, W), x, C::p1(x, W), maxV);
            B[0][x] = down(B[2], G[2], G[0], G[3], B[3], x, maxV);
            R[1][x1] = down(R[4], G[4], G[1], G[5], R[5], x1, maxV);
            B[1][x1] = along(B[1], G[1], C::m1(x1, W), x1, C::p1(x1, W), maxV);
        }
    }

    // Only the direction's estimates are made; the other one does not count.
    static void chromaMissing(const PairRows& p, int j, int end) {
        const int W = p.W, maxV = p.maxV;
        uint16_t *const *R = p.R, *const *B = p.B;
        for (; j < end; ++j) {
            const int x = 2 * j, x1 = x + 1;
            {
                const uint8_t d = p.dir[1][x];
                const int h = d != 1 ? along(R[1], B[1], C::m1(x, W), x, C::p1(x, W), maxV) : 0;
                const int v = d != 0 ? down(R[4], B[4], B[1], B[5], R[5], x, maxV) : 0;
                R[1][x] = pickDirection(d, h, v);
            }
            {
                const uint8_t d = p.dir[0][x1];
                const int h = d != 1 ? along(B[0], R[0], C::m1(x1, W), x1, C::p1(x1, W), maxV) : 0;
                const int v = d != 0 ? down(B[2], R[2], R[0], R[3], B[3], x1, maxV) : 0;
                B[0][x1] = pickDirection(d, h, v);
            }
        }
    }
};


} // namespace amcvexa
} // namespace BayerKernels
