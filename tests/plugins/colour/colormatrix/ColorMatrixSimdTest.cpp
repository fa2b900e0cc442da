#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/platform/CpuFeatures.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

// Random samples with the edge values mixed in, 3 planes of rows x cols (cols not a multiple of 4).
Orvik::img<unsigned short> randomImage(int rows, int cols, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<uint16_t>> planes(3);
    const uint16_t edges[] = {0, 1, 255, 256, 257, 4095, 65534, 65535};
    for (auto& plane : planes)
        for (int i = 0; i < rows * cols; ++i)
            plane.push_back(i % 7 == 0 ? edges[random() % 8] : static_cast<uint16_t>(random() % 65536));
    return colourtest::makeImage(rows, cols, planes);
}

colour::Matrix3 randomMatrix(std::mt19937& random) {
    std::uniform_real_distribution<double> coefficient(-1.5, 2.5);
    colour::Matrix3 m;
    for (auto& row : m.m)
        for (double& c : row)
            c = coefficient(random);
    return m;
}

colour::MatrixRow rowOf(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int r) {
    return colour::MatrixRow{in[0].row(r), in[1].row(r), in[2].row(r), out[0].row(r), out[1].row(r), out[2].row(r)};
}

// The vector rows give the scalar loop's samples exactly (where the processor has them).
TEST(ColorMatrixSimd, SameSamplesAsTheScalarLoops) {
    if (!colour::matrixRowsHaveAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(7);
    const Orvik::img<unsigned short> in = randomImage(6, 37, 11);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const colour::Matrix3 m = randomMatrix(random);
        const int offset = round % 3 == 0 ? 0 : round % 3 == 1 ? 256 : -300;
        Orvik::img<unsigned short> scalar = randomImage(6, 37, 1), simd = randomImage(6, 37, 2);
        colour::applyColourMatrix(in, scalar, 0, 6, m, offset, false);
        colour::applyColourMatrix(in, simd, 0, 6, m, offset, true);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "matrix, plane " << p;

        const double low = round * 0.01, high = round == 5 ? low : low + 0.2;
        const double negativeGain = round == 2 ? 1.0 : round * 0.3;
        colour::applyAdaptiveMatrix(in, scalar, 0, 6, m, offset, low, high, negativeGain, false);
        colour::applyAdaptiveMatrix(in, simd, 0, 6, m, offset, low, high, negativeGain, true);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "adaptive, plane " << p;
    }
}

// The settings at the edges of the vector rows: coefficients or a negative value gain large enough
// for results beyond 2^31 (limited in double before the conversion), coefficients that are not
// numbers, thresholds that are not numbers or below 0 (every pixel blended), and offsets too large
// for the rows' 32-bit differences (left to the scalar loop). Every one must still give the scalar
// loop's samples.
TEST(ColorMatrixSimd, EdgeSettingsGiveTheScalarSamples) {
    if (!colour::matrixRowsHaveAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    const Orvik::img<unsigned short> in = randomImage(2, 45, 5);
    const double nan = std::nan("");
    struct Setting {
        double coefficient;  // put into M[0][1] and M[2][0]
        int offset;
        double low;
        double negativeGain;
    };
    const Setting settings[] = {
        {40000.0, 0, 0.5, 1.0},       {-1e9, 256, 0.0, 1.0},       {1e300, -300, 0.01, 1.0},
        {nan, 16, 0.5, 1.0},          {1.0 / 0.0, 16, 0.5, 0.5},   {0.7, 1073741825, 0.5, 1.0},
        {0.7, -1073741825, 0.5, 0.3}, {0.7, 2147483647, 0.5, 1.0}, {0.7, 65535, nan, 1.0},
        {0.7, 70000, 0.001, 3e9},     {-0.2, -70000, 0.2, -2.0},   {0.3, 4096, 1e300, nan},
        {0.7, 0, -0.1, 1.0},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << s.coefficient << " " << s.offset << " " << s.low << " " << s.negativeGain);
        colour::Matrix3 m;
        m.m[0][1] = s.coefficient;
        m.m[2][0] = s.coefficient;
        m.m[1][1] = 1.5;
        Orvik::img<unsigned short> scalar = randomImage(2, 45, 1), simd = randomImage(2, 45, 2);
        colour::applyColourMatrix(in, scalar, 0, 2, m, s.offset, false);
        colour::applyColourMatrix(in, simd, 0, 2, m, s.offset, true);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "matrix, plane " << p;
        colour::applyAdaptiveMatrix(in, scalar, 0, 2, m, s.offset, s.low, s.low + 0.1, s.negativeGain, false);
        colour::applyAdaptiveMatrix(in, simd, 0, 2, m, s.offset, s.low, s.low + 0.1, s.negativeGain, true);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "adaptive, plane " << p;
    }
}

