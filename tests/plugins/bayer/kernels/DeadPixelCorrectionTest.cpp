#include "plugins/bayer/kernels/DeadPixelCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MosaicFixture.h"

using namespace bayertest;

namespace {

constexpr int kM = 65535;

const int kAllModes[] = {0, 1, 2, 3, 4, 5, 6};
const int kStaticModes[] = {0, 1, 3, 4, 5, 6};

// Runs the kernel of a mode on plane 0 of in; the result is the output plane in plane 0 of a Planes.
ErrorValue runMode(int mode, const Image16& in, Planes& result, const std::string& pattern = "GRBG",
                   int outRows = -1, int outCols = -1) {
    const Vexa::Memory::StandardMemAllocator heap;
    Orvik::matrix<unsigned short> out(outRows < 0 ? in[0].rows() : outRows, outCols < 0 ? in[0].cols() : outCols,
                                      Orvik::ImgAlignment(), heap);
    BayerDeadPixelCorrection modes;
    BayerDeadPixelK31Cpu k31;
    ErrorValue err;
    switch (mode) {
    case 0:
    case 1: err = modes.correctElvonStatic(out, in[0], pattern); break;
    case 2: err = modes.correctElvonDynamic(out, in[0], pattern); break;
    case 3: err = modes.correctElvonStaticGradient(out, in[0], pattern); break;
    case 4: err = modes.correctElvonStaticMeanGrad(out, in[0], pattern); break;
    case 5: err = modes.correctElvonStaticExp(out, in[0], pattern); break;
    default: err = k31.correct(out, in[0], pattern); break;
    }
    result = Planes(out.rows(), out.cols());
    for (int y = 0; y < out.rows(); ++y)
        for (int x = 0; x < out.cols(); ++x) result.at(0, y, x) = out(y, x);
    return err;
}

Planes flat(int H, int W, int value) { return mosaicPlanes(H, W, [value](int, int) { return value; }); }

void mark(Planes& p, int y, int x, int value = kM) {
    for (int c = 0; c < 3; ++c) p.at(c, y, x) = value;
}

// First sample of plane 0 that differs from the expectation, or "".
std::string diff0(const Planes& got, const Planes& want) {
    for (int y = 0; y < want.H; ++y)
        for (int x = 0; x < want.W; ++x)
            if (got.at(0, y, x) != want.at(0, y, x))
                return "(" + std::to_string(y) + "," + std::to_string(x) + "): " + std::to_string(got.at(0, y, x)) +
                       " want " + std::to_string(want.at(0, y, x));
    return "";
}

TEST(DeadPixelCorrection, SingleMarkedPhotositeInAFlatFieldTakesTheFieldValue) {
    // GRBG: (8,8) green, (8,9) red, (9,8) blue, (9,9) green.
    const int sites[][2] = {{8, 8}, {8, 9}, {9, 8}, {9, 9}, {5, 5}, {14, 14}};
    for (int mode : kStaticModes)
        for (const auto& s : sites) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " site " + std::to_string(s[0]) + "," + std::to_string(s[1]));
            Planes in = flat(20, 20, 1000);
            mark(in, s[0], s[1]);
            Planes out;
            ASSERT_FALSE(runMode(mode, toImage(in, 1, 3), out).isError());
            EXPECT_EQ("", diff0(out, flat(20, 20, 1000)));
        }
}

TEST(DeadPixelCorrection, UnmarkedInputIsCopiedUnchangedByStaticModes) {
    const Planes in = noiseMosaic(17, 23, 7, 65534);
    for (int mode : kStaticModes) {
        SCOPED_TRACE(mode);
        Planes out;
        ASSERT_FALSE(runMode(mode, toImage(in, 1, 2), out).isError());
        EXPECT_EQ("", diff0(out, in));
    }
}

