#include "plugins/scaling/MultiphaseFilterSet.h"

#include <gtest/gtest.h>

#include "ScalingFixtures.h"
#include "plugins/scaling/DownSampleXtoY.h"

namespace {

using namespace scalingtest;

const int kCoeffs3to2[9] = {-10, 21, -23, -10, 401, 187, -77, 30, -7};

// One filter of one tap of weight w at ratio 1:1.
MultiphaseFilterSet singleTap(double w)
{
    MultiphaseFilterSet s;
    s.mNumTaps = 1;
    s.mNumFilters = 1;
    s.mInStep = 1;
    s.mOutStep = 1;
    s.mKernelArray.resize(1, 1, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator(), "test", __LINE__);
    s.mKernelArray(0, 0) = w;
    s.mConstantPivot = true;
    s.mPivotArray = {0};
    s.mStepArray = {1};
    return s;
}

TEST(MultiphaseFilterSet, EmptySets)
{
    MultiphaseFilterSet fresh;
    EXPECT_EQ(fresh.validate().getMsg(), "filter set is empty");
    MultiphaseFilterSet cleared;
    ASSERT_FALSE(cleared.setup3to2(9, kCoeffs3to2, 512).isError());
    cleared.clear();
    EXPECT_EQ(cleared.validate().getMsg(), "filter set is empty");
    EXPECT_TRUE(cleared.mKernelArray.isEmpty());
    EXPECT_FALSE(cleared.mConstantPivot);
    EXPECT_TRUE(cleared.mPivotArray.empty());
    MultiphaseFilterSet fromNull;
    ASSERT_FALSE(fromNull.setup3to2(9, kCoeffs3to2, 512).isError());
    EXPECT_FALSE(fromNull.setupFromFilterKernel(3, 2, nullptr).isError());
    EXPECT_EQ(fromNull.validate().getMsg(), "filter set is empty");
}

TEST(MultiphaseFilterSet, ValidationFailures)
{
    struct Case {
        const char* name;
        void (*spoil)(MultiphaseFilterSet&);
        const char* message;
    };
    const Case cases[] = {
        {"negative filters", [](MultiphaseFilterSet& s) { s.mNumFilters = -2; },
         "invalid filter set (number of filters is -2)"},
        {"no taps", [](MultiphaseFilterSet& s) { s.mNumTaps = 0; }, "invalid filter set (number of tabs is 0)"},
        {"no input step", [](MultiphaseFilterSet& s) { s.mInStep = 0; }, "invalid scale factor 0:2"},
        {"no output step", [](MultiphaseFilterSet& s) { s.mOutStep = 0; }, "invalid scale factor 3:0"},
        {"three filters", [](MultiphaseFilterSet& s) { s.mNumFilters = 3; },
         "invalid kernel array (contains 2 filters for 3 filter kernels)"},
        {"eight taps", [](MultiphaseFilterSet& s) { s.mNumTaps = 8; },
         "invalid kernel array (contains 9 tab filters for 8 tab filter kernels)"},
        {"short pivot array", [](MultiphaseFilterSet& s) { s.mPivotArray = {4}; },
         "invalid pivot array  (contains 1 entries for 2 filter kernels)"},
        {"long step array", [](MultiphaseFilterSet& s) { s.mStepArray = {2, 1, 2}; },
         "invalid step array (contains 3 entries for 2 filter kernels)"},
    };
    for (const Case& c : cases) {
        MultiphaseFilterSet s;
        ASSERT_FALSE(s.setup3to2(9, kCoeffs3to2, 512).isError());
        ASSERT_FALSE(s.validate().isError());
        c.spoil(s);
        const ErrorValue err = s.validate();
        EXPECT_TRUE(err.isError()) << c.name;
        EXPECT_EQ(err.getErrorCode(), 0);
        EXPECT_EQ(err.getMsg(), c.message) << c.name;
    }
}

TEST(MultiphaseFilterSet, ThreeToTwoFromNineTaps)
{
    MultiphaseFilterSet s;
    ASSERT_FALSE(s.setup3to2(9, kCoeffs3to2, 512).isError());
    EXPECT_EQ(s.mInStep, 3);
    EXPECT_EQ(s.mOutStep, 2);
    EXPECT_EQ(s.mNumFilters, 2);
    EXPECT_EQ(s.mNumTaps, 9);
    EXPECT_EQ(s.mInCoordTweak, 1);
    EXPECT_EQ(s.mStepArray, (std::vector<int>{2, 1}));
    EXPECT_EQ(s.getPivot(), 4);
    EXPECT_EQ(s.mPivotArray, (std::vector<int>{4, 4}));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s.mKernelArray(0, i), kCoeffs3to2[i] / 512.0);
        EXPECT_EQ(s.mKernelArray(1, i), kCoeffs3to2[8 - i] / 512.0);
    }
    // Outputs 0 .. 5 are centred on inputs 0, 2, 3, 5, 6, 8.
    const int want[] = {0, 2, 3, 5, 6, 8};
    for (int o = 0; o < 6; ++o) EXPECT_EQ((o * s.mInStep + s.mInCoordTweak) / s.mOutStep, want[o]);

    // No finite weights: refused, the set stays empty.
    EXPECT_TRUE(s.setup3to2(9, kCoeffs3to2, 0).isError());
    EXPECT_EQ(s.validate().getMsg(), "filter set is empty");
    EXPECT_TRUE(s.setup3to2(9, nullptr, 512).isError());
    EXPECT_EQ(s.validate().getMsg(), "filter set is empty");
}

