/*
 * Runs amc_vexa and its variant amc_sharp on small synthetic mosaics and compares planes and
 * direction maps with the whole-image model in amcref, and the scalar stages with the vectorised
 * ones. Further tests pin down properties that need no model: flat fields, monotone ramps, single
 * horizontal green estimates worked out by hand, and refused sizes. Most tests go through make and
 * runVexa: an AmcFrame owns the samples, init receives views into it, run fills the output planes,
 * and output copies them out. The frame therefore has to outlive every run of the kernel bound to
 * it.
 */
#include "plugins/bayer/kernels/AmcSharp.h"

#include <memory>

#include <gtest/gtest.h>

#include "AmcReference.h"
#include "AmcTestSupport.h"

using namespace BayerKernels;
using namespace bayertest;

namespace {

// Both kernels are handled through an amc_vexa pointer, so one test body can loop over the two
// classes.
std::unique_ptr<amc_vexa> make(bool sharp) {
    return sharp ? std::unique_ptr<amc_vexa>(new amc_sharp) : std::unique_ptr<amc_vexa>(new amc_vexa);
}

// Binds the kernel to the frame and runs it once. The result is a copy without the row padding, so
// it stays valid when the same kernel is later initialised on another frame.
Planes runVexa(amc_vexa& k, AmcFrame& f, uint8_t domain, uint32_t threshold, uint8_t bits = 16) {
    EXPECT_EQ(1, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, domain, 0, bits, 2.0, threshold));
    k.run(true, true);
    return f.output();
}

TEST(AmcSharp, BothClassesEqualTheWholeImageModel) {
    // 6 x 38 also takes the vectorised stages (one block each, scalar borders).
    const int sizes[][2] = {{4, 4}, {6, 8}, {12, 10}, {16, 14}, {6, 38}};
    // Domain 1 is compared with the model's log tables over 16-bit samples, domain 0 with identity
    // tables over 12-bit samples. That is why the largest mosaic value changes with the domain.
    for (const bool sharp : {false, true})
        for (const uint8_t domain : {uint8_t(1), uint8_t(0)})
            for (const auto& s : sizes)
                for (const uint32_t threshold : {0u, 60u}) {
                    const int maxValue = domain == 1 ? 65535 : 4095;
                    const amcref::Tables t = domain == 1 ? amcref::logTables() : amcref::identityTables(12);
                    for (const Planes& mosaic : {noiseMosaic(s[0], s[1], 5, maxValue), smoothMosaic(s[0], s[1], 9, maxValue)}) {
                        AmcFrame f(mosaic);
                        auto k = make(sharp);
                        std::vector<int> dirs;
                        const Planes want = amcref::vexa(mosaic, t, threshold, sharp, &dirs);
                        ASSERT_EQ("", firstDifference(want, runVexa(*k, f, domain, threshold, 12)))
                            << sharp << " " << int(domain) << " " << s[1] << "x" << s[0] << " threshold " << threshold;
                        // The model marks entries it has no direction for with a negative number;
                        // those are skipped. Both maps are indexed by y * width + x, without the
                        // frame's row padding.
                        for (size_t i = 0; i < dirs.size(); ++i)
                            if (dirs[i] >= 0) {
                                ASSERT_EQ(dirs[i], k->directionMap()[i]) << i;
                            }
                        // A second run on the same planes repeats the result.
                        k->run(true, true);
                        ASSERT_EQ("", firstDifference(want, f.output()));
                    }
                }
}

