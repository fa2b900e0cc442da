#include "plugins/bayer/kernels/FullSizeDebayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "MosaicFixture.h"
#include "ReferenceDebayer.h"

using namespace bayertest;
namespace bk = BayerKernels;

namespace {

bk::RgbViews views(Image16& im) { return bk::RgbViews{bk::viewOf(im[0]), bk::viewOf(im[1]), bk::viewOf(im[2])}; }

struct Method {
    const char* name;
    std::function<void(const bk::RgbViews&, int)> kernel;
    std::function<Planes(Planes, int)> reference;
};

const Method kMethods[] = {
    {"K30", bk::debayerK30, ref::k30},
    {"NearestRel", bk::debayerNearestRel, ref::nearestRel},
    {"NearestRelFast", bk::debayerNearestRelFast, ref::nearestRelFast},
};

Planes runKernel(const Method& m, const Planes& in, int threshold, int margin = 0) {
    Image16 im = toImage(in, 3, margin);
    m.kernel(views(im), threshold);
    return fromImage(im);
}

} // namespace

TEST(FullSizeRules, WorkedValues) {
    struct Case {
        const char* rule;
        int cA, cB, gA, gB, g, expected;
    } cases[] = {
        {"K30", 1000, 3000, 20000, 24000, 30000, 2035},
        {"K30", 1000, 3000, 20000, 24000, 10000, 1946},
        {"K30", 60000, 65535, 30000, 30000, 65535, 65535},
        {"K30", 0, 0, 65535, 65535, 0, 0},
        // |99 - 150| = 51 is not below |200 - 150| = 50: the second neighbour, (151 * 300) / 201 = 225.
        {"NearestRel", 100, 300, 99, 200, 150, 212},
        // Equal distances take the second neighbour: e = (101 * 300) / 121 = 250, (200 + 250) >> 1.
        {"NearestRel", 100, 300, 80, 120, 100, 225},
        // The first neighbour when it is nearer: e = (101 * 100) / 91 = 110, (200 + 110) >> 1.
        {"NearestRel", 100, 300, 90, 120, 100, 155},
        // The ratio of a dark neighbour overshoots: limited to 65535.
        {"NearestRel", 65535, 65535, 1, 1, 65535, 65535},
        // A nearer neighbour with green 0 gives no ratio (145 * 1316 / 1 would saturate): the mean of
        // the two, (1316 + 1400) >> 1 = 1358, stands in, and ((2716 >> 1) + 1358) >> 1 = 1358.
        {"NearestRel", 1316, 1400, 0, 400, 144, 1358},
        // The same for the second neighbour (a tie takes it): (1316 + 1401) >> 1 = 1358, then 1358.
        {"NearestRel", 1401, 1316, 288, 0, 144, 1358},
        // Both greens 0 around a bright centre.
        {"NearestRel", 1000, 3001, 0, 0, 65535, 2000},
    };
    for (const Case& c : cases) {
        const int got = std::string(c.rule) == "K30" ? bk::K30Rule()(c.cA, c.cB, c.gA, c.gB, c.g)
                                                     : bk::NearestRelRule()(c.cA, c.cB, c.gA, c.gB, c.g);
        EXPECT_EQ(got, c.expected) << c.rule << " " << c.cA << "," << c.cB << "," << c.gA << "," << c.gB << "," << c.g;
    }
}

TEST(FullSizeRules, MatchTheModelOverTheSampleRange) {
    Noise n(7);
    for (int i = 0; i < 20000; ++i) {
        const int cA = n.next(65535), cB = n.next(65535), gA = n.next(65535), gB = n.next(65535), g = n.next(65535);
        ASSERT_EQ(bk::K30Rule()(cA, cB, gA, gB, g), ref::k30Rule(cA, cB, gA, gB, g));
        ASSERT_EQ(bk::NearestRelRule()(cA, cB, gA, gB, g), ref::nearestRelRule(cA, cB, gA, gB, g));
    }
}