// Every sample value in every plane, at offsets from 0 to the largest the vector rows take on either
// side: each vector form gives the scalar loop's samples (the rows form the differences with the
// offset in their own way).
TEST(ColorMatrixSimd, EverySampleValueGivesTheScalarSamples) {
    struct Form {
        const char* name;
        bool available;
        colour::MatrixRowAvx2 (*matrix)(const colour::Matrix3&, double);
    };
    const Form forms[] = {{"AVX2", colour::matrixRowsHaveAvx2(), colour::colourMatrixRowFormAvx2},
                          {"AVX-512", colour::matrixRowsHaveAvx512(), colour::colourMatrixRowFormAvx512}};
    if (!forms[0].available && !forms[1].available) GTEST_SKIP() << "no vector rows here";
    // One row of 65536 columns: plane 0 every value in order, planes 1 and 2 the same shuffled.
    std::mt19937 random(31);
    std::vector<std::vector<uint16_t>> planes(3, std::vector<uint16_t>(65536));
    for (int v = 0; v < 65536; ++v) planes[0][v] = planes[1][v] = planes[2][v] = static_cast<uint16_t>(v);
    std::shuffle(planes[1].begin(), planes[1].end(), random);
    std::shuffle(planes[2].begin(), planes[2].end(), random);
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 65536, planes);
    const colour::Matrix3 m = randomMatrix(random);
    for (const Form& form : forms) {
        if (!form.available) continue;
        for (int offset : {0, 256, -300, 65535, 70000, 1073741823, -1073741823}) {
            SCOPED_TRACE(testing::Message() << form.name << ", offset " << offset);
            Orvik::img<unsigned short> scalar = randomImage(1, 65536, 1), simd = randomImage(1, 65536, 1);
            colour::applyColourMatrix(in, scalar, 0, 1, m, offset, false);
            const colour::MatrixRowAvx2 row = form.matrix(m, offset);
            ASSERT_NE(nullptr, row);
            EXPECT_EQ(65536, row(rowOf(in, simd, 0), 65536, m, offset));
            for (int p = 0; p < 3; ++p) EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "plane " << p;
        }
    }
}

