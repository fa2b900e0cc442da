/*
 * Checks the debayers that turn each 2 x 2 quad into one output pixel, and debayerVerySimple,
 * which paints a quad's colour over its whole area at full size. Mosaics go in as one-plane
 * images, and outputs start out filled with 7, so a refused call can be shown to have written
 * nothing. Expected values come from worked cases, from models of the integer and single-precision
 * arithmetic, and from comparing runs over stripes with a run over the whole image. Error messages
 * are compared in full, so a change of wording in the kernels shows up here.
 */
#include "plugins/bayer/kernels/HalfSizeDebayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>

#include "MosaicFixture.h"

using namespace bayertest;
namespace bk = BayerKernels;

namespace {

// At namespace scope the allocator outlives the images that the test bodies build with it.
const Vexa::Memory::StandardMemAllocator kHeap;

// A mosaic of quads Gr R / B Gb, all quads alike.
Planes quadMosaic(int H, int W, int gr, int r, int b, int gb) {
    return mosaicPlanes(H, W, [=](int y, int x) {
        if (y % 2 == 0) return x % 2 == 0 ? gr : r;
        return x % 2 == 0 ? b : gb;
    });
}

// The fill value 7 is the mark that untouched() looks for. Refusal tests need inputs that could
// not produce 7 themselves, such as quads of 1 to 4.
Image16 outputImage(int rows, int cols, int planes = 3) {
    Image16 out(planes, rows, cols, Orvik::ImgAlignment(), kHeap);
    for (int c = 0; c < planes; ++c) out[c].fill(7);
    return out;
}

void expectPixel(const Image16& out, int y, int x, int r, int g, int b, const std::string& what) {
    EXPECT_EQ(out[0](y, x), r) << what;
    EXPECT_EQ(out[1](y, x), g) << what;
    EXPECT_EQ(out[2](y, x), b) << what;
}

// Looks at each plane, including ones beyond blue, so a write before a failed check is noticed
// wherever it lands.
bool untouched(const Image16& out) {
    for (int c = 0; c < out.numPlanes(); ++c)
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (out[c](y, x) != 7) return false;
    return true;
}

} // namespace

TEST(HalfSizeDebayers, OneQuadPerPixel) {
    // Gr = 100, R = 200, B = 300, Gb = 101.
    const Image16 in = toImage(quadMosaic(4, 6, 100, 200, 300, 101), 1, 2);
    const double unity[3] = {1.0, 1.0, 1.0};
    // Gr and Gb differ by 1 so that green reveals the rounding. Bilinear and HalfSize round the
    // mean 100.5 up to 101; the 0.5 weighting computes (100 * 4096 + 101 * 4096) >> 13 and drops
    // the half, giving 100. Weight 1.0 takes Gr alone and weight 0.0 takes Gb alone.
    struct Case {
        const char* name;
        std::function<ErrorValue(Image16&)> run;
        int r, g, b;
    } cases[] = {
        {"Bilinear", [&](Image16& o) { return bk::debayerBilinear(o, in, unity, 0); }, 200, 101, 300},
        {"HalfSize", [&](Image16& o) { return bk::debayerHalfSize(o, in); }, 200, 101, 300},
        {"Separate 0.5", [&](Image16& o) { return bk::debayerSeparate(o, in, 0.5, false); }, 200, 100, 300},
        {"Separate 0.5 alternating", [&](Image16& o) { return bk::debayerSeparate(o, in, 0.5, true); }, 200, 100, 300},
        {"Separate 1.0", [&](Image16& o) { return bk::debayerSeparate(o, in, 1.0, false); }, 200, 100, 300},
        {"Separate 0.0", [&](Image16& o) { return bk::debayerSeparate(o, in, 0.0, false); }, 200, 101, 300},
    };
    for (const Case& c : cases) {
        Image16 out = outputImage(2, 3);
        ASSERT_FALSE(c.run(out).isError()) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) expectPixel(out, y, x, c.r, c.g, c.b, c.name);
    }
}

