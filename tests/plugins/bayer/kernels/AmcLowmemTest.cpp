#include "plugins/bayer/kernels/AmcLowmem.h"

#include <memory>

#include <gtest/gtest.h>

#include "AmcReference.h"
#include "AmcTestSupport.h"
#include "foundation/platform/CpuFeatures.h"

using namespace BayerKernels;
using namespace bayertest;

namespace {

struct Method {
    const char* name;
    bool mix;
    uint8_t mode;
    uint8_t internalDomain;
};
const Method kMethods[] = {
    {"AMC-VEXA-1A", false, 0, 1},     {"AMC-VEXA-1B", false, 1, 1},     {"AMC-VEXA-mix-1A", true, 0, 1},
    {"AMC-VEXA-mix-1B", true, 1, 1}, {"AMC-VEXA-mix-1C", true, 1, 0}, {"lowmem linear", false, 1, 0},
};

std::unique_ptr<amc_lowmem> make(bool mix) {
    return mix ? std::unique_ptr<amc_lowmem>(new amc_mix_lowmem) : std::unique_ptr<amc_lowmem>(new amc_lowmem);
}

// Runs the kernel on the whole frame; returns the output planes.
Planes runKernel(amc_lowmem& k, const Planes& mosaic, const Method& m, uint32_t threshold, uint8_t bits = 16) {
    AmcFrame f(mosaic);
    EXPECT_EQ(1, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, m.internalDomain, 0, bits, 2.0, threshold));
    k.estimatorMode = m.mode;
    k.run(true, true);
    return f.output();
}

Planes runReference(const Planes& mosaic, const Method& m, uint32_t threshold, int bits = 16) {
    const amcref::Tables t = m.internalDomain == 1 ? amcref::logTables() : amcref::identityTables(bits);
    amcref::Rules rules;
    rules.kind = m.mix ? 1 : 0;
    rules.mode = m.mode;
    rules.maxV = m.internalDomain == 1 ? 65535 : (1 << bits) - 1;
    return amcref::lowmem(mosaic, t, rules, threshold);
}

// Mosaics that reach every branch: noise over the whole range, smooth gradients with small colour
// differences (the proportional branches), a dark ramp (the mode-1 brightness branches around 511 and
// 1023) and hard edges.
std::vector<Planes> testMosaics(int H, int W, int maxValue) {
    std::vector<Planes> out;
    out.push_back(noiseMosaic(H, W, 7, maxValue));
    out.push_back(smoothMosaic(H, W, 3, maxValue));
    out.push_back(mosaicPlanes(H, W, [&](int y, int x) { return std::min(maxValue, 300 + 37 * x + 23 * y + (x % 2) * 90); }));
    out.push_back(mosaicPlanes(H, W, [&](int y, int x) { return ((x / 3 + y / 5) % 2) ? maxValue : maxValue / 20; }));
    return out;
}

TEST(AmcLowmem, StreamingPassEqualsTheWholeImageModel) {
    const int sizes[][2] = {{8, 4}, {10, 12}, {16, 10}, {12, 40}};
    for (const Method& m : kMethods)
        for (const auto& s : sizes)
            for (const uint32_t threshold : {0u, 120u})
                for (const Planes& mosaic : testMosaics(s[0], s[1], m.internalDomain == 1 ? 65535 : 4095)) {
                    auto k = make(m.mix);
                    const Planes got = runKernel(*k, mosaic, m, threshold, 12);
                    const Planes want = runReference(mosaic, m, threshold, 12);
                    ASSERT_EQ("", firstDifference(want, got))
                        << m.name << " " << s[1] << "x" << s[0] << " threshold " << threshold;
                }
}

