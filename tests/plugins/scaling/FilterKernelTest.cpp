#include "plugins/scaling/FilterKernel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Row = std::vector<int>;

Row row(const FilterKernel& k, int p) { return Row(k.getRow(p), k.getRow(p) + k.getNumTaps()); }

struct Ratio {
    int x, y;
};
const Ratio kRatios[] = {{1, 1}, {3, 2}, {7, 5}, {45, 32}, {5, 4}, {2, 1}, {3, 1},
                         {15, 4}, {8, 5}, {5, 3}, {7, 4}, {16, 9}, {9, 5}};

// Folds every tap of every row, row after row, as s = (31 s + tap) mod 1000000007.
long long signature(const FilterKernel& k)
{
    long long s = 0;
    for (int p = 0; p < k.getNumPhases(); ++p)
        for (int t = 0; t < k.getNumTaps(); ++t) s = ((s * 31 + k.getRow(p)[t]) % 1000000007 + 1000000007) % 1000000007;
    return s;
}

TEST(FilterKernel, ConstructionAndIterationLimits)
{
    FilterKernel k;
    EXPECT_EQ(k.getMaxIterations(), 100);
    EXPECT_DOUBLE_EQ(k.getTolerance(), 0.001);
    EXPECT_EQ(k.getNumTaps(), 0);
    EXPECT_EQ(k.getNumPhases(), 0);
    EXPECT_EQ(k.getUnit(), 4096);
    EXPECT_TRUE(k.isEmpty());

    struct Case {
        int maxIterations, tolerance, wantIterations;
        double wantTolerance;
    };
    for (const Case& c : {Case{-1, -1, 100, 0.001}, Case{0, -1, 0, 0.001}, Case{7, 2, 7, 2.0}}) {
        k.setIterationLimits(c.maxIterations, c.tolerance);
        EXPECT_EQ(k.getMaxIterations(), c.wantIterations);
        EXPECT_DOUBLE_EQ(k.getTolerance(), c.wantTolerance);
    }
}

TEST(FilterKernel, KnownRows)
{
    struct Case {
        int taps, x, y, sharpness, maxIterations, phase;
        Row want;
    };
    const Case cases[] = {
        // Cutoff 1: scale 0.875 and negative lobes doubled; symmetric, final after one pass.
        {7, 1, 1, 100, 100, 0, {139, -678, 518, 4138, 518, -678, 139}},
        {9, 1, 1, 100, 100, 0, {-221, 272, -912, 602, 4614, 602, -912, 272, -221}},
        // Offsets 1/4 and 3/4, centred in a few passes.
        {7, 3, 2, 100, 100, 0, {85, -130, -115, 3129, 1507, -540, 160}},
        {7, 3, 2, 100, 100, 1, {-19, 171, -525, 1284, 3340, 46, -201}},
        // A single pass per row: the first rounding, not centred yet.
        {7, 3, 2, 100, 0, 0, {84, -130, -116, 3128, 1510, -540, 160}},
        {7, 3, 2, 100, 0, 1, {-16, 164, -554, 1548, 3206, -119, -133}},
        {7, 2, 1, 100, 100, 0, {116, -331, 18, 2050, 2336, 308, -401}},
        // Cutoff 0.5: negative weights times 0.1 and times 5.
        {7, 2, 1, 10, 100, 0, {96, -29, 50, 1810, 1980, 223, -34}},
        {7, 2, 1, 500, 100, 0, {784, -7303, -5922, 10401, 15327, 3881, -13072}},
        {7, 5, 4, 100, 100, 3, {133, -377, -362, 1606, 2702, 1017, -623}},
        {7, 15, 4, 100, 100, 1, {-168, -236, 14, 597, 1221, 1479, 1189}},
        {7, 45, 32, 100, 100, 3, {-284, -539, 861, 2417, 1999, 263, -621}},
        {9, 7, 5, 500, 100, 0, {0, 0, 0, 0, 0, -152, 7278, 1462, -4492}},
    };
    for (const Case& c : cases) {
        FilterKernel k;
        k.setIterationLimits(c.maxIterations, -1);
        ASSERT_EQ(k.build(c.taps, c.x, c.y, c.sharpness, 0), 1);
        EXPECT_EQ(row(k, c.phase), c.want) << c.x << ":" << c.y << " taps " << c.taps << " sharpness " << c.sharpness
                                           << " phase " << c.phase;
    }
}

