// The output copy into the caller's image: layouts, allocation of an empty image, refusals.
#include <vector>

#include <gtest/gtest.h>

#include "api/frontend/CopyImageData.h"
#include "foundation/MemoryManager.h"

using KorvanePrivate::copyImageData;

namespace {

// Sample of plane p at (r, c) of the test images: every plane, row and column differs.
unsigned short sample(int p, int r, int c) { return static_cast<unsigned short>(p * 10000 + r * 100 + c); }

Orvik::img<unsigned short> makeImage(int planes, int rows, int cols) {
    Orvik::img<unsigned short> image(planes, rows, cols, Orvik::ImgAlignment(64, 16, 0, 8, 1),
                                     Vexa::Memory::StandardMemAllocator());
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) image.plane(p)(r, c) = sample(p, r, c);
    return image;
}

}  // namespace

TEST(CopyImageData, EmptyDestinationIsAllocatedPlanar) {
    Korvane::RgbImageData dst;
    ASSERT_FALSE(copyImageData(makeImage(3, 5, 7), dst).isError());
    ASSERT_EQ(dst.width(), 7);
    ASSERT_EQ(dst.height(), 5);
    EXPECT_TRUE(dst.isPlanar());
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 7; ++c) ASSERT_EQ(dst.pix(p, r, c), sample(p, r, c));
}

TEST(CopyImageData, SizeMismatchIsRefusedAndNothingWritten) {
    std::vector<unsigned short> buffer(1920 * 1080 * 3, 7);
    Korvane::RgbImageData dst;
    ASSERT_FALSE(dst.map(buffer.data(), buffer.size(), 1080, 1920, "RGB", 0).isError());
    const Korvane::ErrorValue err = copyImageData(makeImage(3, 1088, 1920), dst);
    EXPECT_STREQ(err.getMsg(), "copyImageData: image size mismatch 1920x1088 != 1920x1080");
    EXPECT_EQ(buffer.back(), 7);
    // One row more than the buffer is refused as well, before any row is written.
    Korvane::RgbImageData small;
    ASSERT_FALSE(small.map(buffer.data(), buffer.size(), 1079, 1920, "RGB", 0).isError());
    EXPECT_TRUE(copyImageData(makeImage(3, 1080, 1920), small).isError());
    EXPECT_EQ(buffer.front(), 7);
}

// Widths on and off the four-pixel step, RGB and BGR over the same buffer.
TEST(CopyImageData, InterleavedRgbAndBgr) {
    for (int width : {8, 7, 1}) {
        const int height = 3;
        const Orvik::img<unsigned short> src = makeImage(3, height, width);
        for (const char* order : {"RGB", "BGR"}) {
            const int rowPadding = 6;
            std::vector<unsigned short> buffer((width * 6 + rowPadding) / 2 * height, 0xFFFF);
            Korvane::RgbImageData dst;
            ASSERT_FALSE(dst.map(buffer.data(), buffer.size(), height, width, order, rowPadding).isError());
            ASSERT_FALSE(copyImageData(src, dst).isError()) << order;
            const bool bgr = order[0] == 'B';
            const int rowSamples = (width * 6 + rowPadding) / 2;
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(buffer[r * rowSamples + c * 3 + k], sample(bgr ? 2 - k : k, r, c))
                            << order << " width " << width << " r " << r << " c " << c << " k " << k;
                // The row padding is not written.
                for (int k = width * 3; k < rowSamples; ++k) ASSERT_EQ(buffer[r * rowSamples + k], 0xFFFF);
            }
        }
    }
}

TEST(CopyImageData, PlaneCountsOtherThanThree) {
    std::vector<unsigned short> buffer(4 * 2 * 3, 0);
    Korvane::RgbImageData interleaved;
    ASSERT_FALSE(interleaved.map(buffer.data(), buffer.size(), 2, 4, "RGB", 0).isError());
    EXPECT_STREQ(copyImageData(makeImage(1, 2, 4), interleaved).getMsg(),
                 "transfer of output image of 1 colors to a RgbImage not yet implemented");

    // Planar: one plane fills red and leaves the others; four planes fill the three channels only.
    std::vector<unsigned short> r(8, 1), g(8, 2), b(8, 3);
    Korvane::RgbImageData planar;
    ASSERT_FALSE(planar.map(r.data(), g.data(), b.data(), 8, 2, 4, 0).isError());
    ASSERT_FALSE(copyImageData(makeImage(1, 2, 4), planar).isError());
    EXPECT_EQ(r[5], sample(0, 1, 1));
    EXPECT_EQ(g[5], 2);
    ASSERT_FALSE(copyImageData(makeImage(4, 2, 4), planar).isError());
    EXPECT_EQ(b[7], sample(2, 1, 3));
}

// On several threads the copy writes the same samples, into every layout.
TEST(CopyImageData, StripedCopyEqualsTheSingleThreadedOne) {
    KorvanePrivate::RowStripes stripes;
    ASSERT_FALSE(stripes.setNumThreads(3).isError());
    const Orvik::img<unsigned short> src = makeImage(3, 37, 13);
    for (const char* order : {"planar", "RGB", "BGR"}) {
        std::vector<unsigned short> one(13 * 37 * 3, 1), three(13 * 37 * 3, 2);
        Korvane::RgbImageData a, b;
        if (order[0] == 'p') {
            ASSERT_FALSE(a.map(one.data(), one.data() + 481, one.data() + 962, 481, 37, 13, 0).isError());
            ASSERT_FALSE(b.map(three.data(), three.data() + 481, three.data() + 962, 481, 37, 13, 0).isError());
        } else {
            ASSERT_FALSE(a.map(one.data(), one.size(), 37, 13, order, 0).isError());
            ASSERT_FALSE(b.map(three.data(), three.size(), 37, 13, order, 0).isError());
        }
        ASSERT_FALSE(copyImageData(src, a).isError());
        ASSERT_FALSE(copyImageData(src, b, &stripes).isError());
        EXPECT_EQ(one, three) << order;
    }
}