// Each output pixel reads only its own quad, wherever it lies.
TEST(HalfSizeDebayers, QuadPositions) {
    const Planes m = noiseMosaic(6, 8, 4, 65535);
    const Image16 in = toImage(m, 1);
    Image16 out = outputImage(3, 4);
    ASSERT_FALSE(bk::debayerHalfSize(out, in).isError());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // The quad of output (y, x) starts at mosaic (2y, 2x): output (2, 3) reads rows 4 and
            // 5, columns 6 and 7.
            const int gr = m.at(0, 2 * y, 2 * x), r = m.at(0, 2 * y, 2 * x + 1);
            const int b = m.at(0, 2 * y + 1, 2 * x), gb = m.at(0, 2 * y + 1, 2 * x + 1);
            expectPixel(out, y, x, r, (gr + gb + 1) >> 1, b, "quad " + std::to_string(y) + "," + std::to_string(x));
        }
}

// The expected value is gain * v + (1 - gain) * offset + 0.5, limited to 0..65535 and truncated. A
// sample equal to the offset is thus left in place by any finite gain, and a gain of 1 cancels the
// offset altogether, as the 777 case shows.
TEST(DebayerBilinear, GainsScaleAboutTheOffset) {
    struct Case {
        double gain;
        int offset;
        int red, expected; // red in, plane 0 out
    } cases[] = {
        {2.0, 100, 1000, 1900},   // 2 * 1000 - 100 + 0.5, truncated
        {2.0, 100, 40000, 65535}, // above the range
        {0.5, 1000, 0, 500},      // (0 - 1000) * 0.5 + 1000
        {3.0, 1000, 100, 0},      // below the range
        {1.5, 0, 3, 5},           // 4.5 + 0.5 rounds up
        {1.0, 12345, 777, 777},
        {std::numeric_limits<double>::quiet_NaN(), 0, 1000, 0}, // not a number: 0, never an undefined conversion
        // (1 - inf) * 0 is not a number either.
        {std::numeric_limits<double>::infinity(), 0, 1000, 0},
    };
    for (const Case& c : cases) {
        const Image16 in = toImage(quadMosaic(2, 2, 0, c.red, 0, 0), 1);
        Image16 out = outputImage(1, 1);
        // Only red gets the gain under test; the other channels stay at unity and their samples
        // are 0.
        const double gains[3] = {c.gain, 1.0, 1.0};
        ASSERT_FALSE(bk::debayerBilinear(out, in, gains, c.offset).isError());
        EXPECT_EQ(out[0](0, 0), c.expected) << "gain " << c.gain << " offset " << c.offset << " red " << c.red;
    }
}

// Single-precision model of one pixel, computed from the stated constants.
TEST(DebayerBilinear, MatchesTheSinglePrecisionFormula) {
    const double gains[3] = {1.37, 0.91, 2.213};
    const int offset = 256;
    const Planes m = noiseMosaic(8, 10, 9, 65535);
    const Image16 in = toImage(m, 1);
    Image16 out = outputImage(4, 5);
    ASSERT_FALSE(bk::debayerBilinear(out, in, gains, offset).isError());
    const float o = static_cast<float>(offset);
    // The additive term holds offset and rounding half together. It is worked out in double from
    // the gain already narrowed to float, then narrowed once; narrowing at another point could
    // move the last bit and shift a result across an integer.
    auto a = [&](double g) {
        const float gf = static_cast<float>(g);
        return static_cast<float>((1.0 - static_cast<double>(gf)) * static_cast<double>(o) + 0.5);
    };
    // The limits are applied before the conversion, so the cast only meets values that fit an int.
    // The half is already in the sum, which makes truncation act as rounding.
    auto sat = [](float v) { return v < 0.0f ? 0 : (v > 65535.0f ? 65535 : static_cast<int>(v)); };
    // Green scales the sum of two samples, so the mean's factor 0.5 is folded into the gain. The
    // sum is at most 131070, which a float holds exactly.
    const float hG = static_cast<float>(static_cast<double>(static_cast<float>(gains[1])) * 0.5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const int gr = m.at(0, 2 * y, 2 * x), r = m.at(0, 2 * y, 2 * x + 1);
            const int b = m.at(0, 2 * y + 1, 2 * x), gb = m.at(0, 2 * y + 1, 2 * x + 1);
            // volatile forces each product to be rounded to float before the addition. Without it
            // the compiler may fuse multiply and add or keep extra precision, and the model could
            // differ from separate single-precision steps.
            volatile float pr = static_cast<float>(r) * static_cast<float>(gains[0]);
            volatile float pg = static_cast<float>(gr + gb) * hG;
            volatile float pb = static_cast<float>(b) * static_cast<float>(gains[2]);
            expectPixel(out, y, x, sat(pr + a(gains[0])), sat(pg + a(gains[1])), sat(pb + a(gains[2])), "pixel");
        }
}

