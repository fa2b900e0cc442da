/*
 * Checks the window copy, the crop and the blackening around a box on small images whose samples
 * tell where they came from. Windows and boxes are given as left column, top row, width and
 * height, while the images are built with rows before columns.
 */
#include "plugins/scaling/downscale/DownScaleFraming.h"

#include <gtest/gtest.h>

#include "../ScalingFixtures.h"

namespace {

using scalingtest::Image16;

// The added 1 keeps sample (0, 0) apart from the zeros that fill the outside; at(2, 0) is 201.
int at(int r, int c) { return 100 * r + c + 1; }

TEST(DownScaleFraming, CopyWindowFillsOutsideWithZeros)
{
    const Image16 src = scalingtest::makeImage(2, 4, 5, at);
    Image16 dst(2, 3, 4, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    ASSERT_FALSE(DownScaleFraming::copyWindow(src, dst, -1, 2, 4, 3).isError());
    // Rows 2, 3 of src and a row below it; column -1 lies outside.
    EXPECT_EQ((scalingtest::Values{0, at(2, 0), at(2, 1), at(2, 2), 0, at(3, 0), at(3, 1), at(3, 2), 0, 0, 0, 0}),
              scalingtest::values(dst[0]));
    // Plane 1 of the source is plane 0 plus 1000, so a mix-up of planes would show here.
    EXPECT_EQ(at(2, 0) + 1000, dst[1](0, 1));
    // Wholly outside: all zeros.
    ASSERT_FALSE(DownScaleFraming::copyWindow(src, dst, 50, -20, 4, 3).isError());
    EXPECT_EQ(scalingtest::Values(12, 0), scalingtest::values(dst[1]));
}

TEST(DownScaleFraming, CopyWindowRefusesADestinationOfAnotherSize)
{
    const Image16 src = scalingtest::makeImage(1, 4, 5, at);
    // The window is 4 x 3 but this image is 3 x 3; its nines must survive the refusal.
    Image16 dst = scalingtest::makeImage(1, 3, 3, [](int, int) { return 9; });
    EXPECT_EQ("Output image has wrong size.", DownScaleFraming::copyWindow(src, dst, 0, 0, 4, 3).getMsg());
    EXPECT_EQ(scalingtest::Values(9, 9), scalingtest::values(dst[0]));
}

TEST(DownScaleFraming, CropReplacesTheImageAndRefusesAnEmptyWindow)
{
    Image16 image = scalingtest::makeImage(3, 6, 7, at);
    const Vexa::Memory::StandardMemAllocator heap;
    // Columns 2 to 4 of rows 1 and 2 remain, the first sample being at(1, 2) = 103.
    ASSERT_FALSE(DownScaleFraming::cropImage(image, 2, 1, 3, 2, heap).isError());
    ASSERT_EQ(3, image.width());
    ASSERT_EQ(2, image.height());
    EXPECT_EQ((scalingtest::Values{at(1, 2), at(1, 3), at(1, 4), at(2, 2), at(2, 3), at(2, 4)}),
              scalingtest::values(image[0]));
    // A width of 0 is refused, and the image keeps the 3 x 2 crop made before.
    EXPECT_TRUE(DownScaleFraming::cropImage(image, 0, 0, 0, 2, heap).isError());
    EXPECT_EQ(3, image.width());
}

TEST(DownScaleFraming, BlackenOutsideBox)
{
    Image16 image = scalingtest::makeImage(1, 4, 5, [](int, int) { return 7; });
    DownScaleFraming::blackenOutsideBox(image, 1, 1, 3, 2);
    EXPECT_EQ((scalingtest::Values{0, 0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0, 0}),
              scalingtest::values(image[0]));
    // A box reaching outside the image clips to it.
    Image16 wide = scalingtest::makeImage(1, 2, 3, [](int, int) { return 7; });
    // Columns -2 to 7 and rows 0 to 4 cover the whole image, so no sample turns black.
    DownScaleFraming::blackenOutsideBox(wide, -2, 0, 10, 5);
    EXPECT_EQ(scalingtest::Values(6, 7), scalingtest::values(wide[0]));
}

}  // namespace