TEST(FilterKernel, WholeSetsOfEveryRatio)
{
    struct Case {
        int taps, sharpness;
        std::vector<long long> signatures;  // in the order of kRatios
    };
    const Case cases[] = {
        {7, 100, {554582508, 796291950, 807494789, 451753387, 167934103, 554126335, 534247010, 595223795, 870849958,
                  263381482, 304002274, 277883826, 518939820}},
        {9, 100, {622619974, 902296076, 339835140, 315409497, 353722879, 94736674, 878777237, 914233835, 484065029,
                  232031259, 369336769, 918520266, 310551916}},
        {7, 500, {823518978, 850664593, 608074533, 958288066, 635594032, 579794099, 115908870, 270390648, 802279955,
                  261274474, 353351414, 16829135, 201168343}},
        {9, 10, {768021127, 342312734, 369067438, 969029854, 661309921, 871281508, 933622295, 994692299, 684330242,
                 432498306, 851323808, 850639815, 730672763}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < sizeof(kRatios) / sizeof(kRatios[0]); ++i) {
            const Ratio r = kRatios[i];
            FilterKernel k;
            ASSERT_EQ(k.build(c.taps, r.x, r.y, c.sharpness, 0), 1);
            ASSERT_EQ(k.getNumPhases(), r.y);
            ASSERT_EQ(k.getNumTaps(), c.taps);
            EXPECT_EQ(k.getCenter(), c.taps / 2);
            EXPECT_EQ(signature(k), c.signatures[i]) << r.x << ":" << r.y << " taps " << c.taps;
            for (int p = 0; p < r.y; ++p) {
                int sum = 0;
                for (int t = 0; t < c.taps; ++t) sum += k.getRow(p)[t];
                EXPECT_EQ(sum, 4096) << r.x << ":" << r.y << " phase " << p;
            }
            // The steps lead output j to source sample floor(j X / Y).
            long long pos = 0;
            for (int j = 0; j < 3 * r.y; ++j) {
                EXPECT_EQ(pos, (static_cast<long long>(j) * r.x) / r.y) << r.x << ":" << r.y << " output " << j;
                pos += k.getSteps()[j % r.y];
            }
            // At sharpness 100 every row converges: its centroid lies on the exact source position.
            if (c.sharpness == 100) {
                for (int p = 0; p < r.y; ++p) {
                    const double offset = ((p + 0.5) * r.x) / r.y - 0.5 - (p * r.x) / r.y;
                    double moment = 0;
                    for (int t = 0; t < c.taps; ++t) moment += t * k.getRow(p)[t];
                    EXPECT_NEAR(moment / 4096.0, k.getCenter() + offset, 0.001) << r.x << ":" << r.y << " phase " << p;
                }
            }
        }
    }
}

TEST(FilterKernel, StepsOfTheRatios)
{
    struct Case {
        int x, y;
        Row steps;
    };
    const Case cases[] = {{3, 2, {1, 2}},          {7, 5, {1, 1, 2, 1, 2}}, {5, 4, {1, 1, 1, 2}},
                          {2, 1, {2}},             {3, 1, {3}},             {15, 4, {3, 4, 4, 4}},
                          {8, 5, {1, 2, 1, 2, 2}}, {5, 3, {1, 2, 2}},       {16, 9, {1, 2, 2, 2, 1, 2, 2, 2, 2}}};
    for (const Case& c : cases) {
        FilterKernel k;
        ASSERT_EQ(k.build(7, c.x, c.y, 100, 0), 1);
        EXPECT_EQ(Row(k.getSteps(), k.getSteps() + k.getNumPhases()), c.steps) << c.x << ":" << c.y;
    }
}