// Each vector form the processor has, run on its own (applyColourMatrix and applyAdaptiveMatrix take
// only the widest), gives the scalar loop's samples on the columns it covers, for random settings
// and the edge settings above.
TEST(ColorMatrixSimd, EveryVectorFormGivesTheScalarSamples) {
    struct Form {
        const char* name;
        bool available;
        colour::MatrixRowAvx2 (*matrix)(const colour::Matrix3&, double);
        colour::AdaptiveRowAvx2 (*adaptive)(const colour::Matrix3&, double, double, double, double);
    };
    const Form forms[] = {
        {"AVX2", colour::matrixRowsHaveAvx2(), colour::colourMatrixRowFormAvx2, colour::adaptiveMatrixRowFormAvx2},
        {"AVX-512", colour::matrixRowsHaveAvx512(), colour::colourMatrixRowFormAvx512,
         colour::adaptiveMatrixRowFormAvx512},
    };
    struct Setting {
        colour::Matrix3 m;
        int offset;
        double low, high, negativeGain;
    };
    std::vector<Setting> settings;
    std::mt19937 random(17);
    for (int round = 0; round < 6; ++round)
        settings.push_back({randomMatrix(random),
                            round % 3 == 0   ? 0
                            : round % 3 == 1 ? 256
                                             : -300,
                            round * 0.01, round * 0.01 + (round == 5 ? 0.0 : 0.2), round == 2 ? 1.0 : round * 0.3});
    colour::Matrix3 huge;
    huge.m[0][1] = huge.m[2][0] = 1e300;
    settings.push_back({huge, 16, 0.5, 0.6, 1.0});
    colour::Matrix3 large;
    large.m[0][1] = large.m[2][0] = -1e9;
    settings.push_back({large, 70000, 0.001, 0.1, 3e9});
    settings.push_back({large, 0, 0.001, 0.1, 3e9});
    colour::Matrix3 notANumber;
    notANumber.m[1][2] = std::nan("");
    settings.push_back({notANumber, 256, 0.0, 0.2, -2.0});
    // Widths with and without a remainder for the scalar loop.
    if (!forms[0].available && !forms[1].available) GTEST_SKIP() << "no vector rows here";
    const Orvik::img<unsigned short> in = randomImage(3, 45, 23);
    const int rows = in.height(), width = in.width();
    for (const Form& form : forms) {
        if (!form.available) continue;
        for (size_t i = 0; i < settings.size(); ++i) {
            const Setting& s = settings[i];
            SCOPED_TRACE(testing::Message() << form.name << ", setting " << i);
            Orvik::img<unsigned short> scalar = randomImage(rows, width, 1), simd = randomImage(rows, width, 1);
            colour::applyColourMatrix(in, scalar, 0, rows, s.m, s.offset, false);
            colour::applyColourMatrix(in, simd, 0, rows, s.m, s.offset, false);
            if (const colour::MatrixRowAvx2 row = form.matrix(s.m, s.offset)) {
                for (int r = 0; r < rows; ++r) EXPECT_EQ(row(rowOf(in, simd, r), width, s.m, s.offset), width & ~7);
            }
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "matrix, plane " << p;
            colour::applyAdaptiveMatrix(in, scalar, 0, rows, s.m, s.offset, s.low, s.high, s.negativeGain, false);
            colour::applyAdaptiveMatrix(in, simd, 0, rows, s.m, s.offset, s.low, s.high, s.negativeGain, false);
            if (const colour::AdaptiveRowAvx2 row = form.adaptive(s.m, s.offset, s.low, s.high, s.negativeGain)) {
                for (int r = 0; r < rows; ++r)
                    EXPECT_EQ(row(rowOf(in, simd, r), width, s.m, s.offset, s.low, s.high, s.negativeGain), width & ~7);
            }
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "adaptive, plane " << p;
        }
    }
}

// The vector row settles eight pixels at once when a single-precision sum of squares shows them all
// below the low threshold. A pixel whose saturation is one step above the low threshold, at the high
// one, must still get the weight 1 (its own colour); one a step below the threshold gets the matrix.
TEST(ColorMatrixSimd, SaturationJustAboveTheLowThresholdIsBlended) {
    if (!colour::matrixRowsHaveAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    const int offset = 256;
    // Row 0, column 5: (offset + 1000, offset, offset), Q = 2e6; row 1 the same with 999.
    std::vector<std::vector<uint16_t>> planes(3, std::vector<uint16_t>(32, 3000));
    planes[0][5] = offset + 1000;
    planes[1][5] = planes[2][5] = offset;
    planes[0][16 + 5] = offset + 999;
    planes[1][16 + 5] = planes[2][16 + 5] = offset;
    const Orvik::img<unsigned short> in = colourtest::makeImage(2, 16, planes);
    const double high = 2e6 * 1.1641887462193043e-10;
    const double low = std::nextafter(high, 0.0);
    colour::Matrix3 m;
    m.m[0][0] = 0.5;
    Orvik::img<unsigned short> scalar = randomImage(2, 16, 1), simd = randomImage(2, 16, 2);
    colour::applyAdaptiveMatrix(in, scalar, 0, 2, m, offset, low, high, 1.0, false);
    colour::applyAdaptiveMatrix(in, simd, 0, 2, m, offset, low, high, 1.0, true);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(planeSamples(simd, p), planeSamples(scalar, p)) << "plane " << p;
    EXPECT_EQ(simd[0](0, 5), offset + 1000);  // weight 1: the pixel's own colour
    EXPECT_EQ(simd[0](1, 5), offset + 500);   // weight 0: half of the red above the offset
}

// The vector rows run wherever the processor has AVX2 and SIMD is not turned off, and the settings
// the comparisons above use take them (rather than leaving every row to the scalar loop); those
// beyond the rows' limits do not.
TEST(ColorMatrixSimd, TheComparedSettingsTakeTheVectorRows) {
    const bool expected = Vexa::Platform::processorFeatures().avx2 && !Vexa::Platform::simdDisabled();
    EXPECT_EQ(expected, colour::matrixRowsHaveAvx2());
    if (!expected) GTEST_SKIP() << "no AVX2 rows here";
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const colour::Matrix3 m = randomMatrix(random);
        const int offset = round % 3 == 0 ? 0 : round % 3 == 1 ? 256 : -300;
        EXPECT_NE(nullptr, colour::colourMatrixRowFormAvx2(m, offset));
        const double low = round * 0.01, high = round == 5 ? low : low + 0.2;
        EXPECT_NE(nullptr, colour::adaptiveMatrixRowFormAvx2(m, offset, low, high, round * 0.3));
    }
    const colour::Matrix3 identity;
    EXPECT_EQ(nullptr, colour::colourMatrixRowFormAvx2(identity, 2147483648.0));
    EXPECT_EQ(nullptr, colour::adaptiveMatrixRowFormAvx2(identity, 0.0, std::nan(""), 0.2, 1.0));
    // The AVX-512 rows, where the processor has them, take the same settings.
    EXPECT_EQ(Vexa::Platform::processorFeatures().avx512bw && !Vexa::Platform::simdDisabled(),
              colour::matrixRowsHaveAvx512());
    if (!colour::matrixRowsHaveAvx512()) return;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const colour::Matrix3 m = randomMatrix(random);
        EXPECT_NE(nullptr, colour::colourMatrixRowFormAvx512(m, 256));
        EXPECT_NE(nullptr, colour::adaptiveMatrixRowFormAvx512(m, 256, round * 0.01, round * 0.01 + 0.2, round * 0.3));
    }
    EXPECT_EQ(nullptr, colour::colourMatrixRowFormAvx512(identity, 2147483648.0));
    EXPECT_EQ(nullptr, colour::adaptiveMatrixRowFormAvx512(identity, 0.0, std::nan(""), 0.2, 1.0));
}

} // namespace

