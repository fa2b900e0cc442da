#pragma once
// Internal to the whole-image AMC debayer (AmcSharp.cpp and its AVX2 twin AmcSharpAvx2.cpp): the rows
// one row pair y, y + 1 (y even) reads and writes, and the AVX2 stages over interior column pairs.
//
// Column pair j covers columns 2j and 2j + 1: on row y green then red, on row y + 1 blue then green.
// The scalar stages (in AmcSharp.cpp) take any range of column pairs and mirror at the borders; the
// AVX2 stages take `blocks` blocks from pair j0 on and never reach a border, so the caller runs the
// scalar stage on the pairs before and after them. Both give the same values bit for bit.

#include <cstdint>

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

} // namespace amcvexa
} // namespace BayerKernels