TEST(FilterKernel, BandRulesAtTheirBoundaries)
{
    // Cutoff 0.9 takes the 0.6 rule (scale 0.675, sharpness + 50); 0.7 takes none (scale 0.875).
    FilterKernel k;
    ASSERT_EQ(k.allocate(7, 1), 1);
    int r[7];
    k.generateWindowedSinc(r, 7, 0.9, 0.0, 100);
    EXPECT_EQ(Row(r, r + 7), (Row{21, -778, 1207, 3196, 1207, -778, 21}));
    k.generateWindowedSinc(r, 7, 0.7, 0.0, 100);
    EXPECT_EQ(Row(r, r + 7), (Row{120, -290, 444, 3548, 444, -290, 120}));
}

TEST(FilterKernel, PlainSincShape)
{
    struct Case {
        int taps, x, y, sharpness, phase;
        Row want;
    };
    const Case cases[] = {
        {7, 3, 2, 100, 0, {348, -428, -91, 2244, 2430, 97, -504}},
        {7, 1, 1, 100, 0, {325, -355, 373, 3410, 373, -355, 325}},
    };
    for (const Case& c : cases) {
        FilterKernel k;
        ASSERT_EQ(k.build(c.taps, c.x, c.y, c.sharpness, 1), 1);
        EXPECT_EQ(row(k, c.phase), c.want) << c.x << ":" << c.y;
    }
    FilterKernel k;
    ASSERT_EQ(k.allocate(9, 1), 1);
    int r[9];
    k.generatePlainSinc(r, 9, 0.5, 0.5, 300);
    EXPECT_EQ(Row(r, r + 9), (Row{467, 23, -2331, -142, 2293, 3695, 2414, 49, -2372}));
}

TEST(FilterKernel, LanczosWeight)
{
    struct Case {
        double x, c, a, want;
    };
    const Case cases[] = {
        {0.0, 0.875, 3.5, 1.0},
        {0.7, 0.875, 3.5, 0.4633750358719254},
        {-2.5, 0.5, 4.5, -0.1580635425100274},
        {4.0, 1.0, 3.5, 0.0},  // beyond the window
        {3.5, 1.0, 3.5, 0.0},  // on its edge
    };
    for (const Case& c : cases) EXPECT_NEAR(FilterKernel::lanczosWeight(c.x, c.c, c.a), c.want, 1e-15) << c.x;
}

TEST(FilterKernel, AllocationAndRelease)
{
    FilterKernel k;
    ASSERT_EQ(k.allocate(9, 5), 1);
    EXPECT_EQ(k.getNumTaps(), 9);
    EXPECT_EQ(k.getCenter(), 4);
    EXPECT_EQ(k.getNumPhases(), 5);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(k.getRow(p), k.getRow(0) + 9 * p);
        EXPECT_EQ(k.getSteps()[p], 0);
        for (int t = 0; t < 9; ++t) EXPECT_EQ(k.getRow(p)[t], 0);
    }
    k.release();
    EXPECT_TRUE(k.isEmpty());
    EXPECT_EQ(k.getNumTaps(), 0);
    EXPECT_EQ(k.getCenter(), 0);
    EXPECT_EQ(k.getSteps(), nullptr);

    // A row without taps has no centre tap to hold the unit; negative counts cannot be allocated.
    for (const auto& c : {std::pair<int, int>{0, 1}, {7, 0}, {-7, 2}, {7, -1}}) {
        EXPECT_EQ(k.allocate(c.first, c.second), 0) << c.first << " " << c.second;
        EXPECT_TRUE(k.isEmpty());
        EXPECT_EQ(k.getNumTaps(), 0);
    }
    ASSERT_EQ(k.build(7, 3, 2, 100, 0), 1);
    EXPECT_EQ(k.build(0, 3, 2, 100, 0), 0);
    EXPECT_TRUE(k.isEmpty());
}

}  // namespace
