/*
 * Holds the vector versions of the Bayer row loop to the exact output of the scalar loop, with no
 * tolerance. The first test switches between the two through the kernel's last argument, the
 * second calls the AVX2 and AVX-512 row functions directly, and the third checks when the AVX2 row
 * is available and how many columns it covers. A row function returns the number of columns it has
 * done from the left; the columns after that are not its business.
 */
#include <gtest/gtest.h>

#include <random>

#include "foundation/platform/CpuFeatures.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

TEST(BayerColorBalanceSimd, SameSamplesAsTheScalarLoop) {
    if (!colour::bayerRowHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    // A fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 random(3);
    // 53 is three runs of sixteen plus five columns, so the end of each row lies outside the whole
    // vector runs.
    const int rows = 4, cols = 53;
    std::vector<uint16_t> mosaic;
    // Each fifth sample is forced to an extreme, 65535 at odd and 0 at even indexes, because
    // overflow and clamping show up there.
    for (int i = 0; i < rows * cols; ++i)
        mosaic.push_back(i % 5 == 0 ? (i % 2 ? 65535 : 0) : static_cast<uint16_t>(random() % 65536));
    const Orvik::img<unsigned short> in = colourtest::makeImage(rows, cols, {mosaic});
    struct Setting {
        double red, green, blue;
        int offset, bitDepth;
    };
    // The settings reach the edges: a gain of 3.9 (factor 31948) at full scale comes to about
    // 2.09e9, close below the signed 32-bit limit; -0.7 gives negative products; bit depth 1
    // clamps at 1.
    const Setting settings[] = {{1.3, 1.0, 2.1, 16, 12}, {0.5, 3.9, 1.0, 256, 16}, {-0.7, 1.0, 1.2, 0, 16},
                                {2.0, 2.0, 2.0, 4096, 14}, {1.5, 1.1, 1.9, 256, 1}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.red);
        colour::BayerFactors f;
        colour::buildBayerFactors("GRBG", s.red, s.green, s.blue, f);
        Orvik::img<unsigned short> scalar = colourtest::makeImage(rows, cols, {mosaic});
        Orvik::img<unsigned short> simd = colourtest::makeImage(rows, cols, {mosaic});
        colour::applyBayerBalance(in, scalar, 0, rows, f, s.offset, s.bitDepth, false);
        colour::applyBayerBalance(in, simd, 0, rows, f, s.offset, s.bitDepth, true);
        EXPECT_EQ(planeSamples(simd, 0), planeSamples(scalar, 0));
    }
}

// Each vector row on its own gives the scalar loop's samples of the columns it covers, on rows of
// both parities.
TEST(BayerColorBalanceSimd, EveryVectorRowGivesTheScalarSamples) {
    typedef int (*Row)(const unsigned short*, unsigned short*, int, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t);
    struct Form {
        const char* name;
        bool here;
        Row row;
    };
    // The flag guards the call: running a row function on a processor without its instructions
    // would end the program with an illegal instruction.
    const Form forms[] = {{"AVX2", colour::bayerRowHasAvx2(), colour::bayerBalanceRowAvx2},
                          {"AVX-512", colour::bayerRowHasAvx512(), colour::bayerBalanceRowAvx512}};
    std::mt19937 random(5);
    // 101 leaves five columns over after runs of 16 as well as of 32.
    const int rows = 2, cols = 101;
    std::vector<uint16_t> mosaic;
    for (int i = 0; i < rows * cols; ++i)
        mosaic.push_back(i % 7 == 0 ? (i % 2 ? 65535 : 0) : static_cast<uint16_t>(random() % 65536));
    const Orvik::img<unsigned short> in = colourtest::makeImage(rows, cols, {mosaic});
    colour::BayerFactors f;
    colour::buildBayerFactors("GBRG", 1.7, 0.6, 2.3, f);
    Orvik::img<unsigned short> scalar = colourtest::makeImage(rows, cols, {mosaic});
    colour::applyBayerBalance(in, scalar, 0, rows, f, 200, 14, false);
    for (const Form& form : forms) {
        if (!form.here) continue;
        SCOPED_TRACE(form.name);
        for (int r = 0; r < rows; ++r) {
            std::vector<unsigned short> out(cols, 0);
            // With two rows, r is also the row parity, so it picks the factor pair for even and
            // odd columns directly. Offset 200 and the limit 16383 must match the 200 and 14 bits
            // of the scalar run above.
            const int n = form.row(in[0].row(r), out.data(), cols, colour::fixedPointFactor(f.cell[r][0]),
                                   colour::fixedPointFactor(f.cell[r][1]), 200, (1 << 14) - 1);
            // Without this a row function that did nothing would pass, as the loop below would
            // compare no columns.
            ASSERT_GT(n, 0);
            for (int c = 0; c < n; ++c) ASSERT_EQ(scalar[0](r, c), out[size_t(c)]) << "row " << r << " column " << c;
        }
    }
}

// The vector row runs wherever the processor has AVX2 and SIMD is not turned off, and covers every
// whole run of sixteen photosites of the rows compared above.
TEST(BayerColorBalanceSimd, TheVectorRowRunsWhereThereIsOne) {
    const bool expected = Vexa::Platform::processorFeatures().avx2 && !Vexa::Platform::simdDisabled();
    EXPECT_EQ(expected, colour::bayerRowHasAvx2());
    if (!expected) GTEST_SKIP() << "no AVX2 row here";
    std::vector<unsigned short> src(53, 1000), dst(53, 0);
    // 48 is 3 * 16 of the 53 columns. The factor 8192 is gain 1, so 1000 becomes 984 + 16 = 1000
    // and stays below the limit 4095.
    EXPECT_EQ(48, colour::bayerBalanceRowAvx2(src.data(), dst.data(), 53, 8192, 8192, 16, 4095));
    // The last column covered; the destination started as 0, so 1000 proves that it was written.
    EXPECT_EQ(1000, dst[47]);
}

} // namespace
