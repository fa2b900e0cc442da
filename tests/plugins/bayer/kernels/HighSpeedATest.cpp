/*
 * Exercises a resampling debayer that turns each 6 x 6 mosaic block into 4 x 4 pixels of separate
 * red, green and blue planes. A run needs a successful setSize, then the mosaic written into plane
 * 0; runImage or runStripe leaves red, green and blue in planes 1 to 3. The kernel tables are
 * compared with a model built from their formulas, and filtering is checked on flat,
 * uniform-colour, ramp and noise mosaics. Further checks compare mirrored borders, stripes with
 * context, the scalar and AVX2 forms, and single positions read through sample().
 */
#include "plugins/bayer/kernels/HighSpeedA.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AmcTestSupport.h"
#include "foundation/platform/CpuFeatures.h"

using namespace BayerKernels;
using namespace bayertest;

namespace {

// Colour of the site (y, x): red at (even, odd), blue at (odd, even), green elsewhere.
int siteColour(int y, int x) { return (y % 2 == 0 && x % 2 == 1) ? 0 : ((y % 2 == 1 && x % 2 == 0) ? 2 : 1); }

// The size comes first because plane 0 has no memory until setSize succeeds. EXPECT_TRUE is used
// since the ASSERT macros can only return from void functions. The callback receives (row,
// column), although the sizes are given as width, height.
std::unique_ptr<Debayer_HighSpeed_A> filled(int W, int H, uint16_t taps, const std::function<int(int, int)>& v) {
    std::unique_ptr<Debayer_HighSpeed_A> k(new Debayer_HighSpeed_A);
    EXPECT_TRUE(k->setSize(W, H));
    k->setTaps(taps);
    PlaneView m = k->plane(0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) m.at(y, x) = uint16_t(v(y, x));
    return k;
}

TEST(HighSpeedA, TapsAndSharpnessSetters) {
    Debayer_HighSpeed_A k;
    EXPECT_EQ(8, k.taps());
    EXPECT_EQ(0, k.evenHalf());
    struct Case {
        uint16_t n, taps;
        uint8_t evenHalf;
    };
    // Taps are held to 4..16, and evenHalf is 1 exactly where taps / 2 is odd: 6 / 2 = 3 and 11 /
    // 2 = 5 give 1, while 8 / 2 = 4 and 13 / 2 = 6 give 0.
    const Case cases[] = {{0, 4, 0},   {3, 4, 0},   {4, 4, 0},   {5, 5, 0},   {6, 6, 1},   {7, 7, 1},
                          {8, 8, 0},   {9, 9, 0},   {10, 10, 1}, {11, 11, 1}, {12, 12, 0}, {13, 13, 0},
                          {14, 14, 1}, {15, 15, 1}, {16, 16, 0}, {18, 16, 0}, {20, 16, 0}};
    for (const Case& c : cases) {
        k.setTaps(c.n);
        EXPECT_EQ(c.taps, k.taps()) << c.n;
        EXPECT_EQ(c.evenHalf, k.evenHalf()) << c.n;
    }
    // A sharpness of 0.5 comes back as 1.0, while 2.5 is kept.
    k.setSharpnessG(0.5);
    k.setSharpnessRB(2.5);
    EXPECT_EQ(1.0, k.sharpnessG());
    EXPECT_EQ(2.5, k.sharpnessRB());
}

TEST(HighSpeedA, EveryKernelSumsTo4096) {
    for (uint16_t taps = 4; taps <= 16; ++taps) {
        Debayer_HighSpeed_A k;
        k.setTaps(taps);
        k.setSharpnessG(1.3);
        k.buildTables();
        // Kernels 0 to 15 serve red and blue, 16 to 31 green. A weight sum of 4096 stands for a
        // gain of 1; any other sum would shift flat areas, and by a different amount per phase,
        // which shows as a pattern repeating every 4 pixels.
        for (int p = 0; p < 32; ++p) {
            int sum = 0;
            for (int a = 0; a < 16; ++a)
                for (int b = 0; b < 16; ++b) sum += k.kernelA(p, a, b);
            EXPECT_EQ(4096, sum) << "taps " << taps << " kernel " << p;
        }
        for (int p = 0; p < 16; ++p)
            for (int a = 0; a < 16; ++a)
                for (int b = 0; b < 16; ++b) ASSERT_EQ(k.kernelA(p, a, b), k.kernelB(p, a, b));
    }
}

// The kernels written straight from their formulas (windowed sinc, corner clearing, normalisation,
// lattice storage), for an even tap count: the stored weights before any sum correction.
struct ModelKernels {
    int k[32][16][16] = {};
};
// T must be even: the half h = T / 2 fixes both the centre of the weights and the size of the
// stored tables. Green kernels go to 16 + p and red/blue kernels to p, still without the sum
// correction, so a sum may miss 4096.
ModelKernels modelKernels(int T, double sharpG, double sharpRB) {
    const double pi = 3.14159265358979323846;
    auto sinc = [](double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; };
    auto scaleFor = [](const std::vector<double>& w) {
        double s = 1024.0;
        // Each pass rounds the scaled weights, sums them and moves the scale by three quarters of
        // the relative error: a sum of 4000 at 1024 gives 1024 + 96 * 0.75 * 1024 / 4096 = 1042.
        // Rounding makes the sum move in jumps, so it can step past 4096 for good; the pass limit
        // ends such a search.
        for (int it = 0; it < 1024; ++it) {
            long sum = 0;
            for (double v : w) sum += std::lround(s * v);
            if (sum == 4096) break;
            s = s - double(sum - 4096) * 0.75 * s / 4096.0;
        }
        return s;
    };
    // Each row holds dx, dy and a flag that selects one of two layouts, which differ in the side
    // left empty and in the checkerboard squares used for storage.
    const double green[16][3] = {{0.0, -0.25, 1},  {0.75, 0.0, 0},  {0.5, 0.25, 0},   {0.25, -0.5, 1},
                                 {0.25, 0.0, 0},   {0.0, -0.75, 1}, {-0.25, -0.5, 1}, {0.5, -0.25, 0},
                                 {0.5, 0.25, 0},   {0.25, -0.5, 1}, {0.0, -0.25, 1},  {0.75, 0.0, 0},
                                 {-0.25, -0.5, 1}, {0.5, -0.25, 0}, {0.25, 0.0, 0},   {0.0, -0.75, 1}};
    const double dxs[4] = {0.25, 1.75, 1.25, 0.75}, dys[4] = {-1.25, -0.75, -0.25, -1.75};
    const int h = T / 2;
    ModelKernels out;
    for (int p = 0; p < 16; ++p) {
        const double dx = green[p][0], dy = green[p][1];
        const bool q = green[p][2] != 0.0;
        // The second sinc is the window. It reaches zero at t = (T + 1) / (2 * sharpG), 4.5 for 8
        // taps at sharpness 1.0, so more sharpness narrows it.
        auto w = [&](double t) { return sinc(pi * t / 1.25) * sinc(2 * pi * t * sharpG / (T + 1)); };
        std::vector<std::vector<double>> K(size_t(T), std::vector<double>(size_t(T), 0.0));
        for (int i = 0; i < T; ++i)
            for (int j = 0; j < T; ++j) K[i][j] = w(i - h + 1 + dy) * w(j - h + 1 - dx);
        // Clears a triangle in each corner, leaving a diamond. Together with the empty row or
        // column below, T = 8 loses 4 * 6 + 8 = 32 of 64 weights, and the 32 left are exactly the
        // 2 * h * h stored ones. Clearing must come before the scale search, which would otherwise
        // count weights that are never stored.
        for (int r = 0; r <= h - 2; ++r)
            for (int c = 0; c <= h - r - 2; ++c) {
                if (!q)
                    K[r][c] = K[T - 2 - r][c] = K[r][T - 1 - c] = K[T - 2 - r][T - 1 - c] = 0;
                else
                    K[r][c] = K[T - 1 - r][c] = K[r][T - 2 - c] = K[T - 1 - r][T - 2 - c] = 0;
            }
        for (int i = 0; i < T; ++i) (q ? K[i][T - 1] : K[T - 1][i]) = 0;
        std::vector<double> all;
        for (const auto& row : K) all.insert(all.end(), row.begin(), row.end());
        const double s = scaleFor(all);
        // K's axes run diagonally to the stored table: a step in b moves one row down and one
        // column right in K, but two columns in storage. For T = 8, a = 1, b = 2 without the flag,
        // K[3][5] lands at [2][5] and K[3][4] at [3][4]. The squares in between stay 0, as the
        // other colours lie there.
        for (int a = 0; a < h; ++a)
            for (int b = 0; b < h; ++b) {
                if (!q) {
                    out.k[16 + p][2 * a][2 * b + 1] = int(std::lround(s * K[a + b][h - a + b]));
                    out.k[16 + p][2 * a + 1][2 * b] = int(std::lround(s * K[a + b][h - a + b - 1]));
                } else {
                    out.k[16 + p][2 * a][2 * b] = int(std::lround(s * K[a + b][h - a + b - 1]));
                    out.k[16 + p][2 * a + 1][2 * b + 1] = int(std::lround(s * K[a + b + 1][h - a + b - 1]));
                }
            }
        // Red/blue phase p: dx by p % 4, dy by p / 4.
        auto w2 = [&](double t) { return sinc(pi * t * 0.5 / (4.0 / 3.0)) * sinc(pi * t * sharpRB / (T + 1)); };
        std::vector<double> rb;
        // Red and blue samples lie two mosaic pixels apart, so steps of 2 give h positions per
        // axis. Their weights are stored densely in the top left h x h corner, without the gaps of
        // the green tables.
        for (int i = 0; i < T - 1; i += 2)
            for (int j = 0; j < T - 1; j += 2) rb.push_back(w2(i - h + 2.0 + dys[p / 4]) * w2(j - h + 2.0 - dxs[p % 4]));
        const double s2 = scaleFor(rb);
        for (int a = 0; a < h; ++a)
            for (int b = 0; b < h; ++b) out.k[p][a][b] = int(std::lround(s2 * rb[size_t(a * h + b)]));
    }
    return out;
}

TEST(HighSpeedA, KernelsFollowTheirFormulasAndSettleTheirSumOnTheLargestWeight) {
    // The scale search can end off 4096 (taps 8 at sharpness 1.0 leave 8 green and 4 red/blue kernels at
    // 4095 or 4094, a 4 x 4 pattern on flat fields); the remainder then goes onto the largest weight.
    int settled = 0;
    // These tap counts have an even half, so evenHalf() is 0 throughout.
    for (const int taps : {4, 8, 12, 16})
        for (const double sharp : {1.0, 1.5}) {
            Debayer_HighSpeed_A k;
            k.setTaps(uint16_t(taps));
            k.setSharpnessG(sharp);
            k.setSharpnessRB(sharp);
            k.buildTables();
            const ModelKernels m = modelKernels(taps, sharp, sharp);
            for (int p = 0; p < 32; ++p) {
                int sum = 0, largest = 0, differing = 0;
                for (int a = 0; a < 16; ++a)
                    for (int b = 0; b < 16; ++b) {
                        sum += m.k[p][a][b];
                        largest = std::max(largest, std::abs(m.k[p][a][b]));
                    }
                for (int a = 0; a < 16; ++a)
                    for (int b = 0; b < 16; ++b) {
                        // Matching weights need no further check. A differing one must have the
                        // largest magnitude and carry the whole remainder: a model sum of 4094
                        // adds 2 to it. Only the magnitude is compared, so among equally large
                        // weights any may be chosen.
                        if (k.kernelA(p, a, b) == m.k[p][a][b]) continue;
                        ++differing;
                        EXPECT_EQ(largest, std::abs(m.k[p][a][b])) << taps << " " << sharp << " kernel " << p;
                        EXPECT_EQ(m.k[p][a][b] + 4096 - sum, k.kernelA(p, a, b)) << taps << " " << sharp << " kernel " << p;
                    }
                EXPECT_EQ(sum == 4096 ? 0 : 1, differing) << taps << " " << sharp << " kernel " << p;
                settled += differing;
            }
        }
    EXPECT_GT(settled, 0); // the cases above include searches that miss
}

TEST(HighSpeedA, FlatFieldsKeepTheirValueInEveryOutputPixel) {
    // Sizes not a multiple of 6 get a partial last block, written whole.
    const int sizes[][2] = {{6, 6}, {12, 6}, {14, 10}, {8, 20}, {2, 2}};
    for (const auto& s : sizes)
        for (uint16_t taps : {4, 5, 6, 7, 8, 11, 12, 16}) {
            const int W = s[0], H = s[1];
            auto k = filled(W, H, taps, [&](int, int) { return 0; });
            // One object runs repeatedly with only plane 0 rewritten, so results left from the
            // previous value would be noticed.
            for (int v : {0, 1234, 65535}) {
                PlaneView m = k->plane(0);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) m.at(y, x) = uint16_t(v);
                ASSERT_TRUE(k->runImage());
                // Partial blocks round up to a whole one: H = 14 gives 4 * (19 / 6) = 12 rows and
                // W = 10 would give 8 columns.
                EXPECT_EQ(4 * ((H + 5) / 6), k->outputRows());
                EXPECT_EQ(4 * ((W + 5) / 6), k->outputCols());
                for (int c = 1; c <= 3; ++c) {
                    const PlaneView out = k->plane(c);
                    ASSERT_EQ(k->outputRows(), out.rows);
                    for (int y = 0; y < out.rows; ++y)
                        for (int x = 0; x < out.cols; ++x)
                            ASSERT_EQ(v, out.at(y, x)) << W << "x" << H << " taps " << taps << " plane " << c;
                }
            }
        }
}