// Every debayer against the model, over sizes (odd and tiny ones included, where the kernels must stay
// inside the image), mosaics and thresholds, on padded views inside larger images.
TEST(FullSizeDebayers, MatchTheModel) {
    struct Size {
        int H, W;
    } sizes[] = {{2, 2}, {4, 4}, {4, 10}, {6, 6}, {8, 12}, {12, 8}, {16, 18}, {3, 3}, {5, 7}, {7, 6}, {9, 11}};
    const int thresholds[] = {0, 1, 128, 3000, std::numeric_limits<int>::max()};
    for (const Method& m : kMethods)
        for (const Size& s : sizes)
            for (int kind = 0; kind < 3; ++kind)
                for (int threshold : thresholds) {
                    const uint32_t seed = static_cast<uint32_t>(s.H * 100 + s.W + kind);
                    const Planes in = kind == 0   ? noiseMosaic(s.H, s.W, seed, 65535)
                                      : kind == 1 ? smoothMosaic(s.H, s.W, seed, 65535)
                                                  : smoothMosaic(s.H, s.W, seed, 4095);
                    const Planes expected = m.reference(in, threshold);
                    const Planes got = runKernel(m, in, threshold, 3);
                    ASSERT_EQ(firstDifference(got, expected), "")
                        << m.name << " " << s.W << "x" << s.H << " kind " << kind << " threshold " << threshold;
                }
}

TEST(FullSizeDebayers, KeepOwnSitesAndCopyTheOuterRows) {
    struct Size {
        int H, W;
    } sizes[] = {{10, 12}, {9, 11}, {7, 6}, {6, 7}};
    for (const Size& s : sizes) {
        const Planes in = noiseMosaic(s.H, s.W, 3, 65535);
        for (const Method& m : kMethods) {
            const std::string what = std::string(m.name) + " " + std::to_string(s.W) + "x" + std::to_string(s.H);
            const Planes out = runKernel(m, in, 128);
            for (int y = 0; y < in.H; ++y)
                for (int x = 0; x < in.W; ++x) {
                    const int own = (x + y) % 2 == 0 ? 1 : (y % 2 == 0 ? 0 : 2);
                    EXPECT_EQ(out.at(own, y, x), in.at(0, y, x)) << what << " (" << y << "," << x << ")";
                }
            // Blue row 0 copies row 1; the last row copies the colour it lacks (red on a blue row, blue on
            // a red row) from the row above.
            const int lastPlane = in.H % 2 == 0 ? 0 : 2;
            for (int x = 0; x < in.W; ++x) {
                EXPECT_EQ(out.at(2, 0, x), out.at(2, 1, x)) << what;
                EXPECT_EQ(out.at(lastPlane, in.H - 1, x), out.at(lastPlane, in.H - 2, x)) << what;
            }
        }
    }
}

// A flat colour (green 1000, red 2000, blue 3000 at their sites) comes out flat in every plane, at odd
// sizes too: no sample may keep the mosaic value of another colour.
TEST(FullSizeDebayers, FlatColourFillsEverySampleAtAnySize) {
    struct Size {
        int H, W;
    } sizes[] = {{8, 10}, {2, 2}, {3, 3}, {5, 7}, {7, 6}, {6, 7}, {9, 11}};
    for (const Size& s : sizes) {
        const Planes in = mosaicPlanes(s.H, s.W, [](int y, int x) {
            return (x + y) % 2 == 0 ? 1000 : (y % 2 == 0 ? 2000 : 3000);
        });
        for (const Method& m : kMethods) {
            const Planes out = runKernel(m, in, 128, 2);
            for (int c = 0; c < 3; ++c)
                for (int y = 0; y < s.H; ++y)
                    for (int x = 0; x < s.W; ++x)
                        ASSERT_EQ(out.at(c, y, x), 2000 - 1000 * (c == 1) + 1000 * (c == 2))
                            << m.name << " " << s.W << "x" << s.H << " plane " << c << " (" << y << "," << x << ")";
        }
    }
}

TEST(FullSizeDebayers, UniformImageStaysUniform) {
    for (const Method& m : kMethods)
        for (int v : {0, 1, 777, 65535})
            for (int threshold : {0, 128, std::numeric_limits<int>::max()}) {
                const Planes out = runKernel(m, mosaicPlanes(8, 10, [v](int, int) { return v; }), threshold);
                const Planes expected = mosaicPlanes(8, 10, [v](int, int) { return v; });
                EXPECT_EQ(firstDifference(out, expected), "") << m.name << " v " << v << " threshold " << threshold;
            }
}