TEST(DeadPixelCorrection, BorderOfFivePhotositesIsNeverChanged) {
    const int H = 16, W = 18;
    const int border[][2] = {{4, 8}, {8, 4}, {H - 5, 8}, {8, W - 5}, {0, 0}, {H - 1, W - 1}};
    for (int mode : kAllModes) {
        SCOPED_TRACE(mode);
        Planes in = flat(H, W, 1000);
        for (const auto& s : border) mark(in, s[0], s[1]);
        Planes out;
        ASSERT_FALSE(runMode(mode, toImage(in, 1), out).isError());
        for (const auto& s : border) EXPECT_EQ(kM, out.at(0, s[0], s[1])) << s[0] << "," << s[1];
    }
    // Ten rows or columns leave nothing inside the border.
    for (int mode : kAllModes) {
        Planes in = flat(10, 30, 1000);
        for (int x = 0; x < 30; ++x) mark(in, 5, x);
        Planes out;
        ASSERT_FALSE(runMode(mode, toImage(in, 1), out).isError());
        EXPECT_EQ("", diff0(out, in)) << mode;
    }
}

TEST(DeadPixelCorrection, FullyMarkedRingStaysMarkedInClosestToMeanModes) {
    // (5,5) is green under GRBG and the first photosite both scans visit; its ring lies in the border
    // or after it in scan order, so the ring is still fully marked when (5,5) is met.
    const int ring[][2] = {{-2, 0}, {-1, -1}, {-1, 1}, {0, -2}, {0, 2}, {1, -1}, {1, 1}, {2, 0}};
    for (int mode : {0, 1, 2}) {
        Planes in = flat(20, 20, 1000);
        mark(in, 5, 5);
        for (const auto& o : ring) mark(in, 5 + o[0], 5 + o[1]);
        Planes out;
        ASSERT_FALSE(runMode(mode, toImage(in, 1), out).isError());
        EXPECT_EQ(kM, out.at(0, 5, 5)) << mode;
    }
}

TEST(DeadPixelCorrection, ElvonStaticUsesAnEarlierRepairInALaterEstimate) {
    // (8,8) is repaired to 9000 first; (8,10) then sees 9000 among its ring, which moves its ring mean
    // to 2250 and picks 3000 (without the repaired value it would pick 1000).
    Planes in = flat(20, 20, 1000);
    for (const auto& s : std::vector<std::pair<int, int>>{{6, 8}, {7, 7}, {8, 6}, {9, 7}, {10, 8}}) mark(in, s.first, s.second, 9000);
    mark(in, 6, 10, 3000);
    mark(in, 8, 8);
    mark(in, 8, 10);
    Planes want = in;
    mark(want, 8, 8, 9000);
    mark(want, 8, 10, 3000);
    for (int mode : {0, 1}) {
        Planes out;
        ASSERT_FALSE(runMode(mode, toImage(in, 1), out).isError());
        EXPECT_EQ("", diff0(out, want)) << mode;
    }
}

TEST(DeadPixelCorrection, ClosestToMeanTieGoesToTheFirstInRingOrder) {
    // Green ring of (8,8) alternates 1100 and 900 in ring order, mean 1000: every candidate is 100
    // away, and N (the first) wins.
    Planes in = flat(20, 20, 1000);
    mark(in, 6, 8, 1100);
    mark(in, 7, 7, 900);
    mark(in, 7, 9, 1100);
    mark(in, 8, 6, 900);
    mark(in, 8, 10, 1100);
    mark(in, 9, 7, 900);
    mark(in, 9, 9, 1100);
    mark(in, 10, 8, 900);
    mark(in, 8, 8);
    Planes out;
    ASSERT_FALSE(runMode(1, toImage(in, 1), out).isError());
    EXPECT_EQ(1100, out.at(0, 8, 8));
}

TEST(DeadPixelCorrection, GradientModeTakesItsOwnColumnAtAVerticalEdge) {
    // Columns left of the edge column dark, right bright, the edge column halfway.
    for (int mode : {3, 4}) {
        for (int col : {8, 9}) { // green and red sites under GRBG
            Planes in = mosaicPlanes(20, 20, [col](int, int x) { return x < col ? 100 : (x > col ? 900 : 500); });
            mark(in, 8, col);
            Planes out;
            ASSERT_FALSE(runMode(mode, toImage(in, 1), out).isError());
            EXPECT_EQ(500, out.at(0, 8, col)) << "mode " << mode << " column " << col;
        }
    }
}