TEST(DebayerSeparate, WeightedGreen) {
    struct Case {
        double weight;
        int gr, gb, expected;
    } cases[] = {
        {0.25, 1000, 2000, 1750}, // wi = 2048: (1000 * 2048 + 2000 * 6144) >> 13
        {0.75, 1000, 2000, 1250},
        {0.1, 65535, 65535, 65535}, // wi = 819 (819.2 truncated); the two weights always sum to 8192
        {0.999, 0, 65535, 71},      // wi = 8183: (65535 * 9) >> 13
    };
    for (const Case& c : cases) {
        const Image16 in = toImage(quadMosaic(2, 2, c.gr, 5, 6, c.gb), 1);
        Image16 out = outputImage(1, 1);
        ASSERT_FALSE(bk::debayerSeparate(out, in, c.weight, false).isError());
        // The weight becomes a 13-bit integer by truncation, and Gb gets the rest up to 8192.
        // Because the two parts sum to exactly 8192, equal greens come back unchanged even where
        // the weight has no exact binary form.
        const int wi = static_cast<int>(c.weight * 8192.0);
        const int model = static_cast<int>((static_cast<long long>(c.gr) * wi + static_cast<long long>(c.gb) * (8192 - wi)) >> 13);
        EXPECT_EQ(out[1](0, 0), model) << c.weight;
        EXPECT_EQ(out[1](0, 0), c.expected) << c.weight;
    }
}

TEST(DebayerSeparate, AlternatingGreensByRowParity) {
    // Gr = 10, Gb = 20 everywhere; 5 output rows, so the last row is odd-numbered 4 (even).
    const Image16 in = toImage(quadMosaic(10, 4, 10, 1, 2, 20), 1);
    // With alternation the weight picks the green per row: 0.0 takes Gr on even rows and Gb on odd
    // ones, 1.0 the other way round. On even rows this is the reverse of the plain weighting,
    // where 1.0 means Gr. An odd parity swaps the two row kinds.
    struct Case {
        double weight;
        int parity;
        int even, odd; // green of even and odd output rows
    } cases[] = {
        {0.0, 0, 10, 20},
        {1.0, 0, 20, 10},
        {0.0, 1, 20, 10}, // a stripe starting on an odd frame row keeps the frame's pattern
        {1.0, 1, 10, 20},
    };
    for (const Case& c : cases) {
        Image16 out = outputImage(5, 2);
        // choose() checks the weight and fills green, so its error has to be ruled out before the
        // view-level call uses the result.
        bk::SeparateGreen green;
        ASSERT_FALSE(bk::SeparateGreen::choose(c.weight, true, green).isError());
        bk::debayerSeparate(bk::RgbViews{bk::viewOf(out[0]), bk::viewOf(out[1]), bk::viewOf(out[2])},
                            bk::viewOf(in[0]), green, c.parity);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(out[1](y, 1), y % 2 == 0 ? c.even : c.odd) << c.weight << " parity " << c.parity << " row " << y;
    }
    // The image-level operation counts parity from its output's first row.
    Image16 out = outputImage(5, 2);
    ASSERT_FALSE(bk::debayerSeparate(out, in, 1.0, true).isError());
    EXPECT_EQ(out[1](0, 0), 20);
    EXPECT_EQ(out[1](3, 0), 10);
    EXPECT_EQ(out[1](4, 0), 20); // the odd last row is written as well
}