TEST(MultiphaseFilterSet, FromAFixedRatioKernel)
{
    DownSampleXtoY<unsigned short, 5, 4> ds;
    MultiphaseFilterSet s;
    ASSERT_FALSE(s.setupFromFilterKernel(ds.getX(), ds.getY(), &ds.getFilterKernel()).isError());
    ASSERT_FALSE(s.validate().isError());
    EXPECT_EQ(s.mInStep, 5);
    EXPECT_EQ(s.mOutStep, 4);
    EXPECT_EQ(s.mInCoordTweak, 0);
    EXPECT_EQ(s.mNumFilters, 4);
    EXPECT_EQ(s.mNumTaps, 7);
    EXPECT_EQ(s.getPivot(), 3);
    EXPECT_EQ(s.mPivotArray, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(s.mStepArray, (std::vector<int>{1, 1, 1, 2}));
    const int row3[] = {133, -377, -362, 1606, 2702, 1017, -623};
    for (int t = 0; t < 7; ++t) EXPECT_EQ(s.mKernelArray(3, t), row3[t] / 4096.0);

    s.mConstantPivot = false;
    EXPECT_THROW(s.getPivot(), ErrorValue);
    try {
        s.getPivot();
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "MultiphaseFilterSet getPivot() called on filter set with alternating pivot");
    }
}

TEST(MultiphaseFilterSet, ReferenceApplicationAgainstReference)
{
    struct Case {
        const char* name;
        int rows, cols, outRows, outCols;
        Values want;
    };
    MultiphaseFilterSet s32;
    ASSERT_FALSE(s32.setup3to2(9, kCoeffs3to2, 512).isError());
    DownSampleXtoY<unsigned short, 5, 4> ds;
    MultiphaseFilterSet s54;
    ASSERT_FALSE(s54.setupFromFilterKernel(5, 4, &ds.getFilterKernel()).isError());
    const struct {
        const MultiphaseFilterSet* set;
        Case c;
    } cases[] = {
        {&s32,
         {"3:2 nine taps", 7, 8, 4, 5, {2615, 12451, 21512, 30850, 40460, 15385, 25428, 35482, 42564, 56559,
                                        26643, 37767, 46050, 65535, 35623, 39871, 51405, 48069, 16888, 10880}}},
        {&s54,
         {"5:4 fixed-ratio kernel", 6, 9, 4, 7,
          {0,     7078,  15834, 23350, 29586, 41845, 58522, 9329,  17451, 26447, 32974, 48314, 64392, 44841,
           20588, 27346, 38086, 55596, 65535, 49208, 5673,  31517, 41023, 49683, 58278, 51410, 11768, 5120}}},
    };
    for (const auto& k : cases) {
        const Plane16 in = makePlane(k.c.rows, k.c.cols, noise);
        Plane16 out;
        ASSERT_FALSE(downscaleReferenceImplemenation(out, in, *k.set).isError()) << k.c.name;
        EXPECT_EQ(out.rows(), k.c.outRows);
        EXPECT_EQ(out.cols(), k.c.outCols);
        EXPECT_EQ(values(out), k.c.want) << k.c.name;
    }
}