TEST(AmcSharp, VectorisedStagesEqualTheScalarStages) {
    // Widths with none, one and several blocks of each stage and scalar tails of every length; the
    // sparse mosaic has sites whose neighbours and centre are all zero (the ratio's 0 / 0 case),
    // the stripes sit on the clamp limits.
    const int heights[] = {4, 6, 10};
    const int widths[] = {18, 20, 22, 26, 36, 38, 50, 66, 84};
    for (const bool sharp : {false, true})
        for (const uint8_t domain : {uint8_t(1), uint8_t(0)})
            for (const int H : heights)
                for (const int W : widths) {
                    const int maxValue = domain == 1 ? 65535 : 4095;
                    const Planes mosaics[] = {
                        noiseMosaic(H, W, uint32_t(W * 31 + H), maxValue), smoothMosaic(H, W, 4, maxValue),
                        mosaicPlanes(H, W, [&](int y, int x) { return (x * 7 + y * 3) % 11 == 0 ? maxValue : 0; }),
                        mosaicPlanes(H, W, [&](int y, int x) { return ((x / 3 + y / 2) % 2) ? maxValue : 1; })};
                    for (const Planes& mosaic : mosaics)
                        for (const uint32_t threshold : {0u, 60u}) {
                            // Each kernel gets its own frame, so neither can read or overwrite the
                            // other's output.
                            AmcFrame fs(mosaic), fv(mosaic);
                            auto scalar = make(sharp), vec = make(sharp);
                            scalar->setSimdAllowed(false);
                            const Planes want = runVexa(*scalar, fs, domain, threshold, 12);
                            ASSERT_EQ("", firstDifference(want, runVexa(*vec, fv, domain, threshold, 12)))
                                << sharp << " " << int(domain) << " " << W << "x" << H << " threshold " << threshold;
                            // The whole map is compared here, including the entries that the
                            // comparison with the model skips.
                            ASSERT_EQ(scalar->directionMap(), vec->directionMap()) << sharp << " " << W << "x" << H;
                        }
                }
}

TEST(AmcSharp, FlatFieldsGiveDirectionTwoAndTheirOwnValue) {
    for (const bool sharp : {false, true})
        for (const int v : {0, 1000, 40000}) {
            AmcFrame f(mosaicPlanes(8, 10, [&](int, int) { return v; }));
            auto k = make(sharp);
            const Planes out = runVexa(*k, f, 1, 5);
            // The expected value is v after a trip through the log tables and back, because that
            // conversion need not return v exactly.
            const int expect = amcref::logTables().toLinear[amcref::logTables().toInternal[v]];
            for (int c = 0; c < 3; ++c)
                for (int s : out.p[c]) ASSERT_EQ(expect, s) << sharp << " " << v;
            // Only sites with x + y odd, the red and blue ones, are checked for a direction. In a
            // flat field neither direction is better, and the expected entry for that tie is 2.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x)
                    if ((x + y) % 2 == 1) {
                        ASSERT_EQ(2, k->directionMap()[size_t(y * 10 + x)]);
                    }
        }
}

// The largest sample is 500 + 900 * 39 = 35600, well below 65535, so clipping cannot flatten the
// ramp and hide a step backwards.
TEST(AmcSharp, GreyRampsComeOutMonotone) {
    for (const bool sharp : {false, true}) {
        AmcFrame across(mosaicPlanes(12, 40, [](int, int x) { return 500 + 900 * x; }));
        AmcFrame down(mosaicPlanes(40, 12, [](int y, int) { return 500 + 900 * y; }));
        auto k = make(sharp);
        // One kernel is initialised twice, first for 12 rows of 40 and then for 40 rows of 12, so
        // nothing sized for the first frame may leak into the second run.
        const Planes a = runVexa(*k, across, 1, 64), d = runVexa(*k, down, 1, 64);
        // The second frame is the first one transposed, hence the swapped indexes. Starting at 3
        // and ending at 36 compares positions 2 to 36 and leaves the outermost samples, where the
        // borders have an influence, out of the check.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 12; ++i)
                for (int j = 3; j < 37; ++j) {
                    ASSERT_LE(a.at(c, i, j - 1), a.at(c, i, j)) << sharp << " plane " << c << " row " << i;
                    ASSERT_LE(d.at(c, j - 1, i), d.at(c, j, i)) << sharp << " plane " << c << " column " << i;
                }
    }
}