TEST(HighSpeedA, UniformColourMosaicsComeOutFlatToTheEdges) {
    // Taps reaching beyond the mosaic read it mirrored, so they stay on their colour's lattice up to the
    // last row and column, also in a partial last block and in mosaics narrower than the footprint.
    const int colours[][3] = {{1000, 2000, 3000}, {65535, 0, 30000}, {7, 65535, 12}};
    const int sizes[][2] = {{48, 36}, {50, 40}, {8, 6}, {2, 4}};
    for (const auto& size : sizes)
        for (const auto& colour : colours)
            for (uint16_t taps : {4, 7, 8, 10, 16}) {
                const int W = size[0], H = size[1];
                auto k = filled(W, H, taps, [&](int y, int x) { return colour[siteColour(y, x)]; });
                ASSERT_TRUE(k->runImage());
                for (int c = 0; c < 3; ++c) {
                    const PlaneView out = k->plane(c + 1);
                    for (int y = 0; y < out.rows; ++y)
                        for (int x = 0; x < out.cols; ++x)
                            ASSERT_EQ(colour[c], out.at(y, x)) << W << "x" << H << " taps " << taps << " plane " << c
                                                               << " (" << y << "," << x << ")";
                }
            }
}

TEST(HighSpeedA, BordersReadTheMosaicMirrored) {
    // The mosaic inside a copy of itself mirrored 12 samples outwards (about its first and last row and
    // column, which are not repeated): 12 samples are two 6-sample blocks and keep the Bayer phase, so
    // every output of the mosaic is the output 8 rows and columns further in of the larger one.
    const int W = 30, H = 24, m = 12;
    Noise n(11);
    std::vector<int> mosaic(size_t(W * H));
    for (int& v : mosaic) v = n.next(65535);
    // Reflection about the first and last sample keeps the parity of the index: -3 becomes 3, and
    // for a length of 24 index 25 becomes 21. Red thus stays on red sites. One reflection is
    // enough as the margin of 12 is shorter than either side.
    auto reflect = [](int i, int len) { return i < 0 ? -i : (i >= len ? 2 * (len - 1) - i : i); };
    for (uint16_t taps : {4, 8, 12, 16}) {
        auto k = filled(W, H, taps, [&](int y, int x) { return mosaic[size_t(y * W + x)]; });
        auto big = filled(W + 2 * m, H + 2 * m, taps, [&](int y, int x) {
            return mosaic[size_t(reflect(y - m, H) * W + reflect(x - m, W))];
        });
        ASSERT_TRUE(k->runImage());
        ASSERT_TRUE(big->runImage());
        for (int c = 1; c <= 3; ++c)
            for (int y = 0; y < k->outputRows(); ++y)
                for (int x = 0; x < k->outputCols(); ++x)
                    ASSERT_EQ(big->plane(c).at(y + 8, x + 8), k->plane(c).at(y, x))
                        << "taps " << taps << " plane " << c << " (" << y << "," << x << ")";
    }
}