// Greens 100, N = 130 and S = 80 around the red site (2, 3), colours 500: Hg = Vg = 100 and, for
// NearestRel, equal second differences. mean4 = 103, vert = 105, horz = 100.
TEST(FullSizeDebayers, DirectionChoiceAtOneSite) {
    const Planes in = mosaicPlanes(8, 8, [](int y, int x) {
        if ((x + y) % 2 != 0) return 500;
        if (y == 1 && x == 3) return 130;
        if (y == 3 && x == 3) return 80;
        return 100;
    });
    struct Case {
        int method; // index in kMethods
        int threshold;
        int expected;
    } cases[] = {
        {0, 0, 105}, // |Hg - Vg| < 0 never holds; Hg >= Vg takes the vertical pair
        {0, 1, 103}, // |0| < 1: mean of four
        {1, 100, 105}, // H = V = 100, not below the threshold: equal sums take the vertical pair
        {1, 101, 103},
        {2, 500, 105}, // the fast form reads filled greens two away: H = V = 500
        {2, 501, 103},
    };
    for (const Case& c : cases) {
        const Planes out = runKernel(kMethods[c.method], in, c.threshold);
        EXPECT_EQ(out.at(1, 2, 3), c.expected) << kMethods[c.method].name << " threshold " << c.threshold;
    }
}

// A stripe debayered alone with 4 rows of context above and below gives the rows of an undivided run.
// (Not so the fast NearestRel: its second differences read the estimates of two rows up, so a stripe's
// border fill reaches every other row below it.)
TEST(FullSizeDebayers, StripeWithFourContextRowsMatchesTheWholeImage) {
    const Planes in = noiseMosaic(32, 14, 11, 65535);
    for (const Method& m : {kMethods[0], kMethods[1]}) {
        const Planes whole = m.reference(in, 128);
        struct Stripe {
            int first, count;
        } stripes[] = {{0, 8}, {8, 8}, {16, 10}, {26, 6}};
        for (const Stripe& s : stripes) {
            const int above = std::min(4, s.first);
            const int below = std::min(4, in.H - s.first - s.count);
            Image16 im = toImage(in, 3);
            Image16 part = im.getAOI(Orvik::AOI(s.first - above, above + s.count + below, 0, in.W));
            m.kernel(views(part), 128);
            const Planes got = fromImage(part);
            for (int c = 0; c < 3; ++c)
                for (int y = 0; y < s.count; ++y)
                    for (int x = 0; x < in.W; ++x)
                        ASSERT_EQ(got.at(c, above + y, x), whole.at(c, s.first + y, x))
                            << m.name << " stripe " << s.first << " plane " << c << " row " << s.first + y;
        }
    }
}

TEST(FillGreenBorder, FillsEveryColourSiteOfTheOuterRowsAndColumns) {
    const int H = 8, W = 10;
    const Planes in = mosaicPlanes(H, W, [](int y, int x) { return (x + y) % 2 == 0 ? 100 + x + 10 * y : 60000; });
    Image16 im = toImage(in, 3);
    bk::fillGreenBorder(bk::viewOf(im[1]));
    const Planes out = fromImage(im);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool outer = y < 2 || y >= H - 2 || x < 2 || x >= W - 2;
            if (outer) {
                EXPECT_LT(out.at(1, y, x), 1000) << "(" << y << "," << x << ")";
            } else if ((x + y) % 2 != 0) {
                EXPECT_EQ(out.at(1, y, x), 60000) << "(" << y << "," << x << ")";
            }
        }
    // Row 0, a red row: (100 + 102 + 1) >> 1 at column 1, the last column copies column W - 2.
    EXPECT_EQ(out.at(1, 0, 1), 101);
    EXPECT_EQ(out.at(1, 0, W - 1), out.at(1, 0, W - 2));
    // Row 1, a blue row: column 0 copies column 1.
    EXPECT_EQ(out.at(1, 1, 0), 111);
    // Row 2, a red row: column 1 from the greens above and below, (111 + 131 + 1) >> 1.
    EXPECT_EQ(out.at(1, 2, 1), 121);
}

TEST(FullSizeDebayers, CheckFullSize) {
    EXPECT_FALSE(bk::checkFullSize(2, 2).isError());
    EXPECT_EQ(bk::checkFullSize(1, 8).getMsg(), "cannot debayer: image size 8x1 is below 2x2");
    EXPECT_EQ(bk::checkFullSize(8, 1).getMsg(), "cannot debayer: image size 1x8 is below 2x2");
    EXPECT_TRUE(bk::checkFullSize(0, 0).isError());
}