namespace {

// A table of the size of a curve's with irregular entries (no shortcut can stand in for it).
std::vector<uint16_t> randomTable(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint16_t> table(65536);
    for (uint16_t& e : table) e = static_cast<uint16_t>(random() % 65536);
    return table;
}

}  // namespace

// A table the results go through gives the samples of the rows followed by the table, for widths
// below, at and around the columns the vector rows look up behind the ones they compute, with or
// without a last group of eight, with a scalar tail; in place and into another image; with the
// vector rows and without.
TEST(ColorMatrixSimd, ATableTheResultsGoThroughGivesTheRowsThenTheTable) {
    std::mt19937 random(3);
    const std::vector<uint16_t> table = randomTable(9);
    const colour::Matrix3 m = randomMatrix(random);
    const auto lookedUp = [&](Orvik::img<unsigned short> image) {
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < image.height(); ++r)
                for (int c = 0; c < image.width(); ++c) image[p](r, c) = table[image[p](r, c)];
        return image;
    };
    for (const int width : {5, 16, 37, 64, 72, 80, 88, 141, 200}) {
        for (const bool simd : {true, false}) {
            for (const bool inPlace : {true, false}) {
                for (const bool adaptive : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "width " << width << (simd ? " simd" : " scalar")
                                 << (inPlace ? " in place" : " new image") << (adaptive ? " adaptive" : " matrix"));
                    const Orvik::img<unsigned short> in = randomImage(3, width, unsigned(width));
                    Orvik::img<unsigned short> plain = randomImage(3, width, 1);
                    Orvik::img<unsigned short> through =
                        inPlace ? randomImage(3, width, unsigned(width)) : randomImage(3, width, 2);
                    const Orvik::img<unsigned short>& source = inPlace ? through : in;
                    if (adaptive) {
                        colour::applyAdaptiveMatrix(in, plain, 0, 3, m, 256, 0.01, 0.2, 0.5, simd);
                        colour::applyAdaptiveMatrix(source, through, 0, 3, m, 256, 0.01, 0.2, 0.5, simd, table.data());
                    } else {
                        colour::applyColourMatrix(in, plain, 0, 3, m, 256, simd);
                        colour::applyColourMatrix(source, through, 0, 3, m, 256, simd, table.data());
                    }
                    const Orvik::img<unsigned short> expected = lookedUp(plain);
                    for (int p = 0; p < 3; ++p) EXPECT_EQ(planeSamples(through, p), planeSamples(expected, p)) << p;
                }
            }
        }
    }
}