TEST(AmcLowmem, VectorisedPassEqualsTheScalarPass) {
    // Widths with none, one and several 8-pair blocks and a scalar tail of each length; a frame
    // shorter and one taller than the ring of working rows.
    for (const Method& m : kMethods)
        for (const int H : {12, 40})
            for (const int W : {20, 36, 50, 66, 84})
                for (const Planes& mosaic : testMosaics(H, W, m.internalDomain == 1 ? 65535 : 4095)) {
                    auto scalar = make(m.mix);
                    scalar->setSimdAllowed(false);
                    scalar->setSimdConversions(false);
                    const Planes want = runKernel(*scalar, mosaic, m, 90, 12);
                    // The AVX2 path in both its forms (AVX-512 where the processor has it), in place
                    // and as the node runs it: working rows, the linear rows into a target.
                    for (const bool wide : {false, true}) {
                        auto vec = make(m.mix);
                        vec->setAvx512Allowed(wide);
                        const std::string where = std::string(m.name) + " " + std::to_string(W) + "x" +
                                                  std::to_string(H) + " wide " + std::to_string(wide);
                        ASSERT_EQ("", firstDifference(want, runKernel(*vec, mosaic, m, 90, 12))) << where;
                        AmcFrame f(mosaic), target(H - 3, W);
                        auto node = make(m.mix);
                        node->setAvx512Allowed(wide);
                        node->setWorkingRows(true);
                        ASSERT_EQ(1, node->init(f.mosaic(), f.red(), f.green(), f.blue(), 0, m.internalDomain, 0, 12,
                                                2.0, 90));
                        node->estimatorMode = m.mode;
                        ASSERT_TRUE(node->setLinearTarget(target.red(), target.green(), target.blue(), 1, H - 3));
                        node->run(true, true);
                        ASSERT_EQ("", firstDifference(rowsOf(want, 1, H - 3), target.output())) << where << " node";
                    }
                }
}

// The comparison above sets a vectorised pass against a scalar one only where the processor has
// AVX2 (and its wide form only where it has AVX-512) and SIMD is not turned off; elsewhere both
// passes are scalar.
TEST(AmcLowmem, ThePassTakesTheAvx2PathWhereThereIsOne) {
    const Vexa::Platform::CpuFeatures& f = Vexa::Platform::processorFeatures();
    const bool expected = f.avx2 && !Vexa::Platform::simdDisabled();
    for (const bool mix : {false, true}) {
        auto vec = make(mix), scalar = make(mix), narrow = make(mix);
        scalar->setSimdAllowed(false);
        narrow->setAvx512Allowed(false);
        EXPECT_EQ(expected, vec->runsAvx2());
        EXPECT_EQ(expected && f.avx512bw, vec->runsAvx512());
        EXPECT_FALSE(scalar->runsAvx2());
        EXPECT_FALSE(scalar->runsAvx512());
        EXPECT_EQ(expected, narrow->runsAvx2());
        EXPECT_FALSE(narrow->runsAvx512());
    }
}

TEST(AmcLowmem, FlatFieldsStayFlatInEveryMethod) {
    for (const Method& m : kMethods)
        for (const int v : {0, 200, 1000, 4000}) {
            const Planes mosaic = mosaicPlanes(10, 8, [&](int, int) { return v; });
            auto k = make(m.mix);
            const Planes out = runKernel(*k, mosaic, m, 10, 12);
            // The same value in every method: the log round trip of a flat field is the value's own.
            const int expect = m.internalDomain == 1 ? amcref::logTables().toLinear[amcref::logTables().toInternal[v]] : v;
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 80; ++i) ASSERT_EQ(expect, out.p[c][size_t(i)]) << m.name << " " << v;
        }
}

TEST(AmcLowmem, GreyRampsComeOutMonotone) {
    // Along the rows and along the columns, every method, every plane, away from the mirrored borders.
    const Planes across = mosaicPlanes(12, 40, [](int, int x) { return 500 + 900 * x; });
    const Planes down = mosaicPlanes(40, 12, [](int y, int) { return 500 + 900 * y; });
    for (const Method& m : kMethods) {
        auto k = make(m.mix);
        const Planes a = runKernel(*k, across, m, 64), d = runKernel(*k, down, m, 64);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 12; ++i)
                for (int j = 3; j < 37; ++j) {
                    ASSERT_LE(a.at(c, i, j - 1), a.at(c, i, j)) << m.name << " plane " << c << " row " << i;
                    ASSERT_LE(d.at(c, j - 1, i), d.at(c, j, i)) << m.name << " plane " << c << " column " << i;
                }
    }
}

