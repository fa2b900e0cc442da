/*
 * Tests the two halves of pasting as free functions, without nodes. place() turns canvas size,
 * image size and offset into two equally sized areas, one to read and one to write, and
 * blendPlaced() mixes the samples of the first into the second. The blend test feeds it a
 * placement made by place().
 */
#include "plugins/scaling/paste/PastePlacement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(PastePlacement, AreasOfTheDestinationAndThePlacedImage) {
    const Orvik::AOI none;
    const struct {
        // Canvas height and width, image height and width, then the offset, x before y. An area is
        // written as first row, rows, first column, columns: the 10 x 10 image at (-2, -3) is read
        // from row 3 and column 2 and fills the 4 x 6 canvas.
        int H, W, h, w, x, y;
        Orvik::AOI source, destination;
    } cases[] = {
        // 100 x 50 canvas, 40 x 40 input at (-10, 20): rows 20..49, columns 0..29 of the canvas.
        {50, 100, 40, 40, -10, 20, {0, 30, 10, 30}, {20, 30, 0, 30}},
        {4, 6, 4, 6, 0, 0, {0, 4, 0, 6}, {0, 4, 0, 6}},
        {4, 6, 10, 10, -2, -3, {3, 4, 2, 6}, {0, 4, 0, 6}},  // larger than the destination
        {5, 7, 2, 3, 4, 3, {0, 2, 0, 3}, {3, 2, 4, 3}},
        {5, 7, 2, 3, 6, 4, {0, 1, 0, 1}, {4, 1, 6, 1}},       // one corner pixel
        {5, 7, 2, 3, 7, 0, none, none},                        // right of it
        {5, 7, 2, 3, -3, 0, none, none},                       // left of it
        {5, 7, 2, 3, 0, -2, none, none},                       // above it
        {5, 7, 2, 3, INT_MAX, INT_MIN, none, none},
        {5, 7, 2, 3, INT_MIN, 0, none, none},
        {0, 7, 2, 3, 0, 0, none, none},
        {5, 7, 0, 0, 0, 0, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.H << "x" << c.W << " " << c.h << "x" << c.w << " at " << c.x << ","
                                          << c.y);
        // In the INT_MAX row x + w would not fit in an int, yet the result must be a plain empty
        // placement.
        const paste::Placement p = paste::place(c.H, c.W, c.h, c.w, c.x, c.y);
        EXPECT_EQ(p.source, c.source) << p.source.toString();
        EXPECT_EQ(p.destination, c.destination) << p.destination.toString();
        EXPECT_EQ(p.empty(), c.destination == none);
    }
}

TEST(PastePlacement, BlendRoundsAndClipsInsideTheAreaOnly) {
    Orvik::matrix<unsigned short> src(1, 4, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    Orvik::matrix<unsigned short> dst(2, 5, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    const unsigned short s[4] = {1000, 65535, 0, 40000};
    for (int c = 0; c < 4; ++c) src(0, c) = s[c];
    const struct {
        // Weight of the source; the destination gets 1 - blend. At 0.5, 0 over 2001 is 1000.5 and
        // becomes 1001; at 1.5 it is -1000.5 and clips to 0.
        double blend;
        std::vector<int> row1;
    } cases[] = {
        {0.5, {9, 1501, 33768, 1001, 21001}},  // 1000 over 2001 is 1500.5: 1501
        {1.0, {9, 1000, 65535, 0, 40000}},
        {0.0, {9, 2001, 2001, 2001, 2001}},
        {1.5, {9, 500, 65535, 0, 59000}},  // 1500 - 1000.5 = 499.5 rounds up; sums beyond 0..65535 clip
    };
    // The source lands on row 1, columns 1 to 4. Column 0 of that row, set to 9, and all of row 0
    // lie outside and must keep their values.
    const paste::Placement p = paste::place(2, 5, 1, 4, 1, 1);
    for (const auto& c : cases) {
        dst.fill(2001);
        dst(1, 0) = 9;
        paste::blendPlaced(src, dst, p, c.blend);
        std::vector<int> row1, row0;
        for (int x = 0; x < 5; ++x) {
            row1.push_back(dst(1, x));
            row0.push_back(dst(0, x));
        }
        EXPECT_EQ(row1, c.row1) << c.blend;
        EXPECT_EQ(row0, std::vector<int>(5, 2001));
    }
    // The placement reads four columns and this source has two, so the call must throw.
    Orvik::matrix<unsigned short> small(1, 2, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    EXPECT_THROW(paste::blendPlaced(small, dst, p, 0.5), ErrorValue);
}

}  // namespace