TEST(CopyBayerToRgb, CopiesPlaneZeroAndNamesTheMissingPlane) {
    Planes in = noiseMosaic(4, 6, 1, 65535);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) in.at(1, y, x) = in.at(2, y, x) = 9;
    {
        Image16 im = toImage(in, 3, 2);
        EXPECT_FALSE(bk::copyBayerToRgb(im).isError());
        const Planes out = fromImage(im);
        EXPECT_EQ(out.p[1], in.p[0]);
        EXPECT_EQ(out.p[2], in.p[0]);
    }
    {
        Image16 im = toImage(in, 1);
        const ErrorValue err = bk::copyBayerToRgb(im);
        EXPECT_EQ(err.getMsg(), "CopyBayerToRGB failed\n  - color 1 does not exist");
    }
    {
        // Plane 1 is already a copy when plane 2 turns out to be missing.
        Image16 im = toImage(in, 2);
        const ErrorValue err = bk::copyBayerToRgb(im);
        EXPECT_EQ(err.getMsg(), "CopyBayerToRGB failed\n  - color 2 does not exist");
        for (int x = 0; x < 6; ++x) EXPECT_EQ(im[1](3, x), in.at(0, 3, x));
    }
}

TEST(ExpandBorder4Pixel, MirrorsWithoutRepeatingTheEdge) {
    const int H = 6, W = 7;
    const Planes in = mosaicPlanes(H, W, [](int y, int x) { return 1000 * y + x; });
    const Image16 bayer = toImage(in, 1, 1);
    Image16 out;
    const Vexa::Memory::StandardMemAllocator heap;
    ASSERT_FALSE(bk::expandBorder4Pixel(bayer, out, heap).isError());
    ASSERT_EQ(out.numPlanes(), 3);
    ASSERT_EQ(out.height(), H + 8);
    ASSERT_EQ(out.width(), W + 8);
    // Row a0 a1 a2 a3 a4 ... starts a4 a3 a2 a1 a0 a1 a2.
    const int rowStart[] = {4, 3, 2, 1, 0, 1, 2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[0](4, i), rowStart[i]);
    auto m = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * (n - 1) - i : i); };
    for (int r = 0; r < H + 8; ++r)
        for (int c = 0; c < W + 8; ++c) {
            const int sy = m(r - 4, H), sx = m(c - 4, W);
            ASSERT_EQ(out[0](r, c), in.at(0, sy, sx)) << "(" << r << "," << c << ")";
            // The mirror keeps the phase: the source has the same row and column parity.
            ASSERT_EQ((sy - (r - 4)) % 2, 0);
            ASSERT_EQ((sx - (c - 4)) % 2, 0);
        }
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < W + 8; ++c) EXPECT_EQ(out[0](i, c), out[0](8 - i, c));
}

TEST(ExpandBorder4Pixel, WorksWhenOutIsTheInputImage) {
    const Planes in = mosaicPlanes(5, 5, [](int y, int x) { return 10 * y + x; });
    Image16 im = toImage(in, 1);
    const Vexa::Memory::StandardMemAllocator heap;
    ASSERT_FALSE(bk::expandBorder4Pixel(im, im, heap).isError());
    ASSERT_EQ(im.height(), 13);
    EXPECT_EQ(im[0](4, 5), 1);    // source (0, 1)
    EXPECT_EQ(im[0](8, 7), 43);   // source (4, 3)
    EXPECT_EQ(im[0](0, 0), 44);   // mirrored to (4, 4)
    EXPECT_EQ(im[0](12, 11), 1);  // mirrored to (0, 1)
}

TEST(ExpandBorder4Pixel, Failures) {
    const Vexa::Memory::StandardMemAllocator heap;
    {
        Image16 empty, out;
        EXPECT_EQ(bk::expandBorder4Pixel(empty, out, heap).getMsg(), "ExpandBorder4Pixel failed\n  - color 0 does not exist");
        EXPECT_EQ(out.numPlanes(), 0);
    }
    {
        // Four samples mirrored about the edge need five rows and columns.
        const Image16 small = toImage(mosaicPlanes(4, 8, [](int, int) { return 1; }), 1);
        Image16 out;
        EXPECT_EQ(bk::expandBorder4Pixel(small, out, heap).getMsg(),
                  "ExpandBorder4Pixel failed\n  - image size 8x4 is too small for a 4-pixel mirrored border (at least 5x5)");
        EXPECT_EQ(out.numPlanes(), 0);
    }
}

TEST(NearestRelFast, BufferedDifferencesEqualTheDirectOnesOnWideImages) {
    // Wide rows exercise the three-row buffer over many rows and columns.
    const Planes in = noiseMosaic(40, 64, 5, 65535);
    for (int threshold : {0, 200, 100000}) {
        Image16 im = toImage(in, 3, 1);
        bk::interpolateGreenNearestRelFast(bk::viewOf(im[1]), threshold);
        Planes expected = in;
        ref::greenNearestRel(expected, threshold, 1, 65535);
        EXPECT_EQ(fromImage(im).p[1], expected.p[1]) << threshold;
    }
}

