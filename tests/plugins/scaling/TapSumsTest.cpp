#include "plugins/scaling/TapSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "ScalingFixtures.h"
#include "foundation/platform/CpuFeatures.h"
#include "plugins/scaling/DownSampleXtoY.h"
#include "plugins/scaling/downscale/DownScale3to2.h"

namespace {

using scalingtest::Image16;

std::vector<TapSums::Isa> simdForms()
{
    std::vector<TapSums::Isa> forms;
    if (TapSums::bestIsa() >= TapSums::Isa::Sse41) forms.push_back(TapSums::Isa::Sse41);
    if (TapSums::bestIsa() >= TapSums::Isa::Avx2) forms.push_back(TapSums::Isa::Avx2);
    if (TapSums::bestIsa() >= TapSums::Isa::Avx512) forms.push_back(TapSums::Isa::Avx512);
    return forms;
}

// Samples with the extremes mixed in, so that the clamps and the x - 32768 offset are exercised.
std::vector<uint16_t> samples(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned r = gen();
        v[i] = (r % 7 == 0) ? 65535 : (r % 11 == 0) ? 0 : static_cast<uint16_t>(r >> 8);
    }
    return v;
}

const std::vector<std::vector<int>> kKernels = {
    {139, -678, 518, 4138, 518, -678, 139},
    {-221, 272, -912, 602, 4614, 602, -912, 272, -221},
    {85, -130, -115, 3129, 1507, -540, 160},
    {-46, 26, -18, -304, 758, 544, -489, 48, -7},
    {3, -1, 4},
    {4096},
};

TEST(TapSums, WeightedRowsFormsAgreeBitForBit)
{
    const int counts[] = {0, 1, 7, 8, 15, 16, 17, 33, 100};
    for (const std::vector<int>& w : kKernels) {
        const int n = static_cast<int>(w.size());
        for (int shift : {9, 12}) {
            for (int count : counts) {
                std::vector<std::vector<uint16_t>> lines;
                std::vector<const uint16_t*> rows;
                for (int t = 0; t < n; ++t) lines.push_back(samples(static_cast<size_t>(count) + 1, 40u + t));
                for (int t = 0; t < n; ++t) rows.push_back(lines[static_cast<size_t>(t)].data());
                std::vector<uint16_t> want(static_cast<size_t>(count) + 1, 7);
                std::vector<uint16_t> sse(want), avx(want);
                TapSums::weightedRowsScalar(want.data(), rows.data(), w.data(), n, shift, count);
                if (TapSums::bestIsa() >= TapSums::Isa::Sse41) {
                    TapSums::weightedRowsSse41(sse.data(), rows.data(), w.data(), n, shift, count);
                    EXPECT_EQ(want, sse) << "taps " << n << " count " << count << " shift " << shift;
                }
                if (TapSums::bestIsa() >= TapSums::Isa::Avx2) {
                    TapSums::weightedRowsAvx2(avx.data(), rows.data(), w.data(), n, shift, count);
                    EXPECT_EQ(want, avx) << "taps " << n << " count " << count << " shift " << shift;
                }
                // Nothing beyond count is touched.
                EXPECT_EQ(7, want[static_cast<size_t>(count)]);
            }
        }
    }
}

TEST(TapSums, SimdExactRefusesTapsThatCouldOverflow)
{
    const int big[] = {40000, -30000};
    const int wide[] = {30000, -30000, 30000};
    EXPECT_TRUE(TapSums::simdExact(kKernels[1].data(), 9));
    EXPECT_FALSE(TapSums::simdExact(big, 2));
    EXPECT_FALSE(TapSums::simdExact(wide, 3));
    EXPECT_FALSE(TapSums::simdExact(big, 0));
}

TEST(TapSums, Pairs3to2AgreesWithItsDefinitionOnAllLineLengths)
{
    const int* k7 = kKernels[2].data();
    const int k7b[] = {160, -540, 1507, 3129, -115, -130, 85};
    const int* k9 = kKernels[3].data();
    const int k9r[] = {-7, 48, -489, 544, 758, -304, -18, 26, -46};
    for (TapSums::Isa isa : simdForms()) {
        for (int L = 1; L <= 3100; L = L < 40 ? L + 1 : L * 2 + 1) {
            const std::vector<uint16_t> x = samples(static_cast<size_t>(L), static_cast<unsigned>(L));
            for (int outCount : {2 * L / 3, 2 * ((2 * L / 3) / 2), (2 * L / 3) + 3}) {
                std::vector<uint16_t> want(static_cast<size_t>(outCount) + 1, 9), got(want);
                TapSums::pairs3to2Scalar(want.data(), outCount, x.data(), L, k7, -3, k7b, -2, 7, 12);
                TapSums::pairs3to2(got.data(), outCount, x.data(), L, k7, -3, k7b, -2, 7, 12, isa);
                EXPECT_EQ(want, got) << "7 taps, L " << L << " outputs " << outCount;
                TapSums::pairs3to2Scalar(want.data(), outCount, x.data(), L, k9, -4, k9r, -2, 9, 9);
                TapSums::pairs3to2(got.data(), outCount, x.data(), L, k9, -4, k9r, -2, 9, 9, isa);
                EXPECT_EQ(want, got) << "9 taps, L " << L << " outputs " << outCount;
            }
        }
    }
}