TEST(AmcSharp, RatioEstimatorsOneByOne) {
    // Linear 16-bit set-up so the mosaic is read as it is; red row 0 of an 8 x 8 frame, centre (0, 3).
    AmcFrame f(8, 8);
    for (auto& b : f.buf) std::fill(b.begin(), b.end(), 0);
    amc_sharp k;
    ASSERT_EQ(1, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 0, 0, 16, 2.0, 10));
    PlaneView M = f.mosaic();
    // Writes the five samples around column 3: colour, green, centre, green, colour. This happens
    // after init, so the estimators must read the caller's buffer at the time of the call.
    auto set = [&](int cm, int gm, int c0, int gp, int cp) {
        M.at(0, 1) = uint16_t(cm);
        M.at(0, 2) = uint16_t(gm);
        M.at(0, 3) = uint16_t(c0);
        M.at(0, 4) = uint16_t(gp);
        M.at(0, 5) = uint16_t(cp);
    };
    struct Case {
        int cm, gm, c0, gp, cp, want;
    };
    const Case cases[] = {
        {1000, 2000, 1300, 2000, 1000, 2400}, // 1.3 times its neighbours: limited to 1.2 times the green mean
        {1000, 2000, 700, 2000, 1000, 1600},  // 0.7 times: limited to 0.8
        {1000, 2000, 1000, 3000, 1000, 2500}, // equal to a neighbour: the mean branch with t = 0
        {1000, 2000, 1500, 3000, 2000, 2500}, // inside: proportional
        {0, 2000, 0, 3000, 0, 2500},          // no colour at all: no deviation, the plain mean
        {0, 2000, 500, 3000, 0, 3000},        // neighbours 0: t limited to +0.2
        {100, 60000, 120, 60000, 100, 65535}, // clamped to the maximum
    };
    // Where the limit applies, the wanted value is the green mean times 0.8 or 1.2. In the last
    // row 120 against 100 gives 1.2, and 60000 * 1.2 = 72000 is then cut to 65535.
    for (const Case& c : cases) {
        set(c.cm, c.gm, c.c0, c.gp, c.cp);
        EXPECT_EQ(c.want, k.greenHorizontal(0, 3)) << c.c0;
    }
    amc_vexa v;
    ASSERT_EQ(1, v.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 0, 0, 16, 2.0, 10));
    set(1000, 2000, 1300, 2000, 1000);
    // amc_vexa adds a quarter of the centre's second difference to the green mean: 2000 + (2 *
    // 1300 - 1000 - 1000) / 4 = 2150, where amc_sharp gives 2400 for the same samples.
    EXPECT_EQ(((1300 + 4000) * 2 + 2 - 2000) >> 2, v.greenHorizontal(0, 3));
    // Column 1: amc_vexa reads the centre itself for offset -2, amc_sharp column 3.
    M.at(0, 0) = 500;
    M.at(0, 1) = 1000;
    M.at(0, 2) = 500;
    M.at(0, 3) = 1400;
    EXPECT_EQ(((1000 + 500 + 500) * 2 + 2 - 1000 - 1400) >> 2, v.greenHorizontal(0, 1));
    // amc_sharp: 1000 against neighbours 1400 and 1400, t limited to -0.2: 1000 * 0.8 * 0.5.
    EXPECT_EQ(400, k.greenHorizontal(0, 1));
    // With column 3 equal to the centre both ways of treating the border see no deviation, so both
    // classes return the plain green mean of 500.
    M.at(0, 3) = 1000;
    EXPECT_EQ(((1000 + 500 + 500) * 2 + 2 - 1000 - 1000) >> 2, v.greenHorizontal(0, 1));
    EXPECT_EQ(500, k.greenHorizontal(0, 1));
}

// Sizes are rows, then columns: too few rows, too few columns, and an odd width. 4 x 4 is
// accepted, as the comparison with the model shows.
TEST(AmcSharp, SizesOutsideTheLimitsAreRefused) {
    expectSizesRefused<amc_sharp>({{2, 4}, {4, 2}, {4, 5}});
    expectSizesRefused<amc_vexa>({{6, 3}});
}

} // namespace