TEST(DeadPixelCorrection, DeviationAndExtremeEstimatesOnAHandBuiltNeighbourhood) {
    // Red site (8,9): N=S=2000 (column 9), W=E=1000 (row 8), diagonals at distance 2 all 1500; ring
    // mean = (2*2000 + 2*1000 + 4*1500)/8 = 1500.
    // Deviation: h=1000, v=2000, d1=d2=1500; A=|1000-2000|*2=2000, B=2000 -> first (B, h=1000);
    // C=D=0 -> second (C, d1=1500); 2000 > 0 -> 1000.
    // Farthest from mean: |h-m|=500 vs |v-m|=500 -> v=2000 (not greater); diagonals 0 -> d2; 500 > 0 -> 2000.
    // Gradient ratio: gH=max(|4500-4500|,0)=0, gV=0, gD1=max(|(1500+2000+1000)-(2000+1500+1000)|,0)=0, gD2=0;
    // k(0)>=0 both ways -> e1=(v+h)/2=1500, e2=1500, result (1500+1500)/2=1500.
    Planes in = flat(20, 20, 1500);
    mark(in, 6, 9, 2000);
    mark(in, 10, 9, 2000);
    mark(in, 8, 7, 1000);
    mark(in, 8, 11, 1000);
    mark(in, 8, 9);
    const struct {
        int mode, want;
    } cases[] = {{3, 1000}, {4, 1500}, {5, 2000}};
    for (const auto& c : cases) {
        Planes out;
        ASSERT_FALSE(runMode(c.mode, toImage(in, 1), out).isError());
        EXPECT_EQ(c.want, out.at(0, 8, 9)) << c.mode;
    }
}

TEST(DeadPixelCorrection, FillInReplacesMarkedNeighboursFromTheirSources) {
    // Green site (5,5) with its NW neighbour (4,4) marked and in the border, so it is never repaired:
    // the fill-in takes NW from W (5,3)=1200 and N (3,5)=1000 as 1100. Everything else is 1000:
    // h=(1200+1000)/2=1100, v=1000, d1=(1100+1000)/2=1050, d2=1000.
    // A=|1000-1000|+|1200-1000|=200, B=|1000-1100|*2=200 -> (B, h=1100); C=|1000-1050|*2=100,
    // D=|1000-1000|+|1100-1000|=100 -> (C, d1=1050); 200 > 100 -> 1100.
    Planes in = flat(20, 20, 1000);
    mark(in, 4, 4);       // NW of (5,5), never repaired
    mark(in, 5, 3, 1200); // W of (5,5)
    mark(in, 5, 5);
    Planes out;
    ASSERT_FALSE(runMode(3, toImage(in, 1), out).isError());
    EXPECT_EQ(1100, out.at(0, 5, 5));
    EXPECT_EQ(kM, out.at(0, 4, 4));
}

TEST(DeadPixelCorrection, ElvonDynamicMarksFlatExtremaOnOddRowsAndColumnsOnly) {
    const int H = 19, W = 21;
    Planes in = flat(H, W, 1000);
    mark(in, 9, 11); // marked, on the grid: repaired (its rings hold 32768s and 1000s)
    Planes out;
    ASSERT_FALSE(runMode(2, toImage(in, 1, 1), out).isError());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool visited = y >= 5 && y < H - 5 && x >= 5 && x < W - 5 && y % 2 == 1 && x % 2 == 1;
            if (y == 9 && x == 11)
                EXPECT_NE(kM, out.at(0, y, x));
            else
                EXPECT_EQ(visited ? 32768 : 1000, out.at(0, y, x)) << y << "," << x;
        }
}

