// Each AVX2 stage of the whole-image AMC pass against its scalar twin on random rows: every row a stage
// reads is its own random buffer (no mirrored row shared), the lanes cover the ratio estimate's edge
// cases (zeros, the clamp limits), and the whole of every buffer must come out equal.

#include "plugins/bayer/kernels/AmcSharpPass.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/bayer/kernels/AmcLowmemPass.h"

using namespace BayerKernels;
using namespace BayerKernels::amcvexa;

namespace {

// All rows one stage call can touch, and the PairRows pointing into them.
struct StageRows {
    int W;
    std::vector<std::vector<uint16_t>> mosaic, R, G, B;
    std::vector<std::vector<int32_t>> hg, vg, gh, gv;
    std::vector<int32_t> prevDV;
    std::vector<std::vector<uint8_t>> dir;

    StageRows(int w, int maxV, uint32_t seed) : W(w) {
        std::mt19937 rng(seed);
        auto sample = [&]() -> int {
            const uint32_t kind = rng() % 8;
            return kind == 0 ? 0 : (kind == 1 ? maxV : (kind == 2 ? int(rng() % 8) : int(rng() % uint32_t(maxV + 1))));
        };
        auto u16 = [&](int rows) {
            std::vector<std::vector<uint16_t>> v;
            v.assign(size_t(rows), std::vector<uint16_t>(size_t(W), 0));
            for (auto& r : v)
                for (auto& s : r) s = uint16_t(sample());
            return v;
        };
        // Estimates and gradients by pixel position: the pass keeps them zero at the green sites
        // (even columns of the red row [0], odd ones of the blue row [1] of each pair of rows).
        auto i32 = [&](int rows, int range) {
            std::vector<std::vector<int32_t>> v;
            v.assign(size_t(rows), std::vector<int32_t>(size_t(W), 0));
            for (size_t i = 0; i < v.size(); ++i)
                for (int x = 0; x < W; ++x)
                    if ((x + int(i)) % 2 == 1) v[i][size_t(x)] = int32_t(rng() % uint32_t(range));
            return v;
        };
        mosaic = u16(10);
        R = u16(6);
        G = u16(6);
        B = u16(6);
        hg = i32(2, maxV + 1);
        vg = i32(2, maxV + 1);
        gh = i32(10, 4 * maxV);
        gv = i32(10, 4 * maxV);
        prevDV.resize(size_t(W));
        for (auto& d : prevDV) d = int32_t(rng() % uint32_t(2 * maxV + 1)) - maxV;
        dir.assign(2, std::vector<uint8_t>(size_t(W)));
        for (auto& r : dir)
            for (auto& d : r) d = uint8_t(rng() % 3);
    }

    PairRows rows(int maxV, uint32_t threshold) {
        PairRows p;
        p.W = W;
        p.maxV = maxV;
        p.threshold = threshold;
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 5; ++i) {
                p.m[k][i] = mosaic[size_t(5 * k + i)].data();
                // Rows of the red row at even indexes, of the blue row at odd ones, as in the image.
                p.gh[k][i] = gh[size_t(2 * i + (k + i) % 2)].data();
                p.gv[k][i] = gv[size_t(2 * i + (k + i) % 2)].data();
            }
            p.hg[k] = hg[size_t(k)].data();
            p.vg[k] = vg[size_t(k)].data();
            p.dir[k] = dir[size_t(k)].data();
        }
        for (int i = 0; i < 6; ++i) {
            p.R[i] = R[size_t(i)].data();
            p.G[i] = G[size_t(i)].data();
            p.B[i] = B[size_t(i)].data();
        }
        p.prevDV = prevDV.data();
        return p;
    }

    bool operator==(const StageRows& o) const {
        return mosaic == o.mosaic && R == o.R && G == o.G && B == o.B && hg == o.hg && vg == o.vg && gh == o.gh &&
               gv == o.gv && prevDV == o.prevDV && dir == o.dir;
    }
};

const int kWidths[] = {18, 20, 22, 26, 36, 38, 50, 66, 84, 130};

// Runs `scalar` over the whole row on one copy, and scalar / AVX2 / scalar as the pass does on the other.
template <typename Scalar, typename Simd>
void compareStage(const char* name, int perBlock, Scalar scalar, Simd simd) {
    for (const int maxV : {65535, 4095})
        for (const int W : kWidths)
            for (const uint32_t threshold : {0u, 300u}) {
                const StageRows start(W, maxV, uint32_t(W * 7 + maxV + int(threshold)));
                StageRows want = start, got = start;
                const int half = W / 2, blocks = blocksFrom1(W, perBlock);
                PairRows pw = want.rows(maxV, threshold), pg = got.rows(maxV, threshold);
                int32_t prevW[2] = {17, -5}, prevG[2] = {17, -5};
                scalar(pw, 0, half, prevW);
                scalar(pg, 0, 1, prevG);
                simd(pg, 1, blocks, prevG);
                scalar(pg, 1 + blocks * perBlock, half, prevG);
                ASSERT_TRUE(want == got) << name << " width " << W << " max " << maxV << " threshold " << threshold;
                ASSERT_EQ(prevW[0], prevG[0]) << name << " width " << W;
                ASSERT_EQ(prevW[1], prevG[1]) << name << " width " << W;
            }
}

template <typename Kind>
void compareAll(bool sharp) {
    using S = ScalarStages<Kind>;
    const Avx2Stages v = avx2Stages(sharp);
    compareStage(
        "estimates", kEstimateBlock, [](const PairRows& p, int j, int end, int32_t* prev) { S::estimates(p, j, end, prev[0], prev[1]); },
        [&](const PairRows& p, int j, int n, int32_t* prev) { v.estimates(p, j, n, prev[0], prev[1]); });
    compareStage(
        "directions", kDirectionBlock, [](const PairRows& p, int j, int end, int32_t*) { S::directions(p, j, end); },
        [&](const PairRows& p, int j, int n, int32_t*) { v.directions(p, j, n); });
    compareStage(
        "chromaAtGreen", kChromaBlock, [](const PairRows& p, int j, int end, int32_t*) { S::chromaAtGreen(p, j, end); },
        [&](const PairRows& p, int j, int n, int32_t*) { v.chromaAtGreen(p, j, n); });
    compareStage(
        "chromaMissing", kChromaBlock, [](const PairRows& p, int j, int end, int32_t*) { S::chromaMissing(p, j, end); },
        [&](const PairRows& p, int j, int n, int32_t*) { v.chromaMissing(p, j, n); });
}

TEST(AmcSharpStages, EveryAvx2StageEqualsItsScalarTwin) {
    if (!amcpass::avx2Available()) GTEST_SKIP() << "no AVX2 on this processor";
    compareAll<SharpKind>(true);
    compareAll<VexaKind>(false);
}

} // namespace
