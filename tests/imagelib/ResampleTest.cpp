/*
 * Checks the 16-bit plane scaler against hand-worked samples, an independent table and its own
 * alternate paths. Small planes go through the helper resample, which forwards to Orvik::Resample;
 * the plan tests call prepare once and then run row ranges or one path directly. Scales and
 * offsets are passed with y before x. Errors in scale or line length leave the target untouched,
 * whereas a target with no column on the source is zeroed and reported as an error.
 */
#include "imagelib/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/LogCapture.h"
#include "foundation/MemoryManager.h"
#include "foundation/platform/CpuFeatures.h"
#include "imagelib/Matrix.h"

using Orvik::ResamplePlan;

namespace {

// A plane on plain memory with a row stride wider than its row.
struct Plane {
    // Each row ends in three spare samples, so code that mixed up width and stride would read or
    // write the wrong place.
    Plane(long r, long c, uint16_t fill = 0) : rows(r), cols(c), stride(c + 3), data(r * (c + 3), fill) {}
    uint16_t& at(long y, long x) { return data[y * stride + x]; }
    long bps() const { return stride * 2; }
    long rows, cols, stride;
    std::vector<uint16_t> data;
};

ErrorValue resample(Plane& dst, const Plane& src, double sy, double sx, double oy = 0, double ox = 0, int lvl = 0) {
    return Orvik::Resample(dst.data.data(), dst.bps(), dst.rows, dst.cols, src.data.data(), src.bps(), src.rows,
                           src.cols, sy, sx, oy, ox, lvl);
}

} // namespace

TEST(Resample, ScaleOneLosesTheLastBitsOfFullScale) {
    // The weights sum to slightly less than 65536: 65535 comes out as 65533, 1000 as 999.
    const struct {
        uint16_t in, out;
    } cases[] = {{65535, 65533}, {1000, 999}, {1, 0}, {0, 0}, {32768, 32767}};
    // A sample at scale 1 is multiplied by 65534 and shifted down 16 bits, so 65535 gives 65533
    // and 1 falls to 0. The target starts at 7, which equals none of the expected outputs, so an
    // unwritten sample shows.
    for (const auto& c : cases) {
        Plane src(10, 10, c.in), dst(10, 10, 7);
        ASSERT_FALSE(resample(dst, src, 1.0, 1.0).isError());
        for (long y = 0; y < 10; ++y)
            for (long x = 0; x < 10; ++x) ASSERT_EQ(dst.at(y, x), c.out) << c.in << " at " << y << "," << x;
    }
}

TEST(Resample, HalfScaleByHand) {
    // Columns sit at source positions 0.5 and 2.5 with wx2 = wy2 = 32767; the last column takes only
    // its own source column.
    Plane src(4, 4), dst(2, 2);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x) src.at(y, x) = static_cast<uint16_t>(1000 * x);
    // Target position x maps to source (x + 0.5) / 0.5 - 0.5 = 2x + 0.5. Column 0 lies midway
    // between 0 and 1000 and truncates to 499. Column 1 would lie between 2000 and 3000, but as
    // the last column it takes 2000 alone, which comes out as 1999.
    ASSERT_FALSE(resample(dst, src, 0.5, 0.5).isError());
    EXPECT_EQ(dst.at(0, 0), 499);
    EXPECT_EQ(dst.at(0, 1), 1999);
    EXPECT_EQ(dst.at(1, 0), 499);
    EXPECT_EQ(dst.at(1, 1), 1999);
}