TEST(MultiphaseFilterSet, RoundingAndClamping)
{
    // Two passes of one tap: each rounds (int)(s + 0.5) and clamps.
    struct Case {
        int value;
        double weight;
        int want;
    };
    const Case cases[] = {
        {1, 1.49, 1},           // 1.49 -> 1, then 1.49 -> 1
        {1, 1.5, 3},            // 1.5 -> 2, then 3.0 -> 3
        {100, -1.0, 0},         // a negative sum gives 0
        {65535, 1.0000077, 65535},  // 65535.5 and more gives 65535
        {1000, 0.5, 250},
    };
    for (const Case& c : cases) {
        const Plane16 in = makePlane(2, 2, [&](int, int) { return c.value; });
        Plane16 out;
        ASSERT_FALSE(downscaleReferenceImplemenation(out, in, singleTap(c.weight)).isError());
        EXPECT_EQ(values(out), Values(4, c.want)) << c.value << " * " << c.weight;
    }
}

TEST(MultiphaseFilterSet, EdgesRepeatTheirSamples)
{
    // Three taps of weight 1/3 around pivot 1: at the edges the first or last sample counts twice.
    MultiphaseFilterSet s = singleTap(1.0);
    s.mNumTaps = 3;
    s.mKernelArray.resize(1, 3, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator(), "test", __LINE__);
    for (int t = 0; t < 3; ++t) s.mKernelArray(0, t) = t == 1 ? 0.5 : 0.25;
    s.mPivotArray = {1};
    const Plane16 row = makePlane(1, 4, [](int, int c) { return 400 * (c + 1); });
    Plane16 out;
    ASSERT_FALSE(downscaleReferenceImplemenation(out, row, s).isError());
    EXPECT_EQ(values(out), (Values{500, 800, 1200, 1500}));
    const Plane16 col = makePlane(4, 1, [](int r, int) { return 400 * (r + 1); });
    ASSERT_FALSE(downscaleReferenceImplemenation(out, col, s).isError());
    EXPECT_EQ(values(out), (Values{500, 800, 1200, 1500}));

    // One column: a 1:1 set reads column 0 for every tap; a 3:2 set leaves no column.
    const Plane16 single = makePlane(3, 1, [](int r, int) { return 1000 + r; });
    ASSERT_FALSE(downscaleReferenceImplemenation(out, single, singleTap(1.0)).isError());
    EXPECT_EQ(values(out), (Values{1000, 1001, 1002}));
    MultiphaseFilterSet s32;
    ASSERT_FALSE(s32.setup3to2(9, kCoeffs3to2, 512).isError());
    ASSERT_FALSE(downscaleReferenceImplemenation(out, single, s32).isError());
    EXPECT_EQ(out.cols(), 0);
}

TEST(MultiphaseFilterSet, ImageSizesAndFailures)
{
    MultiphaseFilterSet s32;
    ASSERT_FALSE(s32.setup3to2(9, kCoeffs3to2, 512).isError());
    // (2 * 1081) / 3 = 720 rows, (2 * 1921) / 3 = 1280 columns.
    Image16 in = makeImage(1, 1081, 1921, [](int r, int c) { return (r + c) % 4096; });
    Image16 out;
    ASSERT_FALSE(downscaleReferenceImplemenation(out, in, s32).isError());
    EXPECT_EQ(out.numPlanes(), 1);
    EXPECT_EQ(out.height(), 720);
    EXPECT_EQ(out.width(), 1280);

    // Three planes, each filtered as the plane form does it.
    const Image16 three = makeImage(3, 7, 8, noise);
    ASSERT_FALSE(downscaleReferenceImplemenation(out, three, s32).isError());
    for (int p = 0; p < 3; ++p) {
        Plane16 want;
        ASSERT_FALSE(downscaleReferenceImplemenation(want, three[p], s32).isError());
        EXPECT_EQ(values(out[p]), values(want)) << "plane " << p;
    }

    // An invalid set: the image form leaves out alone, the plane form zeroes it.
    MultiphaseFilterSet empty;
    Image16 kept = makeImage(1, 2, 2, [](int, int) { return 9; });
    EXPECT_EQ(downscaleReferenceImplemenation(kept, three, empty).getMsg(),
              "invalid filter set\n  - filter set is empty");
    EXPECT_EQ(values(kept[0]), (Values{9, 9, 9, 9}));
    Plane16 plane = makePlane(2, 2, [](int, int) { return 9; });
    EXPECT_EQ(downscaleReferenceImplemenation(plane, three[0], empty).getMsg(),
              "downscaleReferenceImplemenation:\n  - invalid filter set\n  - filter set is empty");
    EXPECT_EQ(values(plane), (Values{0, 0, 0, 0}));

    // A one-column image gives an output without planes, not a read past them.
    const Image16 narrow = makeImage(3, 5, 1, [](int, int) { return 7; });
    ASSERT_FALSE(downscaleReferenceImplemenation(out, narrow, s32).isError());
    EXPECT_EQ(out.numPlanes(), 0);
}

}  // namespace
