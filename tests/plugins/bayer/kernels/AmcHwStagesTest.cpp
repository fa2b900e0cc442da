// Both AVX2 stages of amc_hw against their scalar twins on random rows: every row a stage reads is its
// own random buffer, and the whole of every buffer must come out equal.

#include "plugins/bayer/kernels/AmcHwPass.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/bayer/kernels/AmcDebayer.h"
#include "plugins/bayer/kernels/AmcLowmemPass.h"
#include "plugins/bayer/kernels/AmcSharpPass.h"

using namespace BayerKernels;
using namespace BayerKernels::amchw;

namespace {

// Owns the buffers that a PairRows merely points into, so it must outlive that view and its
// vectors must not be resized meanwhile. Copying it copies the samples, which gives two equal but
// separate starting states.
struct StageRows {
    std::vector<std::vector<uint16_t>> mosaic, planes; // planes: R0 R1 G0 G1 B0 B1 Rm Bm Rp Bp
    std::vector<std::vector<uint32_t>> grad;            // gh gv hm h0 hp vm v0 vp
    std::vector<int32_t> prevDV;

    StageRows(int W, int maxV, uint32_t seed) {
        std::mt19937 rng(seed);
        auto sample = [&]() -> uint16_t {
            // About one sample in eight is forced to 0 and one in eight to maxV, because uniform
            // noise would seldom reach the ends of the range.
            const uint32_t kind = rng() % 8;
            return uint16_t(kind == 0 ? 0 : (kind == 1 ? maxV : int(rng() % uint32_t(maxV + 1))));
        };
        mosaic.assign(6, std::vector<uint16_t>(size_t(W), 0));
        planes.assign(10, std::vector<uint16_t>(size_t(W), 0));
        for (auto* rows : {&mosaic, &planes})
            for (auto& r : *rows)
                for (auto& s : r) s = sample();
        grad.assign(8, std::vector<uint32_t>(size_t(W), 0));
        // Gradients run up to 2 * maxV - 1, which is 131069 for 16-bit samples and needs the wider
        // type.
        for (auto& r : grad)
            for (auto& g : r) g = rng() % uint32_t(2 * maxV);
        prevDV.resize(size_t(W));
        // Shifts 0 .. 2 * maxV down to -maxV .. maxV; the cast to signed has to come before the
        // subtraction.
        for (auto& d : prevDV) d = int32_t(rng() % uint32_t(2 * maxV + 1)) - maxV;
    }

    // The positions must follow the orders noted at the fields. Both sides of the comparison use
    // this same mapping, so a swapped pair here would not show up as a difference.
    PairRows rows(int W, int maxV, uint32_t threshold) {
        PairRows p;
        p.W = W;
        p.maxV = maxV;
        p.threshold = threshold;
        for (int i = 0; i < 6; ++i) p.m[i] = mosaic[size_t(i)].data();
        p.R0 = planes[0].data();
        p.R1 = planes[1].data();
        p.G0 = planes[2].data();
        p.G1 = planes[3].data();
        p.B0 = planes[4].data();
        p.B1 = planes[5].data();
        p.Rm = planes[6].data();
        p.Bm = planes[7].data();
        p.Rp = planes[8].data();
        p.Bp = planes[9].data();
        p.gh = grad[0].data();
        p.gv = grad[1].data();
        p.hm = grad[2].data();
        p.h0 = grad[3].data();
        p.hp = grad[4].data();
        p.vm = grad[5].data();
        p.v0 = grad[6].data();
        p.vp = grad[7].data();
        p.prevDV = prevDV.data();
        return p;
    }

    // Covers the rows a stage only reads as well, so a stray store anywhere inside a buffer is
    // noticed.
    bool operator==(const StageRows& o) const {
        return mosaic == o.mosaic && planes == o.planes && grad == o.grad && prevDV == o.prevDV;
    }
};

TEST(AmcHwStages, BothAvx2StagesEqualTheirScalarTwins) {
    // The skip leaves the test at once, before any AVX2 stage is fetched or run.
    if (!amcpass::avx2Available()) GTEST_SKIP() << "no AVX2 on this processor";
    const Avx2Stages v = avx2Stages();
    // Each stage starts from fresh random rows; stage B does not depend on what stage A produced.
    for (const bool stageAB : {true, false})
        for (const int maxV : {65535, 4095})
            for (const int W : {18, 20, 22, 26, 36, 38, 50, 66, 84, 130})
                for (const uint32_t threshold : {0u, 300u}) {
                    const std::vector<uint16_t> colList = buildIndexList(W);
                    const StageRows start(W, maxV, uint32_t(W * 13 + maxV + int(threshold) + (stageAB ? 1 : 0)));
                    StageRows want = start, got = start;
                    // The views are taken after the copies, so pw and pg point into different
                    // buffers.
                    const PairRows pw = want.rows(W, maxV, threshold), pg = got.rows(W, maxV, threshold);
                    // Work is counted in column pairs, W / 2 of them. Pair 0 is left to the scalar
                    // code, so the blocks are counted from pair 1.
                    const int half = W / 2, blocks = amcvexa::blocksFrom1(W, kBlock);
                    // Two values that stage A carries from pair to pair, started alike on both
                    // sides and away from zero so that a dropped start value can show.
                    int32_t prevW[2] = {-9, 40}, prevG[2] = {-9, 40};
                    if (stageAB) {
                        stageA(pw, colList.data(), 0, half, prevW[0], prevW[1]);
                        stageA(pg, colList.data(), 0, 1, prevG[0], prevG[1]);
                        // The vector stage gets no column list, so pairs that need mirrored
                        // columns have to stay with the scalar calls. The three calls must run
                        // left to right without a gap, each taking over the carried values from
                        // the one before.
                        v.stageA(pg, 1, blocks, prevG[0], prevG[1]);
                        stageA(pg, colList.data(), 1 + blocks * kBlock, half, prevG[0], prevG[1]);
                    } else {
                        stageB(pw, colList.data(), 0, half);
                        stageB(pg, colList.data(), 0, 1);
                        v.stageB(pg, 1, blocks);
                        // The tail starts right after the last block; with no blocks it starts at
                        // pair 1, and the scalar code does the whole row.
                        stageB(pg, colList.data(), 1 + blocks * kBlock, half);
                    }
                    ASSERT_TRUE(want == got) << (stageAB ? "A" : "B") << " width " << W << " max " << maxV;
                    // The carried values live outside the buffers and need their own check. Stage
                    // B never receives them, so there both sides still hold -9 and 40.
                    ASSERT_EQ(prevW[0], prevG[0]) << W;
                    ASSERT_EQ(prevW[1], prevG[1]) << W;
                }
}

} // namespace