TEST(HighSpeedA, SixBySixGivesFourByFour) {
    auto k = filled(6, 6, 8, [](int, int) { return 500; });
    ASSERT_TRUE(k->runImage());
    EXPECT_EQ(4, k->outputRows());
    EXPECT_EQ(4, k->outputCols());
    auto wide = filled(12, 6, 8, [](int, int) { return 500; });
    ASSERT_TRUE(wide->runImage());
    EXPECT_EQ(4, wide->outputRows());
    EXPECT_EQ(8, wide->outputCols());
}

TEST(HighSpeedA, FramesWiderThan4096AreSizedFromTheImage) {
    auto k = filled(4104, 6, 8, [](int y, int x) { return 1000 * (siteColour(y, x) + 1); });
    ASSERT_TRUE(k->runImage());
    EXPECT_EQ(2736, k->outputCols());
    // Both ends of the row are checked, up to the last column 2735 = 4104 / 6 * 4 - 1.
    for (int c : {0, 2})
        for (int y = 0; y < k->outputRows(); ++y) {
            ASSERT_EQ(1000 * (c + 1), k->plane(c + 1).at(y, 2735));
            ASSERT_EQ(1000 * (c + 1), k->plane(c + 1).at(y, 0));
            ASSERT_EQ(1000 * (c + 1), k->plane(c + 1).at(y, 2730));
        }
}