TEST(AmcLowmem, StripesWithContextMatchTheWholeImage) {
    // 12 rows of context above and below, as the node's stripes carry, and the least the pass needs
    // (10 above, 6 below); stripes of any even height.
    const Planes mosaic = smoothMosaic(60, 14, 11, 65535);
    for (const Method& m : kMethods) {
        auto whole = make(m.mix);
        const Planes full = runKernel(*whole, mosaic, m, 64);
        auto k = make(m.mix);
        for (const auto& context : {std::pair<int, int>{12, 12}, {10, 6}})
            for (const int stripe : {2, 14}) {
                for (int first = 0; first < mosaic.H; first += stripe) {
                    const int count = std::min(stripe, mosaic.H - first);
                    const int above = std::min(context.first, first);
                    const int below = std::min(context.second, mosaic.H - first - count);
                    const Planes part = rowsOf(mosaic, first - above, above + count + below);
                    if (part.H < 8) continue;
                    const Planes out = runKernel(*k, part, m, 64);
                    ASSERT_EQ("", firstDifference(rowsOf(full, first, count), rowsOf(out, above, count)))
                        << m.name << " stripe " << first << "+" << count << " context " << context.first;
                }
            }
    }
}

TEST(AmcLowmem, LinearTargetReceivesTheRowsOfTheInPlaceResult) {
    // A target frame (its red, green and blue buffers) gets rows [first, first + count) of what the
    // in-place run leaves in the bound planes, SIMD and scalar, with a scalar tail; nothing else of it
    // is written.
    for (const Method& m : kMethods)
        for (const int W : {20, 50})
            for (const bool simd : {true, false})
                for (const auto& rows : {std::pair<int, int>{0, 24}, {12, 6}, {4, 17}}) {
                    const Planes mosaic = smoothMosaic(24, W, 5, m.internalDomain == 1 ? 65535 : 4095);
                    auto inPlace = make(m.mix), targeted = make(m.mix);
                    inPlace->setSimdAllowed(simd);
                    targeted->setSimdAllowed(simd);
                    inPlace->setSimdConversions(simd);
                    targeted->setSimdConversions(simd);
                    const Planes want = runKernel(*inPlace, mosaic, m, 90);
                    AmcFrame f(mosaic), target(rows.second + 2, W);
                    ASSERT_EQ(1, targeted->init(f.mosaic(), f.red(), f.green(), f.blue(), 0, m.internalDomain, 0, 16,
                                                2.0, 90));
                    targeted->estimatorMode = m.mode;
                    ASSERT_TRUE(targeted->setLinearTarget(target.view(1, 1), target.view(2, 1), target.view(3, 1),
                                                          rows.first, rows.second));
                    targeted->run(true, true);
                    const Planes got = target.output();
                    ASSERT_EQ("", firstDifference(rowsOf(want, rows.first, rows.second), rowsOf(got, 1, rows.second)))
                        << m.name << " width " << W << " simd " << simd << " rows " << rows.first;
                    for (int c = 0; c < 3; ++c)
                        for (int x = 0; x < W; ++x) {
                            ASSERT_EQ(0xBEEF, got.at(c, 0, x));
                            ASSERT_EQ(0xBEEF, got.at(c, rows.second + 1, x));
                        }
                }
}

TEST(AmcLowmem, WorkingRowsWithAnInputShiftGiveTheResultOfTheShiftedMosaic) {
    // The ring of working rows over frames shorter and taller than the ring, with and without a
    // linear target, on raw samples that the kernel shifts itself (including samples beyond the
    // depth, which saturate): the result of the bound planes on the mosaic shifted beforehand. With a
    // target the bound planes are not written at all.
    for (const Method& m : kMethods)
        for (const int H : {8, 24, 40})
            for (const bool simd : {true, false})
                for (const int shift : {0, 4}) {
                    const int W = simd ? 50 : 20;
                    Planes raw = smoothMosaic(H, W, 9, 65535 >> shift);
                    raw.at(0, 3, 5) = 65535 >> (shift == 0 ? 0 : shift - 1);
                    const Planes shifted = mosaicPlanes(H, W, [&](int y, int x) {
                        const int v = raw.at(0, y, x);
                        return v > (65535 >> shift) ? 65535 : v << shift;
                    });
                    auto plain = make(m.mix);
                    plain->setSimdAllowed(simd);
                    plain->setSimdConversions(simd);
                    const Planes want = runKernel(*plain, shifted, m, 70);
                    for (const bool targeted : {false, true}) {
                        auto k = make(m.mix);
                        k->setSimdAllowed(simd);
                        k->setSimdConversions(simd);
                        k->setWorkingRows(true);
                        k->setInputShift(shift);
                        AmcFrame f(raw), target(H, W);
                        ASSERT_EQ(
                            1, k->init(f.mosaic(), f.red(), f.green(), f.blue(), 0, m.internalDomain, 0, 16, 2.0, 70));
                        k->estimatorMode = m.mode;
                        const int first = H / 4 * 2, count = H - first - 2;
                        if (targeted) {
                            ASSERT_TRUE(k->setLinearTarget(target.red(), target.green(), target.blue(), first, count));
                        }
                        k->run(true, true);
                        const std::string where = std::string(m.name) + " height " + std::to_string(H) + " simd " +
                                                  std::to_string(simd) + " shift " + std::to_string(shift);
                        if (!targeted) {
                            ASSERT_EQ("", firstDifference(want, f.output())) << where;
                            continue;
                        }
                        ASSERT_EQ("", firstDifference(rowsOf(want, first, count), rowsOf(target.output(), 0, count)))
                            << where << " targeted";
                        EXPECT_EQ("", firstDifference(AmcFrame(H, W).output(), f.output())) << where << " bound planes";
                    }
                }
}

