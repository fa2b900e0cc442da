/*
 * Pins down the arithmetic beneath the Bayer balance nodes without building a node. A four-letter
 * pattern and three gains become a 2 x 2 table of factors, each factor is turned into a
 * fixed-point integer, and a row range of an image is scaled about an offset and clamped to the
 * bit depth. The expected numbers are written out by hand, so they catch a change of rounding, of
 * clamping or of the cell order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

TEST(BayerColorBalanceKernel, PatternsAreUpperCasedAndChecked) {
    EXPECT_EQ(colour::upperCasePattern("rggb"), "RGGB");
    // Characters without an upper case pass through unchanged; this step does not judge the
    // pattern.
    EXPECT_EQ(colour::upperCasePattern("gR-b1"), "GR-B1");
    struct Case {
        const char* pattern;
        const char* error;  // null: accepted
        // Expected factors in pattern order: (0, 0), (0, 1), (1, 0), (1, 1), with red 2.0, green
        // 1.0 and blue 1.5. "RGBG" therefore puts blue at the start of the odd row.
        double cells[4];
    };
    // Characters after the fourth are ignored, as "RGGBQ" shows. A wrong letter is reported ahead
    // of wrong counts: "RGXB" has just one G as well, but the text names the X.
    const Case cases[] = {
        {"RGGB", nullptr, {2.0, 1.0, 1.0, 1.5}},
        {"RGBG", nullptr, {2.0, 1.0, 1.5, 1.0}},
        {"BGGR", nullptr, {1.5, 1.0, 1.0, 2.0}},
        {"RGGBQ", nullptr, {2.0, 1.0, 1.0, 1.5}},
        {"RGGR", "invalid bayer pattern 'RGGR' (incorrect color counts)", {}},
        {"GGGB", "invalid bayer pattern 'GGGB' (incorrect color counts)", {}},
        {"RGXB", "invalid bayer pattern 'RGXB' (color specifier 'X' is not allowed, must bei R,G or B", {}},
        {"rggb", "invalid bayer pattern 'rggb' (color specifier 'r' is not allowed, must bei R,G or B", {}},
        // The missing fourth character is shown as nothing instead of ending the text.
        {"RGG", "invalid bayer pattern 'RGG' (color specifier '' is not allowed, must bei R,G or B", {}},
        {"", "invalid bayer pattern '' (color specifier '' is not allowed, must bei R,G or B", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        colour::BayerFactors f;
        const std::string text =
            colourtest::thrownText([&] { colour::buildBayerFactors(c.pattern, 2.0, 1.0, 1.5, f); });
        if (!c.error) {
            EXPECT_EQ(text, "<nothing thrown>");
            EXPECT_EQ(f.cell[0][0], c.cells[0]);
            EXPECT_EQ(f.cell[0][1], c.cells[1]);
            EXPECT_EQ(f.cell[1][0], c.cells[2]);
            EXPECT_EQ(f.cell[1][1], c.cells[3]);
        } else {
            EXPECT_EQ(text, c.error);
        }
    }
}

// The factor is the gain times 8192 with the fraction cut off: 1.3 gives 10649.6 and so 10649. The
// gain 262144 gives exactly 2^31, one more than an int32_t holds, so the limit has to be applied
// before the conversion to an integer. NaN becomes 0.
TEST(BayerColorBalanceKernel, FixedPointFactorIsTruncatedAndLimitedInDouble) {
    EXPECT_EQ(colour::fixedPointFactor(1.3), 10649);
    EXPECT_EQ(colour::fixedPointFactor(1.0), 8192);
    EXPECT_EQ(colour::fixedPointFactor(-0.5), -4096);
    EXPECT_EQ(colour::fixedPointFactor(262144.0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(colour::fixedPointFactor(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(colour::fixedPointFactor(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(colour::fixedPointFactor(std::nan("")), 0);
}

// One row-pair image through the kernel, cell gains (even row: red, green; odd row: green, blue).
std::vector<uint16_t> balance(int rows, int cols, const std::vector<uint16_t>& samples, double red, double green,
                              double blue, int offset, int bitDepth) {
    const Orvik::img<unsigned short> in = colourtest::makeImage(rows, cols, {samples});
    // The output starts as 7 in each sample, so a photosite that the kernel skips does not pass
    // for a processed one.
    Orvik::img<unsigned short> out = colourtest::makeImage(rows, cols, {std::vector<uint16_t>(samples.size(), 7)});
    colour::BayerFactors f;
    colour::buildBayerFactors("RGGB", red, green, blue, f);
    colour::applyBayerBalance(in, out, 0, rows, f, offset, bitDepth);
    return planeSamples(out, 0);
}

TEST(BayerColorBalanceKernel, SampleArithmetic) {
    struct Case {
        const char* what;
        double gain;
        int offset;
        int bitDepth;
        uint16_t in;
        uint16_t out;
    };
    // First row: (1001 - 16) * 10649 = 10489265, shifted right by 13 gives 1280, plus 16 is 1296.
    // Second row: -1 * 12288 shifted is -2 and not -1, hence 254. At gain 4.5 the product 65535 *
    // 36864 = 2415882240 no longer fits a signed 32-bit integer, so it needs the wider arithmetic
    // before the clamp.
    const Case cases[] = {
        {"13-bit fixed point, 12 bits", 1.3, 16, 12, 1001, 1296},
        {"shift rounds toward minus infinity", 1.5, 256, 16, 255, 254},
        {"unit gain keeps the sample", 1.0, 0, 16, 4095, 4095},
        {"half truncates", 0.5, 0, 16, 3, 1},
        {"limited to the bit depth", 2.0, 0, 12, 3000, 4095},
        {"offset stays", 2.0, 256, 16, 256, 256},
        {"below the offset", 2.0, 256, 16, 200, 144},
        {"below zero", 2.0, 256, 16, 100, 0},
        {"large gain at full scale (64-bit path)", 4.5, 0, 16, 65535, 65535},
        {"large gain below full scale (64-bit path)", 5.0, 0, 16, 10000, 50000},
        {"huge offset (64-bit path)", 2.0, 2000000000, 16, 10, 0},
        {"negative gain", -1.0, 0, 16, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cells carry the gain: one row pair of two columns.
        EXPECT_EQ(balance(2, 2, {c.in, c.in, c.in, c.in}, c.gain, c.gain, c.gain, c.offset, c.bitDepth),
                  (std::vector<uint16_t>{c.out, c.out, c.out, c.out}));
    }
}

TEST(BayerColorBalanceKernel, GainsFollowTheCellsAlsoOnAnOddWidth) {
    // Offset 0 and equal samples make the output show the gain of each cell directly.
    EXPECT_EQ(balance(2, 2, {1000, 1000, 1000, 1000}, 2.0, 1.0, 1.5, 0, 16),
              (std::vector<uint16_t>{2000, 1000, 1000, 1500}));
    // Width 5 with an offset: columns 0, 2, 4 take the even-column gain, the last one included.
    EXPECT_EQ(balance(2, 5, {356, 356, 356, 356, 356, 356, 356, 356, 356, 356}, 2.0, 3.0, 4.0, 256, 16),
              (std::vector<uint16_t>{456, 556, 456, 556, 456, 556, 656, 556, 656, 556}));
}

// The row range is half open: rows 1 and 2 are written and row 0 keeps its 0. Parity comes from
// the row's index in the image, not from its place in the range: row 1 takes green (20 * 3) and
// row 2 takes red (30 * 2). Counting from the first given row would yield 40 and 90.
TEST(BayerColorBalanceKernel, OnlyTheGivenRowsAreWritten) {
    const Orvik::img<unsigned short> in = colourtest::makeImage(3, 1, {{10, 20, 30}});
    Orvik::img<unsigned short> out = colourtest::makeImage(3, 1, {{0, 0, 0}});
    colour::BayerFactors f;
    colour::buildBayerFactors("RGGB", 2.0, 3.0, 4.0, f);
    colour::applyBayerBalance(in, out, 1, 3, f, 0, 16);
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{0, 60, 60}));
}

} // namespace