// Every output sample of a noisy mosaic is the one sample() gives at the position the advance tables
// reach (6 mosaic pixels per 4 outputs on every lattice).
TEST(HighSpeedA, FilterEqualsSampleAtEveryPosition) {
    const int W = 40, H = 30;
    Noise n(8);
    std::vector<int> mosaic(size_t(W * H));
    for (int& v : mosaic) v = n.next(65535);
    for (uint16_t taps : {4, 6, 8, 9, 16}) {
        auto k = filled(W, H, taps, [&](int y, int x) { return mosaic[size_t(y * W + x)]; });
        ASSERT_TRUE(k->runImage());
        const bool even = k->evenHalf() != 0;
        // An entry is the step taken after an output. The tables e and f add up to 3 per 4
        // outputs, counted on the red and blue lattices with their spacing of 2, and g adds up to
        // 6 single pixels, so each colour moves 6 mosaic pixels per block. With e, outputs 0 and 1
        // share a lattice position and differ only in phase.
        const int e[4] = {0, 1, 1, 1}, f[4] = {1, 1, 0, 1}, g[4] = {1, 2, 1, 2};
        // Red and blue mirror each other: red uses advR for rows and advB for columns, blue the
        // reverse. An odd half of the taps swaps the tables, which is what the case of 6 taps
        // covers.
        const int* advR = even ? f : e; // row advances; the column advances are the other table
        const int* advB = even ? e : f;
        int pos[3][2] = {}; // rows of red, green, blue
        for (int oy = 0; oy < k->outputRows(); ++oy) {
            const int i = oy % 4;
            int cols[3] = {0, 0, 0};
            for (int ox = 0; ox < k->outputCols(); ++ox) {
                const int j = ox % 4, ph = 4 * i + j;
                ASSERT_EQ(k->sample(k->phaseR(ph), 0, pos[0][0], cols[0]), k->plane(1).at(oy, ox)) << taps;
                ASSERT_EQ(k->sample(k->phaseG(ph), 1, pos[1][0], cols[1]), k->plane(2).at(oy, ox)) << taps;
                ASSERT_EQ(k->sample(k->phaseB(ph), 2, pos[2][0], cols[2]), k->plane(3).at(oy, ox)) << taps;
                cols[0] += advB[j];
                cols[1] += g[j];
                cols[2] += advR[j];
            }
            pos[0][0] += advR[i];
            pos[1][0] += g[i];
            pos[2][0] += advB[i];
        }
    }
}