TEST(AmcLowmem, KernelsSharingTheScatterTableKeepTheirOwnSetUps) {
    // Two kernels on one shared table, with input shifts that differ and change between runs: each
    // run gives what a kernel with its own table gives on the mosaic shifted beforehand, so a table
    // built for one shift never serves the other.
    const Method& m = kMethods[3];  // mix, log domain: the scatter reads the paired table
    const int H = 24, W = 50, first = 2, count = H - 4;
    const Planes raw = smoothMosaic(H, W, 5, 4095);
    auto wanted = [&](int shift) {
        auto plain = make(m.mix);
        return rowsOf(
            runKernel(*plain, mosaicPlanes(H, W, [&](int y, int x) { return raw.at(0, y, x) << shift; }), m, 70), first,
            count);
    };
    const Planes want[2] = {wanted(0), wanted(4)};
    ScatterLinearShare share;
    amc_mix_lowmem a, b;
    AmcFrame fa(raw), fb(raw);
    for (amc_mix_lowmem* k : {&a, &b}) {
        AmcFrame& f = k == &a ? fa : fb;
        k->setScatterLinearShare(&share);
        k->setWorkingRows(true);
        ASSERT_EQ(1, k->init(f.mosaic(), f.red(), f.green(), f.blue(), 0, m.internalDomain, 0, 16, 2.0, 70));
        k->estimatorMode = m.mode;
    }
    const struct { int shiftA, shiftB; } steps[] = {{4, 0}, {4, 4}, {0, 4}, {0, 0}};
    for (const auto& step : steps) {
        for (amc_mix_lowmem* k : {&a, &b}) {
            AmcFrame& f = k == &a ? fa : fb;
            const int shift = k == &a ? step.shiftA : step.shiftB;
            AmcFrame target(H, W);
            ASSERT_EQ(1, k->reset(f.mosaic(), f.red(), f.green(), f.blue()));
            k->setInputShift(shift);
            ASSERT_TRUE(k->setLinearTarget(target.red(), target.green(), target.blue(), first, count));
            k->run(true, true);
            EXPECT_EQ("", firstDifference(want[shift == 4], rowsOf(target.output(), 0, count)))
                << (k == &a ? "a" : "b") << " shifts " << step.shiftA << "/" << step.shiftB;
        }
    }
}

TEST(AmcLowmem, LinearTargetsThatDoNotFitAreRefusedAndResetDropsTheTarget) {
    const Planes mosaic = smoothMosaic(12, 10, 2, 65535);
    AmcFrame f(mosaic), wide(12, 10), narrow(12, 8);
    amc_mix_lowmem k;
    EXPECT_FALSE(k.setLinearTarget(wide.red(), wide.green(), wide.blue(), 0, 12)) << "before init";
    ASSERT_EQ(1, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 50));
    const struct {
        int first, count, targetRows;
        bool narrowTarget;
        bool accepted;
    } cases[] = {
        {0, 12, 12, false, true}, {4, 8, 8, false, true},  {-2, 4, 12, false, false}, {8, 6, 12, false, false},
        {0, 0, 12, false, false}, {2, 6, 5, false, false}, {0, 12, 12, true, false},
    };
    for (const auto& c : cases) {
        AmcFrame& t = c.narrowTarget ? narrow : wide;
        EXPECT_EQ(c.accepted, k.setLinearTarget(t.view(1, 0, c.targetRows), t.view(2, 0, c.targetRows),
                                                t.view(3, 0, c.targetRows), c.first, c.count))
            << c.first << "+" << c.count << " into " << c.targetRows << " rows";
    }
    // The last accepted target (rows 4 .. 11) is dropped by reset: the run maps the bound planes.
    ASSERT_EQ(1, k.reset(f.mosaic(), f.red(), f.green(), f.blue()));
    AmcFrame untouched(12, 10);
    k.run(true, true);
    EXPECT_EQ("", firstDifference(runReference(mosaic, kMethods[3], 50), f.output()));
    EXPECT_EQ("", firstDifference(untouched.output(), wide.output()));
}