TEST(DebayerSeparate, RefusedWeights) {
    const Image16 in = toImage(quadMosaic(2, 2, 1, 2, 3, 4), 1);
    struct Case {
        double weight;
        bool alternating;
        const char* message;
    } cases[] = {
        {1.5, false, "invalid value 1.500000 of weight of red/green pixels (must be between 0.0 and 1.0"},
        {-0.1, false, "invalid value -0.100000 of weight of red/green pixels (must be between 0.0 and 1.0"},
        {std::nan(""), false, "invalid value nan of weight of red/green pixels (must be between 0.0 and 1.0"},
        {0.3, true, "arbitrary alternating weight is currently not implemented"},
        {std::nan(""), true, "arbitrary alternating weight is currently not implemented"},
    };
    // Besides 0.0 and 1.0, alternation is accepted for 0.5 in the quad test above, while 0.3 is
    // refused. Not-a-number compares false with both bounds, so it needs a check that does not
    // merely look for values below 0 or above 1. With alternation on, it gets the alternation
    // message.
    for (const Case& c : cases) {
        Image16 out = outputImage(1, 1);
        EXPECT_EQ(bk::debayerSeparate(out, in, c.weight, c.alternating).getMsg(), c.message);
        EXPECT_TRUE(untouched(out));
    }
}

TEST(HalfSizeDebayers, SizeAndPlaneChecks) {
    const double unity[3] = {1.0, 1.0, 1.0};
    auto run = [&](int op, Image16& out, const Image16& in) {
        switch (op) {
        case 0: return bk::debayerBilinear(out, in, unity, 0);
        case 1: return bk::debayerHalfSize(out, in);
        default: return bk::debayerSeparate(out, in, 0.5, false);
        }
    };
    // Halving 401 with integer division would give 200, the output's width, yet the call must
    // fail: an odd width is not rounded down. The message gives sizes as width x height, while
    // mosaicPlanes takes rows first.
    const Image16 wide = toImage(mosaicPlanes(200, 401, [](int, int) { return 1; }), 1);
    const Image16 even = toImage(mosaicPlanes(4, 6, [](int, int) { return 1; }), 1);
    for (int op = 0; op < 3; ++op) {
        Image16 out = outputImage(100, 200);
        EXPECT_EQ(run(op, out, wide).getMsg(),
                  "cannot debayer : output image size (200x100) is not half of input image size (401x200)");
        EXPECT_TRUE(untouched(out));
        // The size is the right half here, so the missing third plane is the only reason to
        // refuse.
        Image16 twoPlanes = outputImage(2, 3, 2);
        EXPECT_EQ(run(op, twoPlanes, even).getMsg(), "cannot debayer: output image has less than 3 color channels");
        EXPECT_TRUE(untouched(twoPlanes));
        // Empty images have no planes, and 0 x 0 is half of 0 x 0, so the plane message is the one
        // to expect.
        Image16 emptyOut, emptyIn;
        EXPECT_EQ(run(op, emptyOut, emptyIn).getMsg(), "cannot debayer: output image has less than 3 color channels");
        Image16 fourPlanes = outputImage(2, 3, 4);
        EXPECT_FALSE(run(op, fourPlanes, even).isError());
        EXPECT_EQ(fourPlanes[3](1, 2), 7); // planes beyond blue are not written
    }
}