TEST(Resample, FractionalScalesAndOffsetsAgainstAnIndependentTable) {
    // Expected values worked out apart from this code from the column table, row weights and the
    // four-product sum (the last column from its own source column; row 0 lies above the source).
    Plane src(7, 9);
    // The steps wrap modulo 65536, for example (1, 1) is 112648 - 65536 = 47112, so neighbours
    // differ widely and a wrong column or weight is visible.
    for (long y = 0; y < 7; ++y)
        for (long x = 0; x < 9; ++x) src.at(y, x) = static_cast<uint16_t>((y * 7919 + x * 104729) & 0xFFFF);
    Plane dst(5, 6, 0xFFFF);
    ASSERT_FALSE(resample(dst, src, 0.7, 0.66, 0.3, -0.2).isError());
    const uint16_t expected[5][6] = {{0, 0, 0, 0, 0, 0},
                                     {26218, 24832, 40535, 10542, 36163, 22273},
                                     {37531, 36144, 25226, 21854, 47475, 33586},
                                     {21836, 42691, 36538, 33166, 24233, 44898},
                                     {33148, 54003, 31698, 42929, 35545, 56210}};
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 6; ++x) EXPECT_EQ(dst.at(y, x), expected[y][x]) << y << "," << x;
}

TEST(Resample, OffsetsMovePixelsOutsideToZero) {
    Plane src(10, 10);
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 10; ++x) src.at(y, x) = static_cast<uint16_t>(1000 + 100 * y + x);
    const uint16_t k = 65534;  // factor of a scale-1 sample: v * 65534 >> 16
    auto scaled = [&](uint16_t v) { return static_cast<uint16_t>((uint32_t(v) * k) >> 16); };

    Plane down(10, 10, 0xFFFF);
    // A positive offset shifts the picture down or right: target row 5 shows source row 0, where
    // 1000 comes out as 999. With -3 columns, target column 6 takes the last source column and 7
    // to 9 become zero.
    ASSERT_FALSE(resample(down, src, 1.0, 1.0, 5.0, 0.0).isError());
    for (long y = 0; y < 10; ++y) {
        for (long x = 0; x < 10; ++x) {
            const uint16_t expected = y < 5 ? 0 : scaled(src.at(y - 5, x));
            ASSERT_EQ(down.at(y, x), expected) << y << "," << x;
        }
    }

    Plane right(10, 10, 0xFFFF), left(10, 10, 0xFFFF);
    ASSERT_FALSE(resample(right, src, 1.0, 1.0, 0.0, 3.0).isError());
    ASSERT_FALSE(resample(left, src, 1.0, 1.0, 0.0, -3.0).isError());
    for (long x = 0; x < 10; ++x) {
        EXPECT_EQ(right.at(2, x), x < 3 ? 0 : scaled(src.at(2, x - 3))) << x;
        EXPECT_EQ(left.at(2, x), x > 6 ? 0 : scaled(src.at(2, x + 3))) << x;
    }
}

TEST(Resample, ErrorCodesAndTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN makes every ordered comparison false, so the range check has to refuse it explicitly or
    // by its form; both scales are tried. 16385 columns are one over the limit. Code 4 belongs to
    // the scale range and 2 to the line length.
    const struct {
        double sy, sx;
        long dstCols;
        int code;
        const char* msg;
    } cases[] = {
        {0.005, 1.0, 10, 4, "ScaleY=0.005, ScaleX=1.000 out of range [0.01 .. 100]"},
        {1.0, 100.5, 10, 4, "ScaleY=1.000, ScaleX=100.500 out of range [0.01 .. 100]"},
        {nan, 1.0, 10, 4, "ScaleY=nan, ScaleX=1.000 out of range [0.01 .. 100]"},
        {1.0, -nan, 10, 4, "ScaleY=1.000, ScaleX=-nan out of range [0.01 .. 100]"},
        {1.0, 1.0, 16385, 2, "Destination image line lenght=16385 to large, Linit is 16384"},
    };
    for (const auto& c : cases) {
        Plane src(4, 4, 100), dst(2, c.dstCols, 9);
        const ErrorValue e = resample(dst, src, c.sy, c.sx);
        EXPECT_TRUE(e.isError()) << c.msg;
        EXPECT_EQ(e.getErrorCode(), c.code) << c.msg;
        EXPECT_EQ(e.getMsg(), c.msg);
        EXPECT_EQ(dst.at(0, 0), 9) << "nothing written for " << c.msg;
    }
}