// The form is chosen with the object: AVX2 exactly where the foundation says the kernels may use it,
// scalar once SIMD is refused; both give the same planes, so this compares the two forms for real
// wherever the processor has AVX2.
TEST(HighSpeedA, ChoosesItsFormOnceAndBothFormsAgree) {
    const int W = 64, H = 36;
    Noise n(21);
    std::vector<int> mosaic(size_t(W * H));
    for (int& v : mosaic) v = n.next(65535);
    for (uint16_t taps : {4, 8, 10, 16}) {
        auto vec = filled(W, H, taps, [&](int y, int x) { return mosaic[size_t(y * W + x)]; });
        auto scalar = filled(W, H, taps, [&](int y, int x) { return mosaic[size_t(y * W + x)]; });
        EXPECT_EQ(Vexa::Platform::cpuFeatures().avx2, vec->usesAvx2());
        scalar->setSimdAllowed(false);
        EXPECT_FALSE(scalar->usesAvx2());
        ASSERT_TRUE(vec->runImage());
        ASSERT_TRUE(scalar->runImage());
        EXPECT_EQ(Vexa::Platform::cpuFeatures().avx2, vec->usesAvx2()); // a run does not change it
        for (int c = 1; c <= 3; ++c)
            for (int y = 0; y < vec->outputRows(); ++y)
                for (int x = 0; x < vec->outputCols(); ++x)
                    ASSERT_EQ(scalar->plane(c).at(y, x), vec->plane(c).at(y, x)) << "taps " << taps << " plane " << c;
        // Refusal is not final: allowing SIMD again brings back the detected form.
        scalar->setSimdAllowed(true);
        EXPECT_EQ(Vexa::Platform::cpuFeatures().avx2, scalar->usesAvx2());
    }
}

