// The output copy into the caller's image: layouts, allocation of an empty image, refusals.
#include <algorithm>
#include <atomic>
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

// The rows are handed out in bands that the threads claim: every row reaches the job exactly once,
// for any number of rows against threads, and again on the next run of the same stripes.
TEST(CopyImageData, StripesHandEveryRowOnceRunAfterRun) {
    const int cases[][2] = {{0, 4}, {1, 4}, {7, 15}, {37, 3}, {1620, 15}, {1621, 2}};
    for (const auto& c : cases) {
        const int rows = c[0], threads = c[1];
        KorvanePrivate::RowStripes stripes;
        ASSERT_FALSE(stripes.setNumThreads(threads).isError());
        for (int run = 0; run < 2; ++run) {
            std::vector<std::atomic<int>> seen(static_cast<size_t>(rows) + 1);
            for (auto& n : seen) n = 0;
            std::atomic<bool> outside(false);
            ASSERT_FALSE(stripes
                             .runRows(rows,
                                      [&](int first, int count) {
                                          if (first < 0 || count <= 0 || first + count > rows) outside = true;
                                          for (int r = std::max(first, 0); r < std::min(first + count, rows); ++r)
                                              ++seen[static_cast<size_t>(r)];
                                      })
                             .isError());
            EXPECT_FALSE(outside) << rows << " rows, " << threads << " threads";
            for (int r = 0; r < rows; ++r)
                ASSERT_EQ(seen[static_cast<size_t>(r)], 1) << "row " << r << " of " << rows << ", run " << run;
        }
    }
}

// The row work can be done range by range (as a caller that owns the threads does it): ranges in any
// order, reaching past the image at either end, add up to the whole copy; nothing before prepare
// succeeded is written.
TEST(CopyImageData, RowRangesAddUpToTheWholeCopy) {
    const Orvik::img<unsigned short> src = makeImage(3, 37, 21);
    for (const char* order : {"planar", "RGB", "BGR"}) {
        std::vector<unsigned short> whole(21 * 37 * 3, 1), ranges(21 * 37 * 3, 1);
        Korvane::RgbImageData a, b;
        if (order[0] == 'p') {
            ASSERT_FALSE(a.map(whole.data(), whole.data() + 777, whole.data() + 1554, 777, 37, 21, 0).isError());
            ASSERT_FALSE(b.map(ranges.data(), ranges.data() + 777, ranges.data() + 1554, 777, 37, 21, 0).isError());
        } else {
            ASSERT_FALSE(a.map(whole.data(), whole.size(), 37, 21, order, 0).isError());
            ASSERT_FALSE(b.map(ranges.data(), ranges.size(), 37, 21, order, 0).isError());
        }
        ASSERT_FALSE(copyImageData(src, a).isError());
        KorvanePrivate::ImageCopy copy;
        copy.copyRows(0, 37);
        ASSERT_FALSE(copy.prepare(src, b).isError());
        EXPECT_EQ(copy.rows(), 37);
        copy.copyRows(30, 100);
        copy.copyRows(-5, 10);
        copy.copyRows(5, 25);
        EXPECT_EQ(whole, ranges) << order;
    }
}

// Destinations whose strides describe another layout than the copy writes are refused before any
// sample is written: an RGBA buffer (the alpha samples would be overwritten and most samples land
// on the wrong element), planar channels with gaps between samples, rows closer than a row's
// samples, an odd byte stride, interleaved channels that disagree on the row stride.
TEST(CopyImageData, StridesOtherThanTheWrittenLayoutAreRefused) {
    const int height = 3, width = 5;
    const Orvik::img<unsigned short> src = makeImage(3, height, width);
    std::vector<unsigned short> buffer(height * width * 4 * 2, 0xABCD);
    unsigned short* p = buffer.data();
    const int rgba = width * 8;
    struct Case {
        const char* what;
        Korvane::ChannelData r, g, b;
        const char* message;
    };
    const Case cases[] = {
        {"RGBA", {p, 4, rgba}, {p + 1, 4, rgba}, {p + 2, 4, rgba},
         "copyImageData: channel 0 of the destination has an element stride of 4; the copy writes planar "
         "(element stride 1) or interleaved RGB or BGR (element stride 3, channels 2 bytes apart)"},
        {"planar, every second sample", {p, 2, width * 4}, {p + 40, 2, width * 4}, {p + 80, 2, width * 4},
         "copyImageData: channel 0 of the destination has an element stride of 2; the copy writes planar "
         "(element stride 1) or interleaved RGB or BGR (element stride 3, channels 2 bytes apart)"},
        {"planar, rows overlap", {p, 1, width * 2}, {p + 40, 1, width * 2 - 2}, {p + 80, 1, width * 2},
         "copyImageData: channel 1 of the destination has a row stride of 8 bytes; the copy writes rows of 10 "
         "bytes and needs an even stride of at least that"},
        {"planar, odd row stride", {p, 1, width * 2}, {p + 40, 1, width * 2}, {p + 80, 1, width * 2 + 1},
         "copyImageData: channel 2 of the destination has a row stride of 11 bytes; the copy writes rows of 10 "
         "bytes and needs an even stride of at least that"},
        {"interleaved, rows overlap", {p, 3, width * 6 - 6}, {p + 1, 3, width * 6 - 6}, {p + 2, 3, width * 6 - 6},
         "copyImageData: channel 0 of the destination has a row stride of 24 bytes; the copy writes rows of 30 "
         "bytes and needs an even stride of at least that"},
        {"interleaved, row strides differ", {p, 3, width * 6}, {p + 1, 3, width * 6 + 2}, {p + 2, 3, width * 6},
         "copyImageData: the channels of the interleaved destination have row strides of 30, 32 and 30 bytes; they "
         "must be equal"},
    };
    for (const Case& c : cases) {
        Korvane::RgbImageData dst;
        ASSERT_FALSE(dst.map(c.r, c.g, c.b, height, width).isError()) << c.what;
        EXPECT_STREQ(copyImageData(src, dst).getMsg(), c.message) << c.what;
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xABCD), static_cast<long>(buffer.size())) << c.what;
    }
    // Padded rows and rows stored bottom-up (a negative stride) are layouts the copy writes.
    std::vector<unsigned short> planes(3 * height * (width + 3), 0);
    const int padded = (width + 3) * 2;
    Korvane::RgbImageData dst;
    unsigned short* last = planes.data() + (height - 1) * (width + 3);
    ASSERT_FALSE(dst.map({last, 1, -padded}, {last + height * (width + 3), 1, -padded},
                         {last + 2 * height * (width + 3), 1, -padded}, height, width)
                     .isError());
    ASSERT_FALSE(copyImageData(src, dst).isError());
    EXPECT_EQ(planes[0], sample(0, height - 1, 0));
    EXPECT_EQ(planes[height * (width + 3) + (width + 3) + 4], sample(1, 1, 4));
}