TEST(TapSums, PolyphaseWindowsFormsAgreeBitForBit)
{
    // Ratios with many, few and single phases; starts and ends off the phase period and off the
    // eight-window blocks, and stretches shorter than one block.
    const int ratios[][2] = {{45, 32}, {5, 4}, {16, 9}, {15, 4}, {2, 1}, {7, 5}};
    const int stretches[][2] = {{6, 440}, {7, 8}, {9, 16}, {13, 171}, {40, 43}};
    for (const auto& ratio : ratios) {
        const int X = ratio[0], Y = ratio[1];
        for (int taps : {7, 9}) {
            FilterKernel kernel;
            ASSERT_EQ(1, kernel.build(taps, X, Y, 300, 0));
            std::vector<const int*> rows;
            for (int p = 0; p < Y; ++p) rows.push_back(kernel.getRow(p));
            const int h = taps / 2;
            for (const auto& stretch : stretches) {
                const int j0 = stretch[0], j1 = stretch[1];
                // Every window from source h on, with 16 samples of room behind the last.
                const std::vector<uint16_t> x = samples(static_cast<size_t>(j1) * X / Y + 32, 5u + j0);
                if (static_cast<long long>(j0) * X / Y < h) continue;
                std::vector<uint16_t> want(static_cast<size_t>(j1 - j0) + 1, 3), sse(want), avx(want);
                TapSums::polyphaseWindowsScalar(want.data(), x.data(), j0, j1, X, Y, rows.data(), taps, h, 12);
                if (TapSums::bestIsa() >= TapSums::Isa::Sse41) {
                    TapSums::polyphaseWindowsSse41(sse.data(), x.data(), j0, j1, X, Y, rows.data(), taps, h, 12);
                    EXPECT_EQ(want, sse) << X << ":" << Y << " " << taps << " taps " << j0 << ".." << j1;
                }
                if (TapSums::bestIsa() >= TapSums::Isa::Avx2) {
                    TapSums::polyphaseWindowsAvx2(avx.data(), x.data(), j0, j1, X, Y, rows.data(), taps, h, 12);
                    EXPECT_EQ(want, avx) << X << ":" << Y << " " << taps << " taps " << j0 << ".." << j1;
                }
            }
        }
    }
}

TEST(TapSums, LimiterFormsAgreeBitForBit)
{
    // Random values, limits and strengths with the range ends, multiples of eight and the caps mixed
    // in, so that both sides of the limiter and the rounding of 7 mn / 8 and 9 mx / 8 are exercised.
    std::mt19937 gen(11);
    const auto pick = [&gen]() -> int {
        const unsigned k = gen() % 8;
        if (k == 0) return 0;
        if (k == 1) return 65535;
        if (k == 2) return static_cast<int>(gen() % 8192) * 8;
        return static_cast<int>(gen() % 65536);
    };
    const int count = 1000;
    std::vector<uint16_t> r(count), mn(count), mx(count), g(count);
    for (int i = 0; i < count; ++i) {
        int a = pick();
        int b = pick();
        if (a > b) std::swap(a, b);
        mn[i] = static_cast<uint16_t>(a);
        mx[i] = static_cast<uint16_t>(b);
        const unsigned k = gen() % 4;
        g[i] = static_cast<uint16_t>(k == 0 ? 0 : k == 1 ? 1023 : gen() % 1024);
        r[i] = static_cast<uint16_t>(pick());
    }
    for (int n : {0, 1, 15, 16, 17, 999, 1000}) {
        std::vector<uint16_t> want(static_cast<size_t>(count) + 1, 5), got(want);
        TapSums::limitSamplesScalar(want.data(), r.data(), mn.data(), mx.data(), g.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(TapSums::limitedSample(r[i], mn[i], mx[i], g[i]), want[static_cast<size_t>(i)]);
        if (TapSums::bestIsa() >= TapSums::Isa::Avx2) {
            TapSums::limitSamplesAvx2(got.data(), r.data(), mn.data(), mx.data(), g.data(), n);
            EXPECT_EQ(want, got) << "count " << n;
        }
        if (TapSums::bestIsa() >= TapSums::Isa::Avx512) {
            std::vector<uint16_t> wide(want.size(), 5);
            TapSums::limitSamplesAvx512(wide.data(), r.data(), mn.data(), mx.data(), g.data(), n);
            EXPECT_EQ(want, wide) << "count " << n;
        }
        // In place, as the horizontal pass runs it.
        std::vector<uint16_t> inPlace(r);
        TapSums::limitSamples(inPlace.data(), inPlace.data(), mn.data(), mx.data(), g.data(), n, TapSums::bestIsa());
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + n, inPlace.begin())) << "count " << n;
    }
}