TEST(AmcLowmem, ResetReusesTheObjectAndRepeatsTheResult) {
    const Planes a = noiseMosaic(12, 10, 1, 65535), b = smoothMosaic(12, 10, 2, 65535);
    const Method& m = kMethods[3];
    AmcFrame fa(a), fb(b);
    amc_mix_lowmem k;
    ASSERT_EQ(1, k.init(fa.mosaic(), fa.red(), fa.green(), fa.blue(), 0, 1, 0, 16, 2.0, 50));
    EXPECT_TRUE(k.isAllocated());
    EXPECT_FALSE(k.paramsDiffer({0, 1, 0, 16, 2.0}));
    k.run(true, true);
    const Planes first = fa.output();
    EXPECT_EQ("", firstDifference(runReference(a, m, 50), first));
    ASSERT_EQ(1, k.reset(fb.mosaic(), fb.red(), fb.green(), fb.blue()));
    k.run(true, true);
    EXPECT_EQ("", firstDifference(runReference(b, m, 50), fb.output()));
    ASSERT_EQ(1, k.reset(fa.mosaic(), fa.red(), fa.green(), fa.blue()));
    k.run(true, true);
    EXPECT_EQ("", firstDifference(first, fa.output()));
    // Running again without reset repeats the result too.
    k.run(true, true);
    EXPECT_EQ("", firstDifference(first, fa.output()));
}

TEST(AmcLowmem, SizesOutsideTheLimitsAreRefused) {
    struct Case {
        int H, W;
        bool ok;
    };
    const Case cases[] = {{8, 4, true}, {6, 4, false}, {8, 2, false}, {9, 4, false}, {8, 5, false}, {10, 6, true}};
    for (const Case& c : cases) {
        AmcFrame f(c.H, c.W);
        amc_mix_lowmem k;
        ErrorCapture capture;
        EXPECT_EQ(c.ok ? 1 : 0, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 10))
            << c.W << "x" << c.H;
        EXPECT_EQ(c.ok, k.isAllocated());
        if (!c.ok) {
            EXPECT_NE(std::string::npos, capture.all().find("Image size " + std::to_string(c.W) + "x" +
                                                            std::to_string(c.H) + " not supported"));
            // run on a refused object touches nothing.
            k.run(true, true);
            EXPECT_EQ(0xBEEF, f.buf[1][0]);
        }
    }
    // reset refuses another size and before init.
    AmcFrame a(8, 6), b(10, 6);
    amc_lowmem k;
    ErrorCapture capture;
    EXPECT_EQ(0, k.reset(a.mosaic(), a.red(), a.green(), a.blue()));
    ASSERT_EQ(1, k.init(a.mosaic(), a.red(), a.green(), a.blue(), 0, 1, 0, 16, 2.0, 10));
    EXPECT_EQ(0, k.reset(b.mosaic(), b.red(), b.green(), b.blue()));
    EXPECT_NE(std::string::npos, capture.all().find("differs from the initialised size"));
    EXPECT_FALSE(k.isAllocated());
    k.run(true, true);
    EXPECT_EQ(0xBEEF, b.buf[1][0]);
    // A refused plane binding leaves nothing runnable either: a green plane one row short.
    AmcFrame shortGreen(7, 6);
    ASSERT_EQ(1, k.init(a.mosaic(), a.red(), a.green(), a.blue(), 0, 1, 0, 16, 2.0, 10));
    EXPECT_EQ(0, k.reset(a.mosaic(), a.red(), shortGreen.green(), a.blue()));
    EXPECT_FALSE(k.isAllocated());
    k.run(true, true);
    EXPECT_EQ(0xBEEF, a.buf[1][0]);
    EXPECT_EQ(0xBEEF, shortGreen.buf[2][0]);
}