TEST(DeadPixelCorrection, K31ClampsANegativeColourDifferenceResultToZero) {
    // Red site (8,9) under GRBG; its diagonal quartet (blue) is 0, every other blue 60000, reds 100:
    // the deviations of the grid are mostly far below zero while dmean(p) is 0.
    Planes in = mosaicPlanes(20, 20, [](int y, int x) {
        if ((y & 1) == 1 && (x & 1) == 0)
            return 60000; // blue
        if ((y & 1) == 0 && (x & 1) == 1)
            return 100; // red
        return 1000;
    });
    for (const auto& s : std::vector<std::pair<int, int>>{{7, 8}, {7, 10}, {9, 8}, {9, 10}}) mark(in, s.first, s.second, 0);
    mark(in, 8, 9);
    Planes out;
    ASSERT_FALSE(runMode(6, toImage(in, 1), out).isError());
    EXPECT_EQ(0, out.at(0, 8, 9));
}

TEST(DeadPixelCorrection, K31GreenFromItsDiagonalQuartet) {
    // Green (8,8): quartet 1000, 2000, 3000 and one marked -> (1000+2000+3000)/3 = 2000. The marked
    // quartet member (9,9) is itself green and repaired later in the same pass.
    Planes in = flat(20, 20, 500);
    mark(in, 7, 7, 1000);
    mark(in, 7, 9, 2000);
    mark(in, 9, 7, 3000);
    mark(in, 9, 9);
    mark(in, 8, 8);
    Planes out;
    ASSERT_FALSE(runMode(6, toImage(in, 1), out).isError());
    EXPECT_EQ(2000, out.at(0, 8, 8));
    // (9,9): quartet (8,8)=2000 now, (8,10)=500, (10,8)=500, (10,10)=500 -> 3500/4 = 875.
    EXPECT_EQ(875, out.at(0, 9, 9));
}

TEST(DeadPixelCorrection, ErrorsAreReturnedNotThrown) {
    const Image16 in = toImage(flat(12, 12, 1000), 1);
    for (int mode : kAllModes) {
        SCOPED_TRACE(mode);
        Planes out;
        const ErrorValue badPattern = runMode(mode, in, out, "RGB");
        ASSERT_TRUE(badPattern.isError());
        EXPECT_NE(std::string::npos, badPattern.getMsg().find("has 3 components"));
        const ErrorValue badSize = runMode(mode, in, out, "GRBG", 12, 11);
        ASSERT_TRUE(badSize.isError());
        EXPECT_NE(std::string::npos, badSize.getMsg().find("matcopy"));
    }
}

TEST(DeadPixelCorrection, LowerCasePatternIsReadLikeItsUpperCaseForm) {
    // The green check must see 'G' whatever the case of the text handed in.
    Planes in = flat(20, 20, 1000);
    mark(in, 7, 7, 3000); // diagonal of the green (8,8) only
    mark(in, 8, 8);
    Planes upper, lower;
    ASSERT_FALSE(runMode(6, toImage(in, 1), upper, "GRBG").isError());
    ASSERT_FALSE(runMode(6, toImage(in, 1), lower, " grbg ").isError());
    EXPECT_EQ("", diff0(lower, upper));
    EXPECT_EQ((3000 + 3 * 1000) / 4, upper.at(0, 8, 8));
}

TEST(PixelMedian, OddPrefixMedians) {
    const struct {
        std::vector<int> values;
        int want;
    } cases[] = {
        {{}, 0},
        {{42}, 42},
        {{42, -7}, 42},
        {{5, 1, 9, 7}, 5},
        {{3, -2, 8}, 3},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 5},
    };
    for (const auto& c : cases) {
        std::vector<int> v = c.values;
        v.resize(std::max<size_t>(v.size(), 1));
        EXPECT_EQ(c.want, PixelMedian::median(v.data(), static_cast<int>(c.values.size())));
    }
}

TEST(PixelMedian, NetworksGiveTheExactMedian) {
    Noise noise(3);
    for (int n : {3, 5, 7, 9})
        for (int trial = 0; trial < 3000; ++trial) {
            int v[9];
            for (int i = 0; i < n; ++i) v[i] = noise.next(20) - 10; // repeats and negatives
            std::vector<int> sorted(v, v + n);
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted[static_cast<size_t>(n / 2)], PixelMedian::median(v, n)) << "n " << n;
        }
}

} // namespace