// The vectorised NearestRel rows against the scalar integer rule, element by element: extreme operands in
// every combination, quotients just below and at integers, and noise.
TEST(NearestRelRows, VectorisedRowsEqualTheIntegerRule) {
    std::vector<int> cA, cB, gA, gB, g;
    auto add = [&](int a, int b, int ga, int gb, int gc) {
        cA.push_back(a), cB.push_back(b), gA.push_back(ga), gB.push_back(gb), g.push_back(gc);
    };
    const int extremes[] = {0, 1, 2, 4094, 4095, 4096, 32767, 65534, 65535};
    for (int a : extremes)
        for (int b : extremes)
            for (int ga : extremes)
                for (int gb : extremes)
                    for (int gc : extremes) add(a, b, ga, gb, gc);
    // (g + 1) * c one below and at a multiple of (gn + 1): 65535 * 65535 = 65534 * 65536 + 1.
    for (int d = 1; d <= 65536; d += 97)
        for (int c : {65535, 65534, 40000, 1}) add(c, c, d - 1, 65535, 65535), add(c, c, 0, d - 1, 65535);
    Noise n(99);
    for (int i = 0; i < 200000; ++i) add(n.next(65535), n.next(65535), n.next(65535), n.next(65535), n.next(65535));
    const int count = static_cast<int>(cA.size());
    auto u16 = [](const std::vector<int>& v) { return std::vector<uint16_t>(v.begin(), v.end()); };
    const std::vector<uint16_t> a = u16(cA), b = u16(cB), ga = u16(gA), gb = u16(gB), gc = u16(g);

    for (int limit : {65535, 4095}) {
        std::vector<uint16_t> fast(static_cast<size_t>(count)), scalar(static_cast<size_t>(count));
        if (limit == 65535) {
            bk::verticalRow(bk::NearestRelRule(), fast.data(), a.data(), b.data(), ga.data(), gb.data(), gc.data(), count);
            bk::verticalRow<bk::NearestRelRule>(bk::NearestRelRule(), scalar.data(), a.data(), b.data(), ga.data(),
                                                gb.data(), gc.data(), count);
        } else {
            bk::verticalRow(bk::NearestRel12BitRule(), fast.data(), a.data(), b.data(), ga.data(), gb.data(), gc.data(), count);
            bk::verticalRow<bk::NearestRel12BitRule>(bk::NearestRel12BitRule(), scalar.data(), a.data(), b.data(),
                                                     ga.data(), gb.data(), gc.data(), count);
        }
        for (int i = 0; i < count; ++i) {
            const int model = limit == 65535 ? ref::nearestRelRule(cA[i], cB[i], gA[i], gB[i], g[i])
                                             : ref::nearestRel12Rule(cA[i], cB[i], gA[i], gB[i], g[i]);
            ASSERT_EQ(scalar[i], model) << limit << " case " << i;
            ASSERT_EQ(fast[i], scalar[i]) << limit << " case " << i << ": " << cA[i] << "," << cB[i] << "," << gA[i]
                                          << "," << gB[i] << "," << g[i];
        }
        // The horizontal rows on interleaved samples: colour at odd positions, the sites at even ones.
        const int W = 2 * 4096 + 1;
        std::vector<uint16_t> rowFast(static_cast<size_t>(W)), rowScalar, greens(static_cast<size_t>(W));
        for (int x = 0; x < W; ++x) {
            rowFast[static_cast<size_t>(x)] = static_cast<uint16_t>(n.next(65535));
            greens[static_cast<size_t>(x)] = static_cast<uint16_t>(x % 3 == 0 ? n.next(65535) : n.next(300));
        }
        rowScalar = rowFast;
        if (limit == 65535) {
            bk::horizontalRow(bk::NearestRelRule(), rowFast.data(), greens.data(), 2, W);
            bk::horizontalRow<bk::NearestRelRule>(bk::NearestRelRule(), rowScalar.data(), greens.data(), 2, W);
        } else {
            bk::horizontalRow(bk::NearestRel12BitRule(), rowFast.data(), greens.data(), 1, W);
            bk::horizontalRow<bk::NearestRel12BitRule>(bk::NearestRel12BitRule(), rowScalar.data(), greens.data(), 1, W);
        }
        EXPECT_EQ(rowFast, rowScalar) << limit;
    }
}
