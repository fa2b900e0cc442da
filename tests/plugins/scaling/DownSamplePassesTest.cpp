/*
 * Drives the horizontal and vertical 16-bit downsampling passes directly. The helpers build a
 * kernel for the wanted ratio, size an output plane from the input, run one pass over its full
 * range and hand the result back, so a test can come down to comparing sample lists. Other tests
 * call the passes themselves to split the work into stripes or bands of rows, or to provoke a
 * refusal. The overshoot limiter takes part when sharpness is at least sharpnessLimit: 200 with
 * limit 200 is limited, 400 with limit 401 is not.
 */
#include "plugins/scaling/DownSamplePasses.h"

#include <gtest/gtest.h>

#include "ScalingFixtures.h"

namespace {

using namespace scalingtest;

// x input samples become y output samples, so a length n shrinks to n * y / x, rounded down.
struct Ratio {
    int x, y;
};
const Ratio kRatios[] = {{1, 1}, {3, 2}, {7, 5}, {45, 32}, {5, 4}, {2, 1}, {3, 1},
                         {15, 4}, {8, 5}, {5, 3}, {7, 4}, {16, 9}, {9, 5}};

DownSamplePassParams params(int x, int y, int taps, int sharpness, int limit)
{
    DownSamplePassParams p;
    p.x = x;
    p.y = y;
    p.filterSize = taps;
    p.sharpness = sharpness;
    p.sharpnessLimit = limit;
    return p;
}

void buildKernel(FilterKernel& k, const DownSamplePassParams& p)
{
    // A failed ASSERT_EQ leaves this function only, and the caller goes on. The macro also needs a
    // function that returns void, hence the kernel as an output parameter.
    ASSERT_EQ(k.build(p.filterSize, p.x, p.y, p.sharpness, 0), 1);
}

Plane16 horizontal(const Plane16& in, const DownSamplePassParams& p)
{
    FilterKernel k;
    buildKernel(k, p);
    // Multiplying first keeps the rounding to one step: 23 columns at 3:2 give 46 / 3 = 15, while
    // 23 / 3 * 2 would give 14.
    Plane16 out = makePlane(in.rows(), in.cols() * p.y / p.x, [](int, int) { return 0; });
    const ErrorValue err = downsampleHorizontalPass(out, in, k, p, 0, in.rows());
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return out;
}

Plane16 vertical(const Plane16& in, const DownSamplePassParams& p)
{
    FilterKernel k;
    buildKernel(k, p);
    Plane16 out = makePlane(in.rows() * p.y / p.x, in.cols(), [](int, int) { return 0; });
    // The range counts columns here and rows in the horizontal pass: the work is split across the
    // direction that is not filtered.
    const ErrorValue err = downsampleVerticalPass(out, in, k, p, 0, in.cols());
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return out;
}

TEST(DownSamplePasses, ConstantPlanesStayConstant)
{
    // Every row sums to 4096, so border and interior forms, limiter on or off, keep a constant.
    for (const Ratio r : kRatios)
        for (int taps : {7, 9})
            for (int sharpness : {10, 100, 500})
                for (int value : {0, 1, 777, 65535}) {
                    // With the limit at 200, sharpness 10 and 100 run without the limiter and 500
                    // runs with it.
                    const DownSamplePassParams p = params(r.x, r.y, taps, sharpness, 200);
                    const Plane16 in = makePlane(20, 23, [value](int, int) { return value; });
                    const Values h = values(horizontal(in, p));
                    const Values v = values(vertical(in, p));
                    ASSERT_EQ(h, Values(h.size(), value)) << r.x << ":" << r.y << " taps " << taps;
                    ASSERT_EQ(v, Values(v.size(), value)) << r.x << ":" << r.y << " taps " << taps;
                }
}

TEST(DownSamplePasses, VerticalImpulseThroughTheOneToOneKernel)
{
    // 139, -678, 518, 4138, 518, -678, 139 times 4096 >> 12: the negative products clamp to 0.
    const Plane16 in = makePlane(16, 3, [](int r, int c) { return r == 10 && c == 1 ? 4096 : 0; });
    // At 1:1, output row r reads rows r - 3 to r + 3, so the impulse in row 10 reaches rows 7 to
    // 13. Row 8 gets -678 * 4096 >> 12 = -678, stored as 0. Columns 0 and 2 stay 0 because the
    // pass does not mix columns.
    const Plane16 out = vertical(in, params(1, 1, 7, 100, 200));
    for (int r = 0; r < 16; ++r) {
        const int want[] = {139, 0, 518, 4138, 518, 0, 139};
        EXPECT_EQ(out(r, 1), r >= 7 && r <= 13 ? want[r - 7] : 0) << "row " << r;
        EXPECT_EQ(out(r, 0), 0);
        EXPECT_EQ(out(r, 2), 0);
    }
}

TEST(DownSamplePasses, SmallPlanesAgainstReference)
{
    struct Case {
        const char* name;
        bool verticalPass;
        int rows, cols;
        int (*value)(int, int);
        DownSamplePassParams p;
        Values want;
    };
    // Expected samples run row by row. At 3:2, 14 columns become 28 / 3 = 9, so the horizontal
    // edge cases hold 3 rows of 9 samples. The vertical case holds 9 rows of 3, the limited
    // horizontal numbers turned, except in row 7, column 1: 55846 where the horizontal pass gives
    // 56177.
    const Case cases[] = {
        {"3:2 horizontal over an edge, limiter on", false, 3, 14, edge, params(3, 2, 7, 200, 200),
         {3104, 6773, 7430, 4500, 21983, 55000, 52797, 50154, 53564, 7599, 4395, 5243, 8426, 18290,
          55500, 49104, 56177, 50136, 6036, 3224, 6032, 3000, 24546, 56000, 55270, 52291, 54041}},
        {"3:2 horizontal over an edge, limiter off", false, 3, 14, edge, params(3, 2, 7, 100, 200),
         {3442, 6882, 7713, 3419, 20279, 56505, 52872, 51725, 53455, 6545, 4009, 5176, 6407, 17425,
          59765, 50018, 54985, 50854, 6654, 4790, 6347, 1600, 21171, 56724, 53557, 51914, 53537}},
        // The turned edge: interior up to one source row further than the horizontal pass, so output
        // row 7 (centred on row 10 = L - 4) is limited here and differs from the horizontal column 7.
        {"3:2 vertical over an edge, limiter on", true, 14, 3, edgeT, params(3, 2, 7, 200, 200),
         {3104, 7599, 6036, 6773, 4395, 3224, 7430, 5243, 6032, 4500, 8426, 3000, 21983, 18290,
          24546, 55000, 55500, 56000, 52797, 49104, 55270, 50154, 55846, 52291, 53564, 50136, 54041}},
        // Sharp 9-tap kernels whose sums leave the 32-bit range for bright samples.
        {"7:5 horizontal, 9 taps at sharpness 500", false, 1, 20, noise, params(7, 5, 9, 500, 501),
         {1234, 65535, 6720, 27104, 35832, 65535, 65535, 55974, 65535, 65535, 21812, 65535, 45943, 0}},
        // Output j is centred on column 2j; columns -3 .. -1 read column 0.
        {"2:1 horizontal ramp", false, 1, 10, [](int, int c) { return 1000 * (c + 1); }, params(2, 1, 7, 100, 200),
         {1427, 3527, 5499, 7499, 9619}},
    };
    for (const Case& c : cases) {
        const Plane16 in = makePlane(c.rows, c.cols, c.value);
        const Plane16 out = c.verticalPass ? vertical(in, c.p) : horizontal(in, c.p);
        EXPECT_EQ(values(out), c.want) << c.name;
    }
}

TEST(DownSamplePasses, LimiterSkipsTheHorizontalSampleCentredOnTheFourthLast)
{
    // 1:1, 7 taps, sharpness 200 = limit: the sample centred on L - 4 = 6 is border form in the
    // horizontal pass (5418 overshoots) and interior in the vertical pass (pinned to 5000).
    const auto line = [](int i) { return i < 6 ? 1000 : 5000; };
    const Plane16 row = makePlane(1, 10, [&](int, int c) { return line(c); });
    const Plane16 col = makePlane(10, 1, [&](int r, int) { return line(r); });
    const DownSamplePassParams p = params(1, 1, 7, 200, 200);
    // Output 3 is 1163 in both passes: its window, samples 0 to 6, already holds the 5000 at index
    // 6, so the value lies within the range and is left alone. Output 7 reaches 6025 in both
    // because it is border form there and not limited.
    EXPECT_EQ(values(horizontal(row, p)), (Values{1000, 1000, 1000, 1163, 1000, 1000, 5418, 6025, 4836, 5000}));
    EXPECT_EQ(values(vertical(col, p)), (Values{1000, 1000, 1000, 1163, 1000, 1000, 5000, 6025, 4836, 5000}));
}

TEST(DownSamplePasses, OvershootLimiter)
{
    struct Case {
        int r;
        std::vector<uint16_t> window;
        int want;
    };
    // In the first case 1237 is 1100 * 9 / 8 rounded down, and g compares the three samples on
    // either side of the centre: 3 * 1000 with 3 * 1100. The result is 1255176 / 1023, cut to
    // 1226. For the strong edge |3000 - 15000| / 4 = 3000 is capped at 1023, which leaves no
    // weight for a. The last case sits on the upper bound, 800 * 9 / 8 = 900, and passes
    // unchanged.
    const Case cases[] = {
        // mx 1100: a = min(1300, 1237), g = |3000 - 3300| / 4 = 75: (948 * 1237 + 75 * 1100) / 1023.
        {1300, {1000, 1000, 1000, 1000, 1100, 1100, 1100}, 1226},
        // A strong edge (g = 1023) pins the value to the window's maximum.
        {5800, {1000, 1000, 1000, 1000, 5000, 5000, 5000}, 5000},
        // Inside the window's range nothing changes.
        {3000, {1000, 1000, 1000, 1000, 5000, 5000, 5000}, 3000},
        // Flat surroundings: the undershoot may reach 7/8 of the minimum.
        {0, {800, 800, 800, 800, 800, 800, 800}, 700},
        {0, {800, 800, 800, 800, 800, 800, 800, 800, 800}, 700},
        {900, {800, 800, 800, 800, 800, 800, 800, 800, 800}, 900},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limitOvershoot(c.r, c.window.data(), static_cast<int>(c.window.size())), c.want) << c.r;
}

TEST(DownSamplePasses, LimiterKeepsStrongEdgesInRange)
{
    // A 10000 / 50000 edge through a sharp 3:2 kernel: without the limiter the ringing reaches the
    // clamps 0 and 65535, with it every output stays inside its window's range.
    const Plane16 in = makePlane(1, 30, [](int, int c) { return c < 15 ? 10000 : 50000; });
    // A limit one above the sharpness keeps the limiter off; the second call turns it on with the
    // same kernel. Outputs 9 and 10 are the two that differ: 0 becomes 10000 and 65535 becomes
    // 50000. Outputs 8 and 11 lie inside their windows' range and keep 12841 and 46513.
    EXPECT_EQ(values(horizontal(in, params(3, 2, 7, 400, 401))),
              (Values{10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 12841, 0, 65535, 46513, 50000, 50000,
                      50000, 50000, 50000, 50000, 50000, 50000}));
    EXPECT_EQ(values(horizontal(in, params(3, 2, 7, 400, 400))),
              (Values{10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 12841, 10000, 50000, 46513, 50000,
                      50000, 50000, 50000, 50000, 50000, 50000, 50000}));
}

TEST(DownSamplePasses, StripesOfColumnsOrRowsMatchTheWholePass)
{
    const Plane16 in = makePlane(17, 19, noise);
    for (const Ratio r : kRatios) {
        const DownSamplePassParams p = params(r.x, r.y, 9, 250, 200);
        FilterKernel k;
        buildKernel(k, p);
        const Values wantV = values(vertical(in, p));
        const Values wantH = values(horizontal(in, p));
        // Both outputs start at zero and are filled piece by piece, so a stripe that is skipped or
        // misplaced shows up in the comparison.
        Plane16 v = makePlane(17 * r.y / r.x, 19, [](int, int) { return 0; });
        Plane16 h = makePlane(17, 19 * r.y / r.x, [](int, int) { return 0; });
        for (int first = 0; first < 19; first += 5)
            ASSERT_FALSE(downsampleVerticalPass(v, in, k, p, first, std::min(5, 19 - first)).isError());
        // The last call gets min(4, 17 - 16) = 1 row; the columns above end with a stripe of 4.
        for (int first = 0; first < 17; first += 4)
            ASSERT_FALSE(downsampleHorizontalPass(h, in, k, p, first, std::min(4, 17 - first)).isError());
        EXPECT_EQ(values(v), wantV) << r.x << ":" << r.y;
        EXPECT_EQ(values(h), wantH) << r.x << ":" << r.y;
    }
}

TEST(DownSamplePasses, RowsFromABandMatchTheWholePass)
{
    const Plane16 in = makePlane(40, 13, noise);
    for (const Ratio r : kRatios) {
        for (int taps : {7, 9}) {
            for (int sharpness : {100, 250}) {
                const DownSamplePassParams p = params(r.x, r.y, taps, sharpness, 200);
                FilterKernel k;
                buildKernel(k, p);
                const Values want = values(vertical(in, p));
                const int outRows = 40 * r.y / r.x;
                Plane16 v = makePlane(outRows, 13, [](int, int) { return 0; });
                for (int first = 0; first < outRows; first += 3) {
                    const int count = std::min(3, outRows - first);
                    int lo = 0, hi = 0;
                    // lo and hi come back as the first and last input rows these outputs read. hi
                    // is included, hence hi - lo + 1 rows in the band.
                    verticalPassInputRows(40, p, first, count, lo, hi);
                    Plane16 band;
                    band.map(in, Orvik::AOI(lo, hi - lo + 1, 0, 13));
                    // The pass is told where the band starts and that the whole plane has 40 rows,
                    // because the ends of a band are not the edges of the plane and must not be
                    // filtered as such.
                    ASSERT_FALSE(downsampleVerticalPassRows(v, band, lo, 40, k, p, first, count).isError());
                }
                EXPECT_EQ(values(v), want) << r.x << ":" << r.y << " taps " << taps << " sharpness " << sharpness;
            }
        }
    }
    // A band that lacks a row the outputs read is refused.
    const DownSamplePassParams p = params(2, 1, 7, 100, 200);
    FilterKernel k;
    buildKernel(k, p);
    Plane16 v = makePlane(20, 13, [](int, int) { return 0; });
    Plane16 band;
    band.map(in, Orvik::AOI(10, 5, 0, 13));
    // At 2:1 output j is centred on row 2j, so outputs 5 and 6 with 7 taps need rows 10 - 3 = 7 to
    // 12 + 3 = 15, while the band holds rows 10 to 14.
    EXPECT_EQ("rows 7 .. 15 are not in the band of rows 10+5",
              downsampleVerticalPassRows(v, band, 10, 40, k, p, 5, 2).getMsg());
}

TEST(DownSamplePasses, LinesShorterThanTheFilter)
{
    // Every tap repeats an edge sample; the horizontal zones stop at the output width.
    for (int cols = 1; cols <= 9; ++cols) {
        const Plane16 in = makePlane(cols, cols, [](int r, int c) { return 3000 + 100 * r + 10 * c; });
        for (const Ratio r : {Ratio{1, 1}, Ratio{3, 2}, Ratio{2, 1}, Ratio{45, 32}}) {
            const DownSamplePassParams p = params(r.x, r.y, 9, 100, 200);
            if (cols * r.y / r.x == 0) continue;  // no plane of that size
            // Sizes are compared here, not samples; errors returned by the passes are reported
            // inside the helpers.
            EXPECT_EQ(horizontal(in, p).cols(), cols * r.y / r.x);
            EXPECT_EQ(vertical(in, p).rows(), cols * r.y / r.x);
        }
    }
}

TEST(DownSamplePasses, Refusals)
{
    FilterKernel k;
    ASSERT_EQ(k.build(7, 3, 2, 100, 0), 1);
    const Plane16 in = makePlane(9, 9, noise);
    Plane16 h = makePlane(9, 6, [](int, int) { return 7; });
    Plane16 v = makePlane(6, 9, [](int, int) { return 7; });
    FilterKernel empty;
    FilterKernel fiveToTwo;
    // 5:2 has two phases just like 3:2, so the phase count cannot tell the kernels apart and the
    // check has to look at the steps.
    ASSERT_EQ(fiveToTwo.build(7, 5, 2, 100, 0), 1);
    struct Case {
        const char* name;
        const FilterKernel* kernel;
        DownSamplePassParams p;
        int first, count;
        const char* message;
    };
    const Case cases[] = {
        {"8 taps", &k, params(3, 2, 8, 100, 200), 0, 9, "unsupported filter size 8 (7 or 9 taps)"},
        {"kernel of another size", &k, params(3, 2, 9, 100, 200), 0, 9,
         "filter kernel of 7 taps and 2 phases does not fit a 9-tap 3:2 pass"},
        {"empty kernel", &empty, params(3, 2, 7, 100, 200), 0, 9,
         "filter kernel of 0 taps and 0 phases does not fit a 7-tap 3:2 pass"},
        {"kernel of another ratio with as many phases", &fiveToTwo, params(3, 2, 7, 100, 200), 0, 9,
         "filter kernel steps do not fit the ratio 3:2"},
        {"range beyond the plane", &k, params(3, 2, 7, 100, 200), 5, 5, nullptr},
        {"negative range", &k, params(3, 2, 7, 100, 200), -1, 3, nullptr},
    };
    // The input is 9 x 9, so one range is out of bounds for both passes: 5 + 5 = 10 exceeds 9 rows
    // as well as 9 columns. A null message asks for an error without fixing its text.
    for (const Case& c : cases) {
        const ErrorValue eh = downsampleHorizontalPass(h, in, *c.kernel, c.p, c.first, c.count);
        const ErrorValue ev = downsampleVerticalPass(v, in, *c.kernel, c.p, c.first, c.count);
        EXPECT_TRUE(eh.isError()) << c.name;
        EXPECT_TRUE(ev.isError()) << c.name;
        if (c.message) {
            EXPECT_EQ(eh.getMsg(), c.message);
            EXPECT_EQ(ev.getMsg(), c.message);
        }
    }
    // 9 * 6 = 54 samples still hold the 7 they were filled with: a refused call writes nothing.
    EXPECT_EQ(values(h), Values(54, 7));
    EXPECT_EQ(values(v), Values(54, 7));

    // Output planes of the wrong size.
    Plane16 wrong = makePlane(9, 7, [](int, int) { return 7; });
    // The plane has 9 rows and 7 columns, and the message puts the width first. The horizontal
    // pass would need 6 columns here, the vertical one 6 rows.
    EXPECT_EQ(downsampleHorizontalPass(wrong, in, k, params(3, 2, 7, 100, 200), 0, 9).getMsg(),
              "output plane 7x9 does not fit the 3:2 horizontal pass of a 9x9 plane");
    EXPECT_EQ(downsampleVerticalPass(wrong, in, k, params(3, 2, 7, 100, 200), 0, 9).getMsg(),
              "output plane 7x9 does not fit the 3:2 vertical pass of a 9x9 plane");
}

}  // namespace
