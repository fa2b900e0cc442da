#include "plugins/scaling/TapSums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ScalingFixtures.h"
#include "plugins/scaling/DownSampleXtoY.h"
#include "plugins/scaling/downscale/DownScale3to2.h"

namespace {

using scalingtest::Image16;

std::vector<TapSums::Isa> simdForms()
{
    std::vector<TapSums::Isa> forms;
    if (TapSums::bestIsa() >= TapSums::Isa::Sse41) forms.push_back(TapSums::Isa::Sse41);
    if (TapSums::bestIsa() >= TapSums::Isa::Avx2) forms.push_back(TapSums::Isa::Avx2);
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
    EXPECT_EQ(TapSums::bestIsa(), TapSums::usableIsa(TapSums::Isa::Avx2));
    EXPECT_EQ(TapSums::Isa::Scalar, TapSums::usableIsa(TapSums::Isa::Scalar));
    DownSampleXtoY<unsigned short, 3, 2> ds;
    EXPECT_EQ(TapSums::bestIsa(), ds.getIsa());
    ds.setIsa(TapSums::Isa::Avx2);
    EXPECT_EQ(TapSums::bestIsa(), ds.getIsa());
    // One downsampler's form is its own.
    DownScale3to2<unsigned short> nineTap{Vexa::Memory::StandardMemAllocator()};
    nineTap.setIsa(TapSums::Isa::Scalar);
    EXPECT_EQ(TapSums::Isa::Scalar, nineTap.getIsa());
    EXPECT_EQ(TapSums::bestIsa(), DownScale3to2<unsigned short>(Vexa::Memory::StandardMemAllocator()).getIsa());
}

}  // namespace
