#include "plugins/bayer/kernels/AmcHw.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "AmcReference.h"
#include "AmcTestSupport.h"

using namespace BayerKernels;
using namespace bayertest;

namespace {

Planes runHw(const Planes& mosaic, uint8_t internalDomain, uint32_t threshold, uint8_t bits = 16, bool simd = true) {
    AmcFrame f(mosaic);
    amc_hw k;
    k.setSimdAllowed(simd);
    EXPECT_EQ(1, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, internalDomain, 0, bits, 2.0, threshold));
    k.run(true, true);
    return f.output();
}

TEST(AmcHw, EqualsTheWholeImageModel) {
    // 6 x 38 also takes the vectorised stages (one block, scalar borders).
    const int sizes[][2] = {{4, 4}, {6, 8}, {12, 10}, {18, 14}, {6, 38}};
    for (const uint8_t domain : {uint8_t(1), uint8_t(0)})
        for (const auto& s : sizes)
            for (const uint32_t threshold : {0u, 60u}) {
                const int maxValue = domain == 1 ? 65535 : 4095;
                for (const Planes& mosaic : {noiseMosaic(s[0], s[1], 5, maxValue), smoothMosaic(s[0], s[1], 9, maxValue)}) {
                    const amcref::Tables t = domain == 1 ? amcref::logTables() : amcref::identityTables(12);
                    ASSERT_EQ("", firstDifference(amcref::hw(mosaic, t, threshold), runHw(mosaic, domain, threshold, 12)))
                        << int(domain) << " " << s[1] << "x" << s[0] << " threshold " << threshold;
                }
            }
}

TEST(AmcHw, VectorisedStagesEqualTheScalarStages) {
    // Widths with none, one and several 8-pair blocks and scalar tails of every length; heights down
    // to the smallest, where the mirrored rows and the zero gradient rows meet.
    for (const uint8_t domain : {uint8_t(1), uint8_t(0)})
        for (const int H : {4, 6, 10})
            for (const int W : {18, 20, 22, 26, 36, 38, 50, 66, 84}) {
                const int maxValue = domain == 1 ? 65535 : 4095;
                const Planes mosaics[] = {
                    noiseMosaic(H, W, uint32_t(W * 17 + H), maxValue), smoothMosaic(H, W, 6, maxValue),
                    mosaicPlanes(H, W, [&](int y, int x) { return ((x / 3 + y / 2) % 2) ? maxValue : 0; })};
                for (const Planes& mosaic : mosaics)
                    for (const uint32_t threshold : {0u, 60u})
                        ASSERT_EQ("", firstDifference(runHw(mosaic, domain, threshold, 12, false),
                                                      runHw(mosaic, domain, threshold, 12, true)))
                            << int(domain) << " " << W << "x" << H << " threshold " << threshold;
            }
}

TEST(AmcHw, FlatFieldKeepsItsValueThroughTheLogDomain) {
    // The pass works on converted samples: 1000 stays 1000 (not 263) after the log-to-linear table.
    for (const int v : {0, 300, 1000, 50000}) {
        const Planes out = runHw(mosaicPlanes(8, 8, [&](int, int) { return v; }), 1, 16);
        const int expect = amcref::logTables().toLinear[amcref::logTables().toInternal[v]];
        EXPECT_NEAR(v, expect, 1 + v / 1000);
        for (int c = 0; c < 3; ++c)
            for (int s : out.p[c]) ASSERT_EQ(expect, s) << v;
    }
}

TEST(AmcHw, RampsComeOutMonotone) {
    const Planes out = runHw(mosaicPlanes(8, 24, [](int, int x) { return 1000 + 400 * x; }), 1, 16);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 8; ++y)
            for (int x = 3; x < 21; ++x) ASSERT_LE(out.at(c, y, x - 1), out.at(c, y, x)) << c << " " << y << " " << x;
}

// Linear ramps of red and blue over a constant green, down the rows and along the columns, every site
// taking both directions (a threshold above every sum): the inside is exact, and with the context
// mirrored at all four edges the last row and column are off exactly as far as the first.
TEST(AmcHw, RampsMeetAllFourEdgesAlike) {
    const int step = 400;
    for (const bool down : {true, false}) {
        const int H = 16, W = 20;
        auto truth = [&](int c, int y, int x) {
            const int i = down ? y : x;
            return c == 1 ? 20000 : (c == 0 ? 10000 + step * i : 30000 - step * i);
        };
        const Planes mosaic = mosaicPlanes(H, W, [&](int y, int x) {
            return truth(amcref::isRed(y, x) ? 0 : (amcref::isBlue(y, x) ? 2 : 1), y, x);
        });
        const Planes out = runHw(mosaic, 0, 1u << 30);
        int worst[3] = {0, 0, 0}; // first, last row or column; two and more away from the edges
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const int i = down ? y : x, n = down ? H : W;
                    const int e = std::abs(out.at(c, y, x) - truth(c, y, x));
                    if (i == 1 || i == n - 2) continue;
                    int& w = worst[i == 0 ? 0 : (i == n - 1 ? 1 : 2)];
                    w = std::max(w, e);
                }
        SCOPED_TRACE(down ? "down the rows" : "along the columns");
        EXPECT_EQ(0, worst[2]);
        EXPECT_EQ(worst[0], worst[1]); // 500 at both; the unmirrored bottom and right were 1000
    }
}

TEST(AmcHw, SizesOutsideTheLimitsAreRefused) { expectSizesRefused<amc_hw>({{2, 4}, {4, 2}, {5, 4}, {4, 7}}); }

} // namespace