TEST(TapSums, LimiterFormsAgreeOnEveryOvershootOfAFewRanges)
{
    // Every overshoot distance below a low and above a high limit (9 mx / 8 above 65535, 7 mn / 8
    // not a multiple of eight), with edge strengths across 0 .. 1023: the rounding of both sides.
    if (TapSums::bestIsa() < TapSums::Isa::Avx2) GTEST_SKIP() << "no AVX2 form on this processor";
    std::vector<uint16_t> r, mn, mx, g;
    for (int strength = 0; strength <= 1023; strength += strength < 8 || strength > 1015 ? 1 : 31) {
        // From 7 mn / 8 = 50750 on below, everything above.
        for (int v = 50740; v < 65536; ++v) {
            const bool below = v < 58001;
            if (!below && v <= 60000) continue;
            r.push_back(static_cast<uint16_t>(v));
            mn.push_back(static_cast<uint16_t>(below ? 58001 : 100));
            mx.push_back(static_cast<uint16_t>(below ? 65535 : 60000));
            g.push_back(static_cast<uint16_t>(strength));
        }
    }
    const int count = static_cast<int>(r.size());
    std::vector<uint16_t> want(r.size()), got(r.size());
    TapSums::limitSamplesScalar(want.data(), r.data(), mn.data(), mx.data(), g.data(), count);
    for (TapSums::Isa isa : simdForms()) {
        if (isa == TapSums::Isa::Sse41) continue;
        std::fill(got.begin(), got.end(), 0);
        if (isa == TapSums::Isa::Avx2)
            TapSums::limitSamplesAvx2(got.data(), r.data(), mn.data(), mx.data(), g.data(), count);
        else
            TapSums::limitSamplesAvx512(got.data(), r.data(), mn.data(), mx.data(), g.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(want[static_cast<size_t>(i)], got[static_cast<size_t>(i)])
                << "r " << r[static_cast<size_t>(i)] << " g " << g[static_cast<size_t>(i)] << " isa "
                << static_cast<int>(isa);
    }
}

// Every edge strength with every overshoot distance either side can have (below: up to an eighth of
// 65535 under mn = 65535; above: up to 7281 over mx = 58254, where 9 mx / 8 meets 65535), so that
// each form's division by 1023 is checked on its whole domain.
TEST(TapSums, LimiterFormsAgreeOnEveryStrengthAndOvershoot) {
    std::vector<uint16_t> r, mn, mx, g;
    for (int d = 0; d <= 8192; ++d) {
        r.push_back(static_cast<uint16_t>(65535 - d));
        mn.push_back(65535);
        mx.push_back(65535);
    }
    for (int d = 1; d <= 7281; ++d) {
        r.push_back(static_cast<uint16_t>(58254 + d));
        mn.push_back(0);
        mx.push_back(58254);
    }
    const int count = static_cast<int>(r.size());
    std::vector<uint16_t> want(r.size()), got(r.size());
    g.resize(r.size());
    for (int strength = 0; strength <= 1023; ++strength) {
        std::fill(g.begin(), g.end(), static_cast<uint16_t>(strength));
        TapSums::limitSamplesScalar(want.data(), r.data(), mn.data(), mx.data(), g.data(), count);
        for (TapSums::Isa isa : simdForms()) {
            if (isa == TapSums::Isa::Sse41) continue;
            std::fill(got.begin(), got.end(), 0);
            TapSums::limitSamples(got.data(), r.data(), mn.data(), mx.data(), g.data(), count, isa);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(want[static_cast<size_t>(i)], got[static_cast<size_t>(i)])
                    << "r " << r[static_cast<size_t>(i)] << " g " << strength << " isa " << static_cast<int>(isa);
        }
    }
}

TEST(TapSums, LimitedRowsAndWindowStatsFormsAgreeBitForBit)
{
    const int counts[] = {0, 1, 15, 16, 17, 31, 32, 33, 65, 100};
    for (const std::vector<int>& w : kKernels) {
        const int n = static_cast<int>(w.size());
        if (n % 2 == 0) continue;
        for (int count : counts) {
            // Blocks of one value with the extremes among them give windows that straddle edges.
            std::vector<uint16_t> line = samples(static_cast<size_t>(count + n), 70u + n);
            for (size_t i = 0; i < line.size(); ++i) line[i] = line[i / 5 * 5];
            std::vector<std::vector<uint16_t>> lines;
            std::vector<const uint16_t*> rows;
            for (int t = 0; t < n; ++t) lines.push_back(samples(static_cast<size_t>(count) + 1, 90u + t + count));
            for (int t = 0; t < n; ++t)
                rows.push_back(t % 3 == 0 ? line.data() + t : lines[static_cast<size_t>(t)].data());
            std::vector<uint16_t> want(static_cast<size_t>(count) + 1, 7), got(want);
            TapSums::limitedRowsScalar(want.data(), rows.data(), w.data(), n, 12, count);
            std::vector<uint16_t> mn(want), mx(want), g(want), mn2(want), mx2(want), g2(want);
            TapSums::windowStatsScalar(mn.data(), mx.data(), g.data(), line.data(), n, count);
            if (TapSums::bestIsa() >= TapSums::Isa::Avx2) {
                TapSums::limitedRowsAvx2(got.data(), rows.data(), w.data(), n, 12, count);
                EXPECT_EQ(want, got) << "taps " << n << " count " << count;
                TapSums::windowStatsAvx2(mn2.data(), mx2.data(), g2.data(), line.data(), n, count);
                EXPECT_EQ(mn, mn2) << "taps " << n << " count " << count;
                EXPECT_EQ(mx, mx2) << "taps " << n << " count " << count;
                EXPECT_EQ(g, g2) << "taps " << n << " count " << count;
            }
            if (TapSums::bestIsa() >= TapSums::Isa::Avx512) {
                std::vector<uint16_t> wide(want.size(), 7);
                TapSums::limitedRowsAvx512(wide.data(), rows.data(), w.data(), n, 12, count);
                EXPECT_EQ(want, wide) << "taps " << n << " count " << count;
            }
            EXPECT_EQ(7, want[static_cast<size_t>(count)]);
            EXPECT_EQ(7, g[static_cast<size_t>(count)]);
        }
    }
    // The window statistics are those the limiter defines.
    const uint16_t window[] = {1000, 1000, 1000, 1000, 5000, 5000, 5000};
    uint16_t mn = 0, mx = 0, g = 0;
    TapSums::windowStats(&mn, &mx, &g, window, 7, 1, TapSums::bestIsa());
    EXPECT_EQ(1000, mn);
    EXPECT_EQ(5000, mx);
    EXPECT_EQ(1023, g);
}

// The limiter's strength comes from Lsum - Rsum: windows whose difference lies around the saturation
// of 16 bits (+-32768) and around the strength's end (+-4092 .. 4096), each over a centre that
// overshoots, give the scalar values in every form.
TEST(TapSums, LimitedRowsAgreeAtEveryEdgeStrengthBoundary) {
    std::vector<int> edges;
    for (int e = 32700; e <= 32840; ++e) edges.push_back(e);
    for (int e = 4080; e <= 4104; ++e) edges.push_back(e);
    for (int e : {0, 1, 2, 3, 4, 65535, 76000}) edges.push_back(e);
    const size_t k = edges.size();
    for (size_t i = 0; i < k; ++i) edges.push_back(-edges[i]);
    const int count = static_cast<int>(edges.size());
    std::vector<std::vector<uint16_t>> lines(7, std::vector<uint16_t>(edges.size()));
    for (size_t c = 0; c < edges.size(); ++c) {
        // Right taps 40000 each, the left ones share 120000 + e, the centre stands above them all.
        const int left = 120000 + edges[c];
        lines[0][c] = static_cast<uint16_t>(left / 3);
        lines[1][c] = static_cast<uint16_t>(left / 3);
        lines[2][c] = static_cast<uint16_t>(left - 2 * (left / 3));
        lines[3][c] = 65000;
        for (int t = 4; t < 7; ++t) lines[static_cast<size_t>(t)][c] = 40000;
    }
    std::vector<const uint16_t*> rows;
    for (const auto& line : lines) rows.push_back(line.data());
    const std::vector<int> w = {-200, 100, -500, 5296, -500, 100, -200};
    std::vector<uint16_t> want(edges.size());
    TapSums::limitedRowsScalar(want.data(), rows.data(), w.data(), 7, 12, count);
    if (TapSums::bestIsa() >= TapSums::Isa::Avx2) {
        std::vector<uint16_t> got(edges.size());
        TapSums::limitedRowsAvx2(got.data(), rows.data(), w.data(), 7, 12, count);
        EXPECT_EQ(want, got);
    }
    if (TapSums::bestIsa() >= TapSums::Isa::Avx512) {
        std::vector<uint16_t> got(edges.size());
        TapSums::limitedRowsAvx512(got.data(), rows.data(), w.data(), 7, 12, count);
        EXPECT_EQ(want, got);
    }
}

// The windows of one line one sample apart: the AVX-512 form of nine taps shares the sums of four
// neighbours between windows and looks one block ahead, so lengths around its blocks and its
// look-ahead's end matter. A line of steps (the heights about where the edge strength reaches its
// end and where Lsum - Rsum saturates 16 bits) between runs of one value, exactly as long as the
// windows read, gives the scalar values in every form and nothing written past the outputs.
TEST(TapSums, LimitedLineFormsAgreeWithLimitedRowsOfTheLine) {
    const int counts[] = {0, 1, 31, 32, 33, 58, 59, 60, 63, 64, 65, 90, 91, 92, 123, 124, 125, 200, 2872};
    const int heights[] = {1022, 1023, 1024, 1025, 1364, 1365, 2046, 8191, 8192, 8193, 30000, 65535};
    std::vector<TapSums::Isa> forms = simdForms();
    forms.push_back(TapSums::Isa::Scalar);
    for (const std::vector<int>& w : kKernels) {
        const int n = static_cast<int>(w.size());
        if (n % 2 == 0) continue;
        for (int count : counts) {
            std::mt19937 gen(static_cast<unsigned>(count * 16 + n));
            const std::vector<uint16_t> noisy = samples(static_cast<size_t>(count + n - 1), 300u + count);
            std::vector<uint16_t> line(noisy.size());
            int level = 20000;
            for (size_t i = 0; i < line.size();) {
                const int h = heights[gen() % (sizeof(heights) / sizeof(heights[0]))];
                level = (gen() % 2 == 0 && level + h <= 65535) || level - h < 0 ? level + h : level - h;
                const size_t run = 1 + gen() % 6;
                for (size_t k = 0; k < run && i < line.size(); ++k, ++i)
                    line[i] = gen() % 9 == 0 ? noisy[i] : static_cast<uint16_t>(level);
            }
            std::vector<const uint16_t*> rows;
            for (int t = 0; t < n; ++t) rows.push_back(line.data() + t);
            std::vector<uint16_t> want(static_cast<size_t>(count) + 1, 7);
            TapSums::limitedRowsScalar(want.data(), rows.data(), w.data(), n, 12, count);
            for (TapSums::Isa isa : forms) {
                std::vector<uint16_t> got(want.size(), 7);
                TapSums::limitedLine(got.data(), line.data(), w.data(), n, 12, count, isa);
                EXPECT_EQ(want, got) << "taps " << n << " count " << count << " form " << static_cast<int>(isa);
            }
        }
    }
}

// The streamed stores start at the first 64-byte boundary of the output: every offset from one, with
// lengths around the block size, gives the scalar values and writes nothing outside the outputs.
TEST(TapSums, StreamedLimitedRowsAgreeAtEveryOutputAlignment) {
    const int counts[] = {1, 31, 32, 33, 63, 64, 95, 200};
    for (int k : {0, 1, 2, 3}) {
        const std::vector<int>& w = kKernels[static_cast<size_t>(k)];
        const int n = static_cast<int>(w.size());
        for (int count : counts) {
            std::vector<std::vector<uint16_t>> lines;
            std::vector<const uint16_t*> rows;
            for (int t = 0; t < n; ++t) lines.push_back(samples(static_cast<size_t>(count), 300u + t + count));
            for (int t = 0; t < n; ++t) rows.push_back(lines[static_cast<size_t>(t)].data());
            std::vector<uint16_t> want(static_cast<size_t>(count));
            TapSums::limitedRowsScalar(want.data(), rows.data(), w.data(), n, 12, count);
            for (TapSums::Isa isa : simdForms()) {
                for (int offset = 0; offset < 32; ++offset) {
                    alignas(64) uint16_t out[32 + 200 + 32];
                    std::fill(std::begin(out), std::end(out), uint16_t{7});
                    TapSums::limitedRowsStreamed(out + offset, rows.data(), w.data(), n, 12, count, isa);
                    TapSums::storeFence();
                    const std::vector<uint16_t> got(out + offset, out + offset + count);
                    EXPECT_EQ(want, got) << "taps " << n << " count " << count << " offset " << offset;
                    EXPECT_TRUE(std::all_of(out, out + offset, [](uint16_t v) { return v == 7; }));
                    EXPECT_TRUE(std::all_of(out + offset + count, std::end(out), [](uint16_t v) { return v == 7; }));
                }
            }
        }
    }
}

// Two output rows of a vertical pass at once, windows one or two rows apart, with a kernel row of
// their own each: the values of two single-row calls, for aligned and unaligned outputs (the latter
// take the single-row form), lengths around the block size, and nothing written past the outputs.
TEST(TapSums, LimitedRowPairsAgreeWithTwoSingleRows) {
    const int counts[] = {1, 31, 32, 33, 63, 64, 95, 200};
    const std::pair<int, int> kernelPairs[] = {{1, 3}, {3, 1}, {0, 2}, {2, 0}, {1, 1}};
    for (const auto& kp : kernelPairs) {
        const std::vector<int>& w0 = kKernels[static_cast<size_t>(kp.first)];
        const std::vector<int>& w1 = kKernels[static_cast<size_t>(kp.second)];
        const int n = static_cast<int>(w0.size());
        for (int step : {1, 2}) {
            for (int count : counts) {
                // Rows at a few levels with some noise and now and then an extreme: the windows of
                // the two outputs differ in their first and last rows, and overshoots of both signs
                // and of every strength occur.
                std::vector<std::vector<uint16_t>> lines;
                std::vector<const uint16_t*> rows;
                std::mt19937 gen(500u + static_cast<unsigned>(count * 4 + step));
                for (int t = 0; t < n + step; ++t) {
                    lines.emplace_back(static_cast<size_t>(count));
                    for (uint16_t& v : lines.back()) {
                        const unsigned r = gen();
                        v = r % 53 == 0 ? 65535 : r % 59 == 0 ? 0 : static_cast<uint16_t>(8000 * (r % 4) + (r >> 20));
                    }
                }
                for (auto& l : lines) rows.push_back(l.data());
                std::vector<uint16_t> want0(static_cast<size_t>(count)), want1(want0);
                TapSums::limitedRowsScalar(want0.data(), rows.data(), w0.data(), n, 12, count);
                TapSums::limitedRowsScalar(want1.data(), rows.data() + step, w1.data(), n, 12, count);
                std::vector<TapSums::Isa> forms = simdForms();
                forms.push_back(TapSums::Isa::Scalar);
                for (TapSums::Isa isa : forms) {
                    for (int offset : {0, 1, 32}) {
                        // Rows of 256 samples: both outputs 64-byte aligned at offsets 0 and 32.
                        alignas(64) uint16_t out[2][256];
                        for (auto& o : out) std::fill(std::begin(o), std::end(o), uint16_t{7});
                        TapSums::limitedRowPairStreamed(out[0] + offset, out[1] + offset, rows.data(), step, w0.data(),
                                                        w1.data(), n, 12, count, isa);
                        TapSums::storeFence();
                        const std::vector<uint16_t> got0(out[0] + offset, out[0] + offset + count);
                        const std::vector<uint16_t> got1(out[1] + offset, out[1] + offset + count);
                        EXPECT_EQ(want0, got0) << "taps " << n << " step " << step << " count " << count;
                        EXPECT_EQ(want1, got1) << "taps " << n << " step " << step << " count " << count;
                        for (const auto& o : out) {
                            EXPECT_TRUE(std::all_of(o, o + offset, [](uint16_t v) { return v == 7; }));
                            EXPECT_TRUE(
                                std::all_of(o + offset + count, std::end(o), [](uint16_t v) { return v == 7; }));
                        }
                    }
                }
            }
        }
    }
}

// Four output rows of a 1:1 vertical pass at once, windows one row apart, one kernel row: the values
// of four single-row calls, for aligned outputs and for outputs of which one is not (the single-row
// form then), lengths around the block size, nothing written past the outputs. Rows at a few levels
// with extremes give edge strengths of every size and sign; rows that ramp by a slope of their
// column's give small ones, where each window's Lsum - Rsum, taken from the one above, must be exact.
TEST(TapSums, LimitedRowQuadsAgreeWithFourSingleRows) {
    const int counts[] = {1, 31, 32, 33, 63, 64, 95, 200};
    for (int k : {0, 1}) {
        const std::vector<int>& w = kKernels[static_cast<size_t>(k)];
        const int n = static_cast<int>(w.size());
        for (bool ramps : {false, true}) {
            for (int count : counts) {
                std::vector<std::vector<uint16_t>> lines;
                std::mt19937 gen(700u + static_cast<unsigned>(count * 2 + ramps));
                for (int t = 0; t < n + 3; ++t) {
                    lines.emplace_back(static_cast<size_t>(count));
                    for (int c = 0; c < count; ++c) {
                        const unsigned r = gen();
                        uint16_t v = static_cast<uint16_t>(8000 * (r % 4) + (r >> 20));
                        if (r % 53 == 0) v = 65535;
                        if (r % 59 == 0) v = 0;
                        if (ramps) v = static_cast<uint16_t>(30000 + t * (c % 201 - 100) + (r & 63));
                        lines.back()[static_cast<size_t>(c)] = v;
                    }
                }
                std::vector<const uint16_t*> rows;
                for (auto& l : lines) rows.push_back(l.data());
                std::vector<std::vector<uint16_t>> want(4, std::vector<uint16_t>(static_cast<size_t>(count)));
                for (int q = 0; q < 4; ++q)
                    TapSums::limitedRowsScalar(want[static_cast<size_t>(q)].data(), rows.data() + q, w.data(), n, 12,
                                               count);
                std::vector<TapSums::Isa> forms = simdForms();
                forms.push_back(TapSums::Isa::Scalar);
                for (TapSums::Isa isa : forms) {
                    for (int offset : {0, 1, 32}) {
                        // Rows of 256 samples; the third output moves by offset, the others stay aligned.
                        alignas(64) uint16_t out[4][256];
                        for (auto& o : out) std::fill(std::begin(o), std::end(o), uint16_t{7});
                        uint16_t* outs[4] = {out[0], out[1], out[2] + offset, out[3]};
                        TapSums::limitedRowQuadStreamed(outs, rows.data(), w.data(), n, 12, count, isa);
                        TapSums::storeFence();
                        for (int q = 0; q < 4; ++q) {
                            const std::vector<uint16_t> got(outs[q], outs[q] + count);
                            EXPECT_EQ(want[static_cast<size_t>(q)], got)
                                << "taps " << n << " ramps " << ramps << " count " << count << " row " << q
                                << " offset " << offset;
                            const uint16_t* o = out[q];
                            const int from = q == 2 ? offset : 0;
                            EXPECT_TRUE(std::all_of(o, o + from, [](uint16_t v) { return v == 7; }));
                            EXPECT_TRUE(std::all_of(o + from + count, o + 256, [](uint16_t v) { return v == 7; }));
                        }
                    }
                }
            }
        }
    }
}

// Every vertical-pass form, streamed or stored as usual, with or without a table, writes the samples
// of the scalar sums, each mapped through the table when there is one (an irregular permutation, so
// that a sample missed, looked up twice or looked up before its final value shows), at lengths around
// the block size and a frame's width, outputs aligned or not, and nothing past the outputs.
TEST(TapSums, RowStoresGiveTheScalarSamplesMappedThroughTheTable) {
    std::vector<uint16_t> table(65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint32_t y = (v * 40503u + 12345u) & 0xffffu;
        table[v] = static_cast<uint16_t>(y ^ ((y >> 5) & 0x1f));
    }
    constexpr int kMaxCount = 2880;
    constexpr int kPad = 64;
    struct alignas(64) Line {
        uint16_t v[kMaxCount + 2 * kPad];
    };
    const int counts[] = {32, 33, 63, 64, 100, kMaxCount};
    // Two kernels of the same length: the pair's two outputs take one each.
    const std::pair<int, int> kernelPairs[] = {{0, 2}, {1, 3}};
    std::vector<TapSums::Isa> forms = simdForms();
    forms.push_back(TapSums::Isa::Scalar);
    std::vector<Line> out(4);
    for (const auto& kp : kernelPairs) {
        const std::vector<int>& w = kKernels[static_cast<size_t>(kp.first)];
        const std::vector<int>& w1 = kKernels[static_cast<size_t>(kp.second)];
        const int n = static_cast<int>(w.size());
        for (int count : counts) {
            std::vector<std::vector<uint16_t>> lines;
            std::mt19937 gen(900u + static_cast<unsigned>(count));
            for (int t = 0; t < n + 3; ++t) {
                lines.emplace_back(static_cast<size_t>(count));
                for (uint16_t& v : lines.back()) {
                    const unsigned r = gen();
                    v = r % 53 == 0 ? 65535 : r % 59 == 0 ? 0 : static_cast<uint16_t>(8000 * (r % 4) + (r >> 20));
                }
            }
            std::vector<const uint16_t*> rows;
            for (auto& l : lines) rows.push_back(l.data());
            // Per output row k: the quad's and the single-row sums from rows[k], the pair's second
            // row (w1) from rows[1] or rows[2], the plain weighted sums from rows[0].
            std::vector<std::vector<uint16_t>> limited(4, std::vector<uint16_t>(static_cast<size_t>(count)));
            for (int k = 0; k < 4; ++k)
                TapSums::limitedRowsScalar(limited[static_cast<size_t>(k)].data(), rows.data() + k, w.data(), n, 12,
                                           count);
            std::vector<std::vector<uint16_t>> second(3, std::vector<uint16_t>(static_cast<size_t>(count)));
            for (int step : {1, 2})
                TapSums::limitedRowsScalar(second[static_cast<size_t>(step)].data(), rows.data() + step, w1.data(), n,
                                           12, count);
            std::vector<uint16_t> weighted(static_cast<size_t>(count));
            TapSums::weightedRowsScalar(weighted.data(), rows.data(), w.data(), n, 12, count);
            for (TapSums::Isa isa : forms) {
                for (bool streamed : {true, false}) {
                    for (const uint16_t* lut :
                         {static_cast<const uint16_t*>(nullptr), static_cast<const uint16_t*>(table.data())}) {
                        const TapSums::RowStore store{streamed, lut};
                        for (int offset : {kPad, kPad + 1, kPad + 8}) {
                            uint16_t* outs[4];
                            for (int k = 0; k < 4; ++k) outs[k] = out[static_cast<size_t>(k)].v + offset;
                            const auto expect = [&](const char* form, int rowCount,
                                                    const std::vector<uint16_t>* const* want) {
                                TapSums::storeFence();
                                for (int k = 0; k < rowCount; ++k) {
                                    std::vector<uint16_t> mapped = *want[k];
                                    if (lut != nullptr)
                                        for (uint16_t& v : mapped) v = lut[v];
                                    const uint16_t* o = out[static_cast<size_t>(k)].v;
                                    EXPECT_EQ(mapped, std::vector<uint16_t>(o + offset, o + offset + count))
                                        << form << " taps " << n << " count " << count << " form "
                                        << static_cast<int>(isa) << " streamed " << streamed << " table "
                                        << (lut != nullptr) << " offset " << offset << " row " << k;
                                    EXPECT_TRUE(std::all_of(o, o + offset, [](uint16_t v) { return v == 7; }));
                                    EXPECT_TRUE(std::all_of(o + offset + count, o + kMaxCount + 2 * kPad,
                                                            [](uint16_t v) { return v == 7; }));
                                }
                            };
                            const auto clear = [&]() {
                                for (Line& l : out) std::fill(std::begin(l.v), std::end(l.v), uint16_t{7});
                            };
                            clear();
                            TapSums::limitedRowQuadTo(outs, rows.data(), w.data(), n, 12, count, isa, store);
                            const std::vector<uint16_t>* quad[4] = {&limited[0], &limited[1], &limited[2], &limited[3]};
                            expect("quad", 4, quad);
                            for (int step : {1, 2}) {
                                clear();
                                TapSums::limitedRowPairTo(outs[0], outs[1], rows.data(), step, w.data(), w1.data(), n,
                                                          12, count, isa, store);
                                const std::vector<uint16_t>* pair[2] = {&limited[0],
                                                                        &second[static_cast<size_t>(step)]};
                                expect(step == 1 ? "pair 1" : "pair 2", 2, pair);
                            }
                            clear();
                            TapSums::limitedRowsTo(outs[0], rows.data(), w.data(), n, 12, count, isa, store);
                            expect("rows", 1, quad);
                            clear();
                            TapSums::weightedRowsTo(outs[0], rows.data(), w.data(), n, 12, count, isa, store);
                            const std::vector<uint16_t>* plain[1] = {&weighted};
                            expect("weighted", 1, plain);
                        }
                    }
                }
            }
        }
    }
}

TEST(TapSums, LimitedWindowFormsAgreeAtEveryPhaseUpToTheLineEnd)
{
    // Ratios up to 2:1 (the shuffled form's reach), starts across the phases, counts around the
    // sixteen-output blocks, and lines that end right after the last window, so that the last
    // blocks fall back to the scalar form. Each phase has taps of its own.
    const int ratios[][2] = {{45, 32}, {4, 3}, {2, 1}, {1, 1}, {5, 4}, {16, 9}, {9, 5}};
    const int starts[] = {0, 5, 31, 1000};
    const int counts[] = {0, 1, 16, 17, 32, 47, 63, 64, 65, 200};
    std::mt19937 gen(17);
    for (const auto& ratio : ratios) {
        const int X = ratio[0];
        const int Y = ratio[1];
        for (int n : {3, 7, 9}) {
            std::vector<std::vector<int>> taps(static_cast<size_t>(Y));
            std::vector<const int*> rows;
            for (std::vector<int>& w : taps) {
                for (int t = 0; t < n; ++t) w.push_back(static_cast<int>(gen() % 1401) - 700);
                w[static_cast<size_t>(n / 2)] = 4096;
                rows.push_back(w.data());
            }
            // The widest form the processor has, and the AVX2 one under it.
            const TapSums::PositionPicker picker(X, Y, TapSums::Isa::Avx512, rows.data(), n, 12);
            const TapSums::PositionPicker narrow(X, Y, TapSums::Isa::Avx2, rows.data(), n, 12);
            for (int j0 : starts) {
                for (int count : counts) {
                    const long long last = static_cast<long long>(j0 + std::max(count, 1) - 1) * X / Y;
                    const int L = static_cast<int>(last + n / 2 + 1);
                    if (static_cast<long long>(j0) * X / Y < n / 2) continue;
                    std::vector<uint16_t> line = samples(static_cast<size_t>(L), 300u + n + count);
                    for (size_t i = 0; i < line.size(); ++i) line[i] = line[i / 4 * 4];
                    std::vector<uint16_t> want(static_cast<size_t>(count) + 1, 7), got(want), plain(want);
                    TapSums::PositionPicker::limitedWindowsScalar(want.data(), line.data(), X, Y, rows.data(), n,
                                                                  12, j0, count);
                    picker.limitedWindows(got.data(), line.data(), L, j0, count);
                    EXPECT_EQ(want, got) << X << ":" << Y << " taps " << n << " from " << j0 << " count " << count;
                    std::vector<uint16_t> narrowGot(want.size(), 7);
                    narrow.limitedWindows(narrowGot.data(), line.data(), L, j0, count);
                    EXPECT_EQ(want, narrowGot)
                        << X << ":" << Y << " taps " << n << " from " << j0 << " count " << count << " (AVX2)";
                    // The scalar form is the pass's limiter (7 or 9 taps) on the plain sums at each
                    // output's window.
                    if (n != 7 && n != 9) continue;
                    TapSums::polyphaseWindowsScalar(plain.data(), line.data(), j0, j0 + count, X, Y, rows.data(), n,
                                                    n / 2, 12);
                    for (int i = 0; i < count; ++i) {
                        const long long s = static_cast<long long>(j0 + i) * X / Y;
                        ASSERT_EQ(limitOvershoot(plain[static_cast<size_t>(i)], line.data() + (s - n / 2), n),
                                  want[static_cast<size_t>(i)]);
                    }
                    EXPECT_EQ(7, want[static_cast<size_t>(count)]);
                    EXPECT_EQ(7, got[static_cast<size_t>(count)]);
                }
            }
        }
    }
}

// Every downsampler with the limiter on gives the same samples with every SIMD form as with the
// scalar passes, on random blocks (edges everywhere, so the limiter acts on both sides), on sizes
// with short and odd lines and lines longer than the horizontal limiter's chunks.
template <int X, int Y>
void expectLimitedFormsAgree()
{
    const Vexa::Memory::StandardMemAllocator heap;
    const int sizes[][2] = {{2, 3}, {9, 8}, {31, 45}, {40, 70}, {2, 2500}};
    std::mt19937 gen(X * 100 + Y);
    std::vector<Image16> sources;
    for (const auto& size : sizes) {
        std::vector<int> blocks(static_cast<size_t>((size[0] / 3 + 1) * (size[1] / 4 + 1)));
        for (int& b : blocks) {
            const unsigned k = gen() % 6;
            b = k == 0 ? 0 : k == 1 ? 65535 : static_cast<int>(gen() % 65536);
        }
        const int stride = size[1] / 4 + 1;
        sources.push_back(scalingtest::makeImage(3, size[0], size[1], [&](int r, int c) {
            return std::min(65535, blocks[static_cast<size_t>((r / 3) * stride + c / 4)] + (r * 7 + c * 3) % 5);
        }));
    }
    // One downsampler per form, so that a kernel set is built once per filter size and sharpness.
    DownSampleXtoY<unsigned short, X, Y> scalar;
    scalar.setIsa(TapSums::Isa::Scalar);
    std::vector<std::unique_ptr<DownSampleXtoY<unsigned short, X, Y>>> simd;
    for (TapSums::Isa isa : simdForms()) {
        simd.push_back(std::make_unique<DownSampleXtoY<unsigned short, X, Y>>());
        simd.back()->setIsa(isa);
    }
    for (int taps : {7, 9}) {
        // Off below the limit 200, on from it.
        for (int sharpness : {100, 200}) {
            for (const Image16& src : sources) {
                // Both directions run both passes; the single passes on one size.
                for (int direction : {0, 1, 2}) {
                    if (direction != 0 && src.height() != 31) continue;
                    Image16 want;
                    ASSERT_FALSE(scalar.process(src, want, sharpness, 200, taps, direction, heap).isError());
                    for (const auto& ds : simd) {
                        Image16 got;
                        ASSERT_FALSE(ds->process(src, got, sharpness, 200, taps, direction, heap).isError());
                        EXPECT_TRUE(scalingtest::samePixels(want, got))
                            << X << ":" << Y << " " << src.height() << "x" << src.width() << " taps " << taps
                            << " sharpness " << sharpness << " direction " << direction << " isa "
                            << static_cast<int>(ds->getIsa());
                    }
                }
            }
        }
    }
}

#define KORVANE_LIMITED_FORMS_AGREE(x, y) expectLimitedFormsAgree<x, y>();
TEST(TapSums, EveryLimitedDownsamplerIsBitIdenticalToItsScalarPasses)
{
    KORVANE_DOWNSAMPLE_RATIOS(KORVANE_LIMITED_FORMS_AGREE)
}
#undef KORVANE_LIMITED_FORMS_AGREE

// Every downsampler gives the same samples with the SIMD forms as with the scalar passes, for both
// filter sizes, with the limiter on and off, on sizes that leave short and odd lines.
template <int X, int Y>
void expectDownsamplerFormsAgree()
{
    const Vexa::Memory::StandardMemAllocator heap;
    const int sizes[][2] = {{1, 1}, {3, 5}, {17, 29}, {40, 101}};
    for (const auto& size : sizes) {
        const Image16 src = scalingtest::makeImage(3, size[0], size[1], scalingtest::noise);
        for (int taps : {7, 9}) {
            for (int sharpness : {100, 300}) {
                // Both directions run both passes; the single passes on one size.
                for (int direction : {0, 1, 2}) {
                    if (direction != 0 && size[0] != 17) continue;
                    DownSampleXtoY<unsigned short, X, Y> scalar;
                    DownSampleXtoY<unsigned short, X, Y> simd;
                    Image16 want;
                    Image16 got;
                    scalar.setIsa(TapSums::Isa::Scalar);
                    ASSERT_FALSE(scalar.process(src, want, sharpness, 200, taps, direction, heap).isError());
                    ASSERT_FALSE(simd.process(src, got, sharpness, 200, taps, direction, heap).isError());
                    EXPECT_TRUE(scalingtest::samePixels(want, got))
                        << X << ":" << Y << " " << size[0] << "x" << size[1] << " taps " << taps << " sharpness "
                        << sharpness << " direction " << direction;
                }
            }
        }
    }
}

#define KORVANE_FORMS_AGREE(x, y) expectDownsamplerFormsAgree<x, y>();
TEST(TapSums, EveryDownsamplerIsBitIdenticalToItsScalarPasses) { KORVANE_DOWNSAMPLE_RATIOS(KORVANE_FORMS_AGREE) }
#undef KORVANE_FORMS_AGREE

TEST(TapSums, NineTapDownscalerIsBitIdenticalToItsScalarSums)
{
    for (int sharpness : {50, 120, 175, 225, 275, 400}) {
        for (const auto& size : {std::pair<int, int>(7, 5), {33, 67}, {200, 301}}) {
            const Image16 src = scalingtest::makeImage(3, size.first, size.second, scalingtest::noise);
            DownScale3to2<unsigned short> ds{Vexa::Memory::StandardMemAllocator()};
            ASSERT_FALSE(ds.setNumThreads(1).isError());
            Image16 want;
            Image16 got;
            ds.setIsa(TapSums::Isa::Scalar);
            ASSERT_FALSE(ds.process(src, want, sharpness).isError());
            ds.setIsa(TapSums::bestIsa());
            ASSERT_FALSE(ds.process(src, got, sharpness).isError());
            EXPECT_TRUE(scalingtest::samePixels(want, got)) << sharpness << " " << size.first << "x" << size.second;
        }
    }
}

TEST(TapSums, AFormIsNeverOneTheProcessorLacks)
{
    EXPECT_EQ(TapSums::bestIsa(), TapSums::usableIsa(TapSums::Isa::Avx512));
    EXPECT_EQ(TapSums::Isa::Scalar, TapSums::usableIsa(TapSums::Isa::Scalar));
    DownSampleXtoY<unsigned short, 3, 2> ds;
    EXPECT_EQ(TapSums::bestIsa(), ds.getIsa());
    ds.setIsa(TapSums::Isa::Avx512);
    EXPECT_EQ(TapSums::bestIsa(), ds.getIsa());
    // One downsampler's form is its own.
    DownScale3to2<unsigned short> nineTap{Vexa::Memory::StandardMemAllocator()};
    nineTap.setIsa(TapSums::Isa::Scalar);
    EXPECT_EQ(TapSums::Isa::Scalar, nineTap.getIsa());
    EXPECT_EQ(TapSums::bestIsa(), DownScale3to2<unsigned short>(Vexa::Memory::StandardMemAllocator()).getIsa());
}

// The downsamplers' default form is the widest the processor has, unless SIMD is turned off, so the
// comparisons with bestIsa() above compare a SIMD form with the scalar one wherever one exists.
TEST(TapSums, BestFormIsTheWidestTheProcessorAllows) {
    const Vexa::Platform::CpuFeatures& cpu = Vexa::Platform::processorFeatures();
    const TapSums::Isa expected = Vexa::Platform::simdDisabled()   ? TapSums::Isa::Scalar
                                  : cpu.avx512bw && cpu.avx512vnni ? TapSums::Isa::Avx512
                                  : cpu.avx2                       ? TapSums::Isa::Avx2
                                  : cpu.sse41                      ? TapSums::Isa::Sse41
                                                                   : TapSums::Isa::Scalar;
    EXPECT_EQ(expected, TapSums::bestIsa());
    EXPECT_EQ(expected, (DownSampleXtoY<unsigned short, 3, 2>().getIsa()));
}

}  // namespace