TEST(HighSpeedA, RampStaysMonotone) {
    auto k = filled(48, 12, 8, [](int, int x) { return 200 + 300 * x; });
    ASSERT_TRUE(k->runImage());
    for (int c = 1; c <= 3; ++c)
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 28; ++x) ASSERT_LE(k->plane(c).at(y, x - 1), k->plane(c).at(y, x)) << c << " " << x;
}

TEST(HighSpeedA, StripesWithContextEqualTheWholeImage) {
    const int W = 24, H = 60;
    Noise n(4);
    std::vector<int> mosaic(size_t(W * H));
    for (int& v : mosaic) v = n.next(65535);
    auto value = [&](int y, int x) { return mosaic[size_t(y * W + x)]; };
    for (uint16_t taps : {4, 8, 16}) {
        auto whole = filled(W, H, taps, value);
        ASSERT_TRUE(whole->runImage());
        // Rounds taps + 6 up to a multiple of 6: 4 taps give 12 rows, 8 give 18 and 16 give 24.
        // Whole blocks are needed since runStripe refuses other context heights and the output
        // phase repeats every 6 rows.
        const int overlap = ((taps + 11) / 6) * 6;
        for (int first = 0; first < H; first += 12) {
            const int count = std::min(12, H - first);
            // Context ends at the image border. There the stripe's own edge is the image's edge,
            // so mirroring reads the same samples as in the whole run.
            const int above = std::min(overlap, first), below = std::min(overlap, H - first - count);
            auto k = filled(W, above + count + below, taps, [&](int y, int x) { return value(first - above + y, x); });
            ASSERT_TRUE(k->runStripe(above, count));
            for (int c = 1; c <= 3; ++c)
                for (int y = 0; y < 4 * count / 6; ++y)
                    for (int x = 0; x < k->outputCols(); ++x)
                        ASSERT_EQ(whole->plane(c).at(4 * first / 6 + y, x), k->plane(c).at(y, x))
                            << "taps " << taps << " stripe " << first << " plane " << c;
        }
    }
}

TEST(HighSpeedA, RefusesWhatItCannotRun) {
    ErrorCapture capture;
    Debayer_HighSpeed_A k;
    // Without a size there is nothing to run. The refused sizes that follow must not allocate
    // either, hence the null plane 0.
    EXPECT_FALSE(k.runImage());
    EXPECT_FALSE(k.runStripe(0, 6));
    EXPECT_FALSE(k.setSize(1, 6));
    EXPECT_FALSE(k.setSize(6, 70000));
    EXPECT_EQ(nullptr, k.plane(0).data);
    ASSERT_TRUE(k.setSize(12, 24));
    EXPECT_FALSE(k.runStripe(3, 6));  // context not a multiple of 6
    EXPECT_FALSE(k.runStripe(18, 12)); // beyond the mosaic
    // 18 + 6 = 24 just reaches the last mosaic row, so the limit itself is allowed. The run also
    // shows that earlier refusals leave the object usable.
    EXPECT_TRUE(k.runStripe(18, 6));
    EXPECT_NE(std::string::npos, capture.all().find("not supported"));
    EXPECT_NE(std::string::npos, capture.all().find("does not fit"));
}

} // namespace