TEST(Resample, NoColumnOnTheSourceIsAnErrorWithCodeAndText) {
    Plane src(10, 10, 500), dst(6, 8, 0xFFFF);
    // At scale 1 an offset of 20 puts target columns 0 to 7 at source columns -20 to -13, all
    // outside. Unlike the scale errors, this one leaves the target zeroed.
    const ErrorValue e = resample(dst, src, 1.0, 1.0, 0.0, 20.0);
    ASSERT_TRUE(e.isError());
    EXPECT_EQ(e.getErrorCode(), ResamplePlan::CodeNoOverlap);
    EXPECT_FALSE(e.getMsg().empty());
    EXPECT_NE(e.getMsg().find("no destination column falls on the source"), std::string::npos) << e.getMsg();
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 8; ++x) ASSERT_EQ(dst.at(y, x), 0);
    // A NaN offset places no column either.
    EXPECT_TRUE(resample(dst, src, 1.0, 1.0, 0.0, std::numeric_limits<double>::quiet_NaN()).isError());
}

TEST(Resample, FarOffsetsInYGiveZeroRowsWithoutOverflow) {
    Plane src(10, 10, 500), dst(4, 4, 0xFFFF);
    // Rows that miss the source are no error, unlike columns. Converting values like these to an
    // integer type is undefined in C++, so they have to be sorted out while still floating point.
    for (double oy : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        ASSERT_FALSE(resample(dst, src, 1.0, 1.0, oy, 0.0).isError()) << oy;
        for (long y = 0; y < 4; ++y)
            for (long x = 0; x < 4; ++x) ASSERT_EQ(dst.at(y, x), 0) << oy;
    }
}

TEST(Resample, DebugLevelOutOfRangeIsLoggedAndBecomesTwo) {
    auto& capture = testutil::globalCapture();
    Plane src(4, 4, 100), dst(2, 2);
    ASSERT_FALSE(resample(dst, src, 0.5, 0.5, 0, 0, 9).isError());
    const auto lines = capture.bodies();
    auto has = [&](const std::string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(" DBG: ::Resample() DbgLvl=9 ouf of range [0..6], set to 2"));
    EXPECT_TRUE(has("Resample() FirstX=0, LastX=1"));
    EXPECT_FALSE(has("Resample-precalc"));  // level 2 does not trace columns
}

TEST(Resample, TracedRunGivesTheSameSamples) {
    Plane src(7, 9);
    for (long y = 0; y < 7; ++y)
        for (long x = 0; x < 9; ++x) src.at(y, x) = static_cast<uint16_t>((y * 7919 + x * 104729) & 0xFFFF);
    Plane plain(5, 6), traced(5, 6);
    ASSERT_FALSE(resample(plain, src, 0.7, 0.66, 0.3, -0.2, 0).isError());
    // The vectors are compared whole, so the spare samples at the row ends must match too.
    ASSERT_FALSE(resample(traced, src, 0.7, 0.66, 0.3, -0.2, 3).isError());
    EXPECT_EQ(plain.data, traced.data);
}

TEST(Resample, RowRangesOfOnePlanMatchAWholeRun) {
    Plane src(50, 60);
    for (long y = 0; y < 50; ++y)
        for (long x = 0; x < 60; ++x) src.at(y, x) = static_cast<uint16_t>((y * 1237 + x * 4099) & 0xFFFF);
    Plane whole(33, 40), split(33, 40);
    ASSERT_FALSE(resample(whole, src, 2.0 / 3.0, 2.0 / 3.0).isError());
    ResamplePlan plan;
    ASSERT_FALSE(plan.prepare(50, 60, 33, 40, 2.0 / 3.0, 2.0 / 3.0, 0, 0, 0).isError());
    // Row ranges exclude their end: 0 to 7, 7 to 14 and so on, with the last cut from 35 to 33.
    // One prepared plan serves them all, so the result must not depend on how the rows are
    // divided.
    for (long y0 = 0; y0 < 33; y0 += 7)
        plan.run(split.data.data(), split.bps(), src.data.data(), src.bps(), y0, std::min(33L, y0 + 7));
    EXPECT_EQ(whole.data, split.data);
}