// Stripes of output rows on views give the rows of one call over the whole output.
TEST(HalfSizeDebayers, StripesOfOutputRowsMatchTheWholeImage) {
    const Planes m = noiseMosaic(14, 10, 2, 65535);
    const Image16 in = toImage(m, 1);
    const double gains[3] = {1.2, 0.8, 1.7};
    Image16 whole = outputImage(7, 5);
    ASSERT_FALSE(bk::debayerBilinear(whole, in, gains, 64).isError());
    Image16 striped = outputImage(7, 5);
    // The stripes cover the 7 output rows without gap or overlap: 0 to 2, 3, then 4 to 6. One is a
    // single row and one starts on an odd row.
    const int firsts[] = {0, 3, 4}, counts[] = {3, 1, 3};
    for (int i = 0; i < 3; ++i) {
        // The output view shares memory with striped, which is how each stripe's rows reach the
        // image compared at the end. The input rows are doubled: output row 3 needs mosaic rows 6
        // and 7. No extra context rows are required, since a pixel reads only its own quad.
        Image16 outView = striped.getAOI(Orvik::AOI(firsts[i], counts[i], 0, 5));
        const Image16 inView = in.getAOI(Orvik::AOI(2 * firsts[i], 2 * counts[i], 0, 10));
        ASSERT_FALSE(bk::debayerBilinear(outView, inView, gains, 64).isError());
    }
    EXPECT_EQ(firstDifference(fromImage(striped), fromImage(whole)), "");
}

TEST(DebayerVerySimple, PaintsEachQuadWhole) {
    const Planes m = noiseMosaic(6, 8, 12, 65535);
    const Image16 in = toImage(m, 1, 1);
    Image16 out = outputImage(6, 8);
    ASSERT_FALSE(bk::debayerVerySimple(out, in).isError());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Clearing the lowest bit gives the quad's first row and column. Green is the quad's
            // Gr alone; Gb is not used.
            const int qy = y & ~1, qx = x & ~1;
            expectPixel(out, y, x, m.at(0, qy, qx + 1), m.at(0, qy, qx), m.at(0, qy + 1, qx), "pixel");
        }
}

// Every sample is written: an odd last row or column repeats the last whole quad beside it.
TEST(DebayerVerySimple, OddLastRowAndColumnRepeatTheLastWholeQuad) {
    struct Size {
        int H, W;
    } sizes[] = {{5, 7}, {5, 6}, {4, 7}, {3, 3}};
    for (const Size& s : sizes) {
        const Planes m = noiseMosaic(s.H, s.W, 5, 65535);
        const Image16 in = toImage(m, 1);
        Image16 out = outputImage(s.H, s.W);
        ASSERT_FALSE(bk::debayerVerySimple(out, in).isError());
        for (int y = 0; y < s.H; ++y)
            for (int x = 0; x < s.W; ++x) {
                // (H - 2) & ~1 is the first row of the last whole quad. For H = 5 that is 2, so
                // row 4 repeats the quad of rows 2 and 3; for H = 4 it is 2 as well and the limit
                // changes nothing. Columns follow the same rule.
                const int qy = std::min(y & ~1, (s.H - 2) & ~1), qx = std::min(x & ~1, (s.W - 2) & ~1);
                expectPixel(out, y, x, m.at(0, qy, qx + 1), m.at(0, qy, qx), m.at(0, qy + 1, qx),
                            std::to_string(s.W) + "x" + std::to_string(s.H) + " at (" + std::to_string(y) + "," +
                                std::to_string(x) + ")");
            }
    }
    // No whole quad: nothing to repeat, yet nothing is left as it was.
    Image16 line = outputImage(1, 5);
    ASSERT_FALSE(bk::debayerVerySimple(line, toImage(quadMosaic(1, 5, 1, 2, 3, 4), 1)).isError());
    for (int x = 0; x < 5; ++x) expectPixel(line, 0, x, 0, 0, 0, "one row");
}

TEST(DebayerVerySimple, Checks) {
    const Image16 in = toImage(quadMosaic(4, 6, 1, 2, 3, 4), 1);
    // The half-size output that the other debayers need is refused here, because this one keeps
    // the input's size.
    Image16 half = outputImage(2, 3);
    EXPECT_EQ(bk::debayerVerySimple(half, in).getMsg(),
              "cannot debayer : output image size (3x2) differs from input image size (6x4)");
    EXPECT_TRUE(untouched(half));
    Image16 twoPlanes = outputImage(4, 6, 2);
    EXPECT_EQ(bk::debayerVerySimple(twoPlanes, in).getMsg(), "cannot debayer: output image has less than 3 color channels");
    EXPECT_TRUE(untouched(twoPlanes));
}
