/*
 * Checks a 3:2 reduction of three-plane 16-bit images against a plain, slow model of the same
 * arithmetic. A sharpness number selects one of several nine-tap kernels, and reference() applies
 * that kernel along the rows, then along the columns, for comparison with what process() returns.
 * Further tests cover output sizes, clamping, refused inputs and thread settings. A thread count
 * has to be set before process(), because a new downscaler starts with zero.
 */
#include "plugins/scaling/downscale/DownScale3to2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../ScalingFixtures.h"

namespace {

using scalingtest::Image16;
using scalingtest::Plane16;
using DS = DownScale3to2<unsigned short>;

const Vexa::Memory::StandardMemAllocator kHeap;

int clamp16(int v) { return v < 0 ? 0 : (v > 65535 ? 65535 : v); }

// The downscaler's formulas written out tap by tap, with the nearest edge sample outside the plane.
Plane16 reference(const Plane16& in, const int* k)
{
    const int W = in.cols(), H = in.rows();
    // Three samples become two, and the size is cut down to an even number because outputs are
    // made in pairs. For W = 5, 2 * 5 / 3 is 3, which gives one pair and W2 = 2; for W = 2 nothing
    // is left.
    const int W2 = 2 * ((2 * W / 3) / 2), H2 = 2 * ((2 * H / 3) / 2);
    const auto at = [&](int y, int x) {
        return static_cast<int>(in(std::min(std::max(y, 0), H - 1), std::min(std::max(x, 0), W - 1)));
    };
    // The first pass shortens rows but keeps all H of them, since the second pass needs neighbours
    // above and below. Its results are clamped before they are stored, so swapping the passes
    // could change samples.
    std::vector<std::vector<int>> tmp(static_cast<size_t>(H), std::vector<int>(static_cast<size_t>(W2)));
    for (int y = 0; y < H; ++y)
        for (int m = 0; m < W2 / 2; ++m) {
            // Each pair shares one kernel, read forwards for the first output and backwards for
            // the second. For m = 1 the first is centred on column 3 and reads -1 to 7; the second
            // is centred on column 5 and reads 9 down to 1.
            int a = 0, b = 0;
            for (int j = 0; j < 9; ++j) {
                a += k[j] * at(y, 3 * m - 4 + j);
                b += k[j] * at(y, 3 * m + 6 - j);
            }
            // The shift divides by 512, the sum of the taps, and drops the fraction without
            // rounding. Negative taps can push the result outside 16 bits on either side, hence
            // the clamp.
            tmp[y][2 * m] = clamp16(a >> 9);
            tmp[y][2 * m + 1] = clamp16(b >> 9);
        }
    Plane16 out = scalingtest::makePlane(H2, W2, [](int, int) { return 0; });
    // Only the row needs limiting here, as x already runs within the reduced width.
    const auto t = [&](int y, int x) { return tmp[static_cast<size_t>(std::min(std::max(y, 0), H - 1))][x]; };
    for (int m = 0; m < H2 / 2; ++m)
        for (int x = 0; x < W2; ++x) {
            int a = 0, b = 0;
            for (int j = 0; j < 9; ++j) {
                a += k[j] * t(3 * m - 4 + j, x);
                b += k[j] * t(3 * m + 6 - j, x);
            }
            out(2 * m, x) = static_cast<unsigned short>(clamp16(a >> 9));
            out(2 * m + 1, x) = static_cast<unsigned short>(clamp16(b >> 9));
        }
    return out;
}

TEST(DownScale3to2, KernelBandsBySharpness)
{
    // The values sit on both sides of the band edges: 99 and 100, 149 and 150, 249 and 250.
    // Numbers below or far above the bands still get a kernel instead of an error.
    const struct {
        int sharpness;
        int k0, k4;
    } cases[] = {{-5, 4, 364},  {99, 4, 364},   {100, -10, 401}, {149, -10, 401},
                 {150, 8, 395}, {249, -23, 515}, {250, -33, 609}, {1000, -46, 758}};
    for (const auto& c : cases) {
        int taps = 0;
        const int* k = nullptr;
        EXPECT_FALSE(DS::getKernel(c.sharpness, taps, k).isError());
        EXPECT_EQ(9, taps);
        EXPECT_EQ(c.k0, k[0]) << c.sharpness;
        EXPECT_EQ(c.k4, k[4]) << c.sharpness;
        // A sum of 512 keeps flat areas unchanged: v * 512 >> 9 is v again.
        int sum = 0;
        for (int t = 0; t < 9; ++t) sum += k[t];
        EXPECT_EQ(512, sum);
    }
}

TEST(DownScale3to2, MatchesItsFormulasOnOddAndShortPlanes)
{
    // Rows come first, then columns. 1x1 and 2x5 are too short to give any output row; 13x17
    // becomes 8x10, which exercises the cut to even sizes.
    const int sizes[][2] = {{1, 1}, {2, 5}, {3, 3}, {6, 6}, {13, 17}, {40, 31}};
    for (int sharpness : {50, 120, 400}) {
        int taps;
        const int* k;
        DS::getKernel(sharpness, taps, k);
        for (const auto& s : sizes) {
            const Image16 in = scalingtest::makeImage(3, s[0], s[1], scalingtest::noise);
            DS ds(kHeap);
            ASSERT_FALSE(ds.setNumThreads(1).isError());
            Image16 out;
            ASSERT_FALSE(ds.process(in, out, sharpness).isError());
            const Plane16 want = reference(in[1], k);
            // Too small an input is not an error: process() succeeds and the image has no area.
            if (want.isEmpty()) {
                EXPECT_EQ(0, out.width() * out.height()) << s[0] << "x" << s[1];
                continue;
            }
            EXPECT_EQ(scalingtest::values(want), scalingtest::values(out[1])) << s[0] << "x" << s[1];
        }
    }
}

TEST(DownScale3to2, OutputSizes)
{
    // 1000 gives 666 and 1003 gives 668, both already even after the division, while 5 gives 3 and
    // is cut to 2.
    const struct {
        int in, out;
    } cases[] = {{2880, 1920}, {1000, 666}, {1003, 668}, {6, 4}, {5, 2}, {3, 2}, {2, 0}, {1, 0}};
    for (const auto& c : cases) {
        const Image16 in = scalingtest::makeImage(3, 4, c.in, scalingtest::noise);
        DS ds(kHeap);
        ds.setNumThreads(1);
        Image16 out;
        ASSERT_FALSE(ds.process(in, out, 100).isError());
        EXPECT_EQ(c.out, out.width()) << c.in;
    }
}

TEST(DownScale3to2, ConstantAndFullScalePlanesStay)
{
    for (int v : {0, 1234, 65535}) {
        const Image16 in = scalingtest::makeImage(3, 11, 14, [v](int, int) { return v; });
        DS ds(kHeap);
        ds.setNumThreads(1);
        Image16 out;
        ASSERT_FALSE(ds.process(in, out, 1000).isError());
        // The fixture adds 1000 per plane and wraps at 16 bits, so for v = 65535 plane 1 is
        // expected to hold 999.
        for (int p = 0; p < 3; ++p)
            for (int s : scalingtest::values(out[p])) ASSERT_EQ((v + 1000 * p) % 65536, s);
    }
    // One dark sample among 65535s: the outputs whose negative taps fall on it clamp at 65535.
    Image16 in = scalingtest::makeImage(3, 12, 12, [](int r, int c) { return r == 6 && c == 6 ? 0 : 65535; });
    // At this sharpness the first tap is -46. In row 6, output column 1 reads the dark sample with
    // it, so the other taps add up to 558 and 558 * 65535 >> 9 is 71422, which must clamp rather
    // than wrap to a small number.
    DS ds(kHeap);
    ds.setNumThreads(1);
    Image16 out;
    ASSERT_FALSE(ds.process(in, out, 1000).isError());
    const scalingtest::Values v = scalingtest::values(out[0]);
    EXPECT_EQ(65535, *std::max_element(v.begin(), v.end()));
    EXPECT_LT(*std::min_element(v.begin(), v.end()), 65535);
}

TEST(DownScale3to2, RefusesInputsThatAreNotThreePlanes)
{
    for (int planes : {1, 2, 4}) {
        const Image16 in = scalingtest::makeImage(planes, 9, 9, scalingtest::noise);
        DS ds(kHeap);
        // A valid thread count leaves the number of planes as the reason for the failure.
        ds.setNumThreads(3);
        Image16 out;
        const ErrorValue err = ds.process(in, out, 100);
        ASSERT_TRUE(err.isError());
        EXPECT_EQ("DownSample3to2 failed.\n  - the 3:2 downscaler takes three planes, not " + std::to_string(planes),
                  err.getMsg());
    }
}

TEST(DownScale3to2, ThreadSettings)
{
    DS ds(kHeap);
    EXPECT_EQ("Number of threads for downsampling is to low!", ds.setNumThreads(0).getMsg());
    // The refused count is not stored; zero is also the starting value.
    EXPECT_EQ(0, ds.getNumThreads());
    EXPECT_EQ("invalid threading model 'fast'", ds.setThreadingModel("fast").getMsg());
    EXPECT_FALSE(ds.setThreadingModel("pthread-pool").isError());
    EXPECT_FALSE(ds.setNumThreads(5).isError());
    // Five threads are cut to three, the number of planes, and the inner processor must be given
    // the reduced count too.
    EXPECT_EQ(3, ds.getNumThreads());
    EXPECT_EQ(3, ds.processor().getNumThreads());
    EXPECT_EQ(GenericParallelProcessor::kModelPthreadPool, ds.processor().getThreadingModel());
}

TEST(DownScale3to2, EveryThreadCountGivesTheSameSamples)
{
    const Image16 in = scalingtest::makeImage(3, 37, 53, scalingtest::noise);
    Image16 want;
    // One thread has to come first, because its result is what the other counts are compared with.
    for (int threads : {1, 2, 3, 8, 33}) {
        DS ds(kHeap);
        ASSERT_FALSE(ds.setThreadingModel("pthread-pool").isError());
        ASSERT_FALSE(ds.setNumThreads(threads).isError());
        Image16 out;
        ASSERT_FALSE(ds.process(in, out, 220).isError());
        if (threads == 1)
            want = out;
        else
            EXPECT_TRUE(scalingtest::samePixels(want, out)) << threads;
    }
}

}  // namespace
