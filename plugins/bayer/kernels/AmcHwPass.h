#pragma once
// Internal to amc_hw (AmcHw.cpp and its AVX2 twin AmcHwAvx2.cpp): the rows one row pair y, y + 1 (y
// even) reads and writes in its two stages, and the AVX2 stages over interior column pairs.
//
// Column pair j covers columns x = 2j (green on row y, blue on row y + 1) and x + 1 (red, green). The
// gradient and difference rows are by pixel position: red sites at odd, blue sites at even entries.
// The AVX2 stages take `blocks` blocks of 8 pairs from pair j0 on (j0 >= 1, away from both borders);
// the caller runs the scalar stage on the pairs before and after them. Both give the same values bit
// for bit.

#include <cstdint>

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

} // namespace amchw
} // namespace BayerKernels
