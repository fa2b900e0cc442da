#include "imagelib/DownsampleNN.h"

#include <gtest/gtest.h>

#include "PlaneFixture.h"

using namespace Orvik;
using testutil::makeImage;

namespace {
unsigned short pattern(int p, int r, int c) { return static_cast<unsigned short>(p * 20000 + r * 100 + c); }

testutil::Image16 patternImage(int planes, int rows, int cols) {
    auto im = makeImage(planes, rows, cols, 0);
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) im[p](r, c) = pattern(p, r, c);
    return im;
}
} // namespace

TEST(DownsampleNN, TakesTheNearestIndexInSinglePrecision) {
    auto src = patternImage(3, 100, 100);
    auto dst = makeImage(4, 50, 50, 9);
    ASSERT_FALSE(downsampleRGB_NN(dst, src).isError());
    const float f = 99.0f / 49.0f;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 50; ++i) {
            const int s = static_cast<int>(static_cast<float>(i) * f);
            EXPECT_EQ(dst[p](i, i), pattern(p, s, s)) << p << " " << i;
        }
    EXPECT_EQ(dst[0](49, 49), pattern(0, 99, 99));
    EXPECT_EQ(dst[3](10, 10), 9);  // only planes 0..2 are written
}

TEST(DownsampleNN, OneRowOrColumnTakesIndexZero) {
    const struct {
        int rows, cols;
    } cases[] = {{1, 5}, {5, 1}, {1, 1}};
    auto src = patternImage(3, 10, 10);
    for (const auto& c : cases) {
        auto dst = makeImage(3, c.rows, c.cols, 0);
        ASSERT_FALSE(downsampleRGB_NN(dst, src).isError()) << c.rows << "x" << c.cols;
        EXPECT_EQ(dst[1](0, 0), pattern(1, 0, 0));
        EXPECT_EQ(dst[2](c.rows - 1, c.cols - 1), pattern(2, c.rows == 1 ? 0 : 9, c.cols == 1 ? 0 : 9));
    }
}

TEST(DownsampleNN, Errors) {
    auto src = patternImage(3, 10, 10);
    auto two = makeImage(2, 5, 5, 0);
    EXPECT_EQ(downsampleRGB_NN(two, src).getMsg(), "downsampleRGB_NN needs images with a least 3 color channels");
    auto larger = makeImage(3, 12, 8, 0);
    const ErrorValue e = downsampleRGB_NN(larger, src);
    EXPECT_EQ(e.getErrorCode(), 2);
    EXPECT_EQ(e.getMsg().rfind("can't downsample since output image size [12][8] is larger than input image size "
                               "[10][10]\n  (called by IlvanMatrixIP_downsample:",
                               0),
              0u)
        << e.getMsg();
}