TEST(AmcLowmem, SamplesBeyondTheLinearTableReadItsLastEntry) {
    // 12-bit linear set-up fed 16-bit samples: every sample counts as 4095.
    const Planes mosaic = mosaicPlanes(8, 6, [](int y, int x) { return 60000 + y + x; });
    amc_mix_lowmem k;
    const Planes out = runKernel(k, mosaic, kMethods[4], 10, 12);
    for (int c = 0; c < 3; ++c)
        for (int v : out.p[c]) ASSERT_EQ(4095, v);
}

TEST(AmcLowmem, EstimatorsOneByOne) {
    // Red row of a 8 x 8 frame: the horizontal estimator at red site (0, 3) reads columns 1 .. 5.
    AmcFrame f(8, 8);
    for (auto& b : f.buf) std::fill(b.begin(), b.end(), 0);
    amc_mix_lowmem mix;
    amc_lowmem low;
    for (amc_lowmem* k : {static_cast<amc_lowmem*>(&mix), &low})
        ASSERT_EQ(1, k->init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 40));
    PlaneView R = f.red(), G = f.green();
    auto set = [&](int cm, int gm, int c0, int gp, int cp) {
        R.at(0, 1) = uint16_t(cm);
        G.at(0, 2) = uint16_t(gm);
        R.at(0, 3) = uint16_t(c0);
        G.at(0, 4) = uint16_t(gp);
        R.at(0, 5) = uint16_t(cp);
    };
    const uint16_t* rows = &mix.rowList()[0];
    const uint16_t* cols = &mix.columnList()[3 * 2 + 1]; // odd member of even column 2
    struct Case {
        int cm, gm, c0, gp, cp;
        uint8_t mode;
        int mixWant, lowWant;
    };
    const Case cases[] = {
        // Strictly inside: proportional (mix); HA for lowmem.
        {100, 1000, 150, 2000, 300, 1, 1250, ((150 + 3000) * 2 + 2 - 400) >> 2},
        // Equal to a neighbour: mode rule. Neighbour mean 510 stays; 511 .. 1022 damped; 1023 HA.
        {100, 500, 100, 520, 300, 1, 510, 510},
        {100, 600, 100, 620, 300, 1, 610 + ((100 - 200) >> 2), 610},
        {100, 1000, 100, 1046, 300, 1, ((100 + 2046) * 2 + 2 - 400) >> 2, 1023},
        {100, 1000, 100, 1046, 300, 0, ((100 + 2046) * 2 + 2 - 400) >> 2, ((100 + 2046) * 2 + 2 - 400) >> 2},
        // Clamping below 0.
        {60000, 0, 0, 0, 60000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        set(c.cm, c.gm, c.c0, c.gp, c.cp);
        mix.estimatorMode = low.estimatorMode = c.mode;
        EXPECT_EQ(c.mixWant, mix.greenHorizontal(rows, cols, R)) << c.c0 << " " << c.gm;
        EXPECT_EQ(c.lowWant, low.greenHorizontal(rows, cols, R)) << c.c0 << " " << c.gm;
    }
    // The neighbour averages around (2, 3): the smoother pair when the two pairs' differences differ by at
    // least threshold / 4 (40 / 4 = 10), else all four.
    G.at(2, 2) = 100;
    G.at(2, 4) = 140; // horizontal difference 40
    G.at(1, 3) = 200;
    const uint16_t* centreRow = &low.rowList()[3 * 2];
    struct Near {
        int below, want;
    };
    for (const Near& n : {Near{260, (100 + 140 + 1) >> 1}, Near{235, (100 + 140 + 200 + 235 + 2) >> 2},
                          Near{170, (200 + 170 + 1) >> 1}}) {
        G.at(3, 3) = uint16_t(n.below);
        EXPECT_EQ(n.want, low.greenFromNeighbours(centreRow, cols, G)) << n.below;
    }
    // Column 0 mirrors: the estimate at red site (0, 1) reads red column 1 for offset -2.
    set(0, 0, 0, 0, 0);
    R.at(0, 1) = 400;
    G.at(0, 0) = 800;
    G.at(0, 2) = 800;
    R.at(0, 3) = 400;
    low.estimatorMode = 0;
    EXPECT_EQ(800, low.greenHorizontal(rows, &low.columnList()[1], R));
}

} // namespace