TEST(Resample, MatrixViewsUseTheirOwnSizeAndStride) {
    // A 4x4 view inside a 10x12 plane is scaled as a 4x4 source; the rest of the plane is not read.
    Orvik::matrix<unsigned short> big(10, 12, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    // The surroundings are 20 times the view's largest value of 3000, so a sample taken from
    // outside the view would stand out in the result.
    big.fill(60000);
    Orvik::matrix<unsigned short> view;
    view.map(big, Orvik::AOI(3, 4, 5, 4));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) view(r, c) = static_cast<unsigned short>(1000 * c);
    Orvik::matrix<unsigned short> dst(2, 2, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    ASSERT_FALSE(Orvik::Resample(dst, view, 0.5, 0.5, 0.0, 0.0, 0).isError());
    EXPECT_EQ(dst(0, 0), 499);
    EXPECT_EQ(dst(1, 1), 1999);
}

TEST(Resample, SimdPathEqualsScalarPathBitForBit) {
    // Full-scale noise, so that every weight product and sum reaches its range; odd sizes leave
    // column tails for the scalar remainder; offsets put zero columns and rows on both sides.
    Plane src(61, 83);
    // A fixed seed gives the same noise on each run. Unsigned overflow wraps by definition, and
    // the upper 16 bits are taken because the low bits of such a generator repeat after short
    // periods.
    uint32_t s = 99;
    for (auto& v : src.data) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<uint16_t>(s >> 16);
    }
    for (long y = 0; y < 61; ++y) src.at(y, 82) = 65535;
    const struct {
        long rows, cols;
        double sy, sx, oy, ox;
    } cases[] = {{30, 41, 0.5, 0.5, 0, 0},     {40, 55, 2.0 / 3.0, 2.0 / 3.0, 0, 0}, {61, 83, 1.0, 1.0, 0, 0},
                 {97, 131, 1.6, 1.6, 0, 0},    {50, 70, 0.9, 0.8, 3.5, -7.25},       {20, 17, 0.3, 0.21, -1, 9},
                 {130, 170, 2.1, 2.05, 0, 0}, {25, 9, 0.37, 0.11, 0, 0}};
    for (const auto& c : cases) {
        ResamplePlan plan;
        const ErrorValue e = plan.prepare(61, 83, c.rows, c.cols, c.sy, c.sx, c.oy, c.ox, 1);
        ASSERT_FALSE(e.isError()) << e.getMsg();
        // The two targets start with different values, 1 and 2, so a sample that both paths failed
        // to write would still be reported as a mismatch.
        Plane scalar(c.rows, c.cols, 1), simd(c.rows, c.cols, 2);
        plan.runScalar(scalar.data.data(), scalar.bps(), src.data.data(), src.bps(), 0, c.rows);
        plan.runSimd(simd.data.data(), simd.bps(), src.data.data(), src.bps(), 0, c.rows);
        for (long y = 0; y < c.rows; ++y)
            for (long x = 0; x < c.cols; ++x)
                ASSERT_EQ(simd.at(y, x), scalar.at(y, x)) << c.rows << "x" << c.cols << " at " << y << "," << x;
    }
}

// run() takes the SSE2 path wherever the processor has it and SIMD is not turned off, so the
// comparison above sets the path the decoder runs against the scalar one.
TEST(Resample, RunTakesTheSimdPathUnlessItIsTurnedOff) {
    ResamplePlan plan;
    ASSERT_FALSE(plan.prepare(8, 8, 4, 4, 0.5, 0.5, 0, 0, 0).isError());
#if defined(__SSE2__)
    // The compile-time check tells whether this build targets SSE2 at all; the processor and the
    // off switch are asked at run time.
    const bool expected = Vexa::Platform::processorFeatures().sse2 && !Vexa::Platform::simdDisabled();
#else
    const bool expected = false;
#endif
    EXPECT_EQ(expected, plan.usesSimd());
}
