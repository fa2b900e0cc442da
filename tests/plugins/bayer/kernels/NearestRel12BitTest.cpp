/*
 * Runs the 12-bit nearest-ratio debayer on small mosaics and compares the result, sample for
 * sample, with the plain int model in the ref namespace. Most tests follow one path: build a
 * mosaic, copy it into an engine image, let the kernel overwrite that image in place, then read it
 * back. The rest exercise the pixel rule, the green step and the border fill separately, and the
 * two kinds of failure.
 */
#include "plugins/bayer/kernels/NearestRel12Bit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MosaicFixture.h"
#include "ReferenceDebayer.h"
#include "plugins/bayer/kernels/FullSizeDebayer.h"

using namespace bayertest;
namespace bk = BayerKernels;

TEST(NearestRel12Bit, Rule) {
    const bk::NearestRel12BitRule rule;
    // The green distances are |99 - 150| = 51 and |200 - 150| = 50, so the second neighbour is
    // chosen: e = 151 * 300 / 201 = 225, and (200 + 225) >> 1 = 212.
    EXPECT_EQ(rule(100, 300, 99, 200, 150), 212);
    // e = (4001 * 4000) / 101 = 158455: far beyond 12 bits, stored as 4095.
    EXPECT_EQ(rule(4000, 4000, 100, 100, 4000), 4095);
    EXPECT_EQ(rule(0, 0, 4095, 4095, 0), 0);
    // 16-bit values: the product is exact, the result limited.
    EXPECT_EQ(rule(65535, 65535, 65535, 65535, 65535), 4095);
}

TEST(NearestRel12Bit, MatchesTheModel) {
    struct Size {
        int H, W;
    } sizes[] = {{2, 2}, {4, 10}, {6, 8}, {10, 12}, {5, 7}};
    // The sizes cover overlapping border rows (2x2), no interior rows (4x10) and odd sides (5x7).
    // Threshold 0 rules out the four-neighbour mean, since a sum of absolute differences is never
    // below 0. At 1 << 20 the mean is always taken, because 16-bit gradients reach at most 8 *
    // 65535 = 524280.
    for (const Size& s : sizes)
        for (int maxValue : {4095, 65535}) // samples beyond 12 bits are clamped, never overflow
            for (int threshold : {0, 128, 1 << 20}) {
                const Planes in = noiseMosaic(s.H, s.W, static_cast<uint32_t>(s.H + s.W + maxValue), maxValue);
                Image16 im = toImage(in, 3, 2);
                ASSERT_FALSE(DebayerNearestRel12BitOrig(im, threshold).isError());
                EXPECT_EQ(firstDifference(fromImage(im), ref::nearestRel12(in, threshold)), "")
                    << s.W << "x" << s.H << " max " << maxValue << " threshold " << threshold;
            }
}

// On 12-bit data whose 16-bit debayer stays within 12 bits, both forms give the same picture.
TEST(NearestRel12Bit, EqualsTheSixteenBitFormWithinTwelveBits) {
    const Planes in = smoothMosaic(12, 14, 8, 2000);
    // Two separate images are needed because each debayer overwrites the planes it reads.
    Image16 a = toImage(in, 3), b = toImage(in, 3);
    ASSERT_FALSE(DebayerNearestRel12BitOrig(a, 128).isError());
    bk::debayerNearestRel(bk::RgbViews{bk::viewOf(b[0]), bk::viewOf(b[1]), bk::viewOf(b[2])}, 128);
    const Planes pb = fromImage(b);
    int maxValue = 0;
    for (int c = 0; c < 3; ++c) maxValue = std::max(maxValue, *std::max_element(pb.p[c].begin(), pb.p[c].end()));
    // Guards the comparison below: above 4095 the two forms limit differently, so a difference
    // would prove nothing.
    ASSERT_LE(maxValue, 4095);
    EXPECT_EQ(firstDifference(fromImage(a), pb), "");
}

// With equal samples the ratio cancels. For 2048 the model's rule gives e = 2049 * 2048 / 2049 =
// 2048, and averaging that with the neighbours' mean leaves 2048. For 0 it takes the branch for a
// neighbour without green.
TEST(NearestRel12Bit, UniformImageStays) {
    for (int v : {0, 1, 2048, 4095}) {
        Image16 im = toImage(mosaicPlanes(8, 8, [v](int, int) { return v; }), 3);
        ASSERT_FALSE(DebayerNearestRel12BitOrig(im, 128).isError());
        EXPECT_EQ(firstDifference(fromImage(im), mosaicPlanes(8, 8, [v](int, int) { return v; })), "") << v;
    }
}

// Interior rows run from 2 to H - 3, which is empty for H = 4, so the threshold has no influence
// here.
TEST(NearestRel12Bit, FourRowsGetOnlyTheBorderFill) {
    const Planes in = noiseMosaic(4, 10, 3, 4095);
    Image16 im = toImage(in, 3);
    InterpolateGreen12Bit(im, 128);
    Planes expected = in;
    ref::fillGreenBorder(expected);
    EXPECT_EQ(fromImage(im).p[1], expected.p[1]);
}

TEST(NearestRel12Bit, BorderFunctions) {
    const Planes in = noiseMosaic(8, 10, 4, 4095);
    Image16 im = toImage(in, 3);
    Planes expected = in;
    FillGreenRow12Bit(im, 3);
    ref::fillGreenRow(expected, 3);
    EXPECT_EQ(fromImage(im).p[1], expected.p[1]);
    // The order must match the model's. The side columns of row 3 are now overwritten with
    // vertical means, replacing the horizontal fill made above.
    FillGreenBorder12Bit(im);
    ref::fillGreenBorder(expected);
    EXPECT_EQ(fromImage(im).p[1], expected.p[1]);
    // A row outside the image is ignored.
    FillGreenRow12Bit(im, 8);
    FillGreenRow12Bit(im, -1);
    EXPECT_EQ(fromImage(im).p[1], expected.p[1]);
}

// A missing plane is reported by an exception, whereas an image that is too small comes back as a
// returned error.
TEST(NearestRel12Bit, MissingPlanesAndTinyImages) {
    const Planes in = noiseMosaic(6, 6, 5, 4095);
    {
        Image16 im = toImage(in, 1);
        try {
            DebayerNearestRel12BitOrig(im, 128);
            ADD_FAILURE() << "no exception";
        } catch (const ErrorValue& e) {
            EXPECT_EQ(e.getMsg(), "color 1 does not exist");
        }
    }
    {
        // The green step completes before the red/blue step finds no plane 2.
        Image16 im = toImage(in, 2);
        try {
            DebayerNearestRel12BitOrig(im, 128);
            ADD_FAILURE() << "no exception";
        } catch (const ErrorValue& e) {
            EXPECT_EQ(e.getMsg(), "color 2 does not exist");
        }
        Planes expected = in;
        // The arguments mirror the 12-bit form: second differences from the mosaic in plane 0,
        // directional values limited to 4095.
        ref::greenNearestRel(expected, 128, 0, 4095);
        EXPECT_EQ(fromImage(im).p[1], expected.p[1]);
    }
    {
        Image16 im = toImage(mosaicPlanes(1, 6, [](int, int) { return 9; }), 3);
        // The message gives width before height, while mosaicPlanes takes height first.
        EXPECT_EQ(DebayerNearestRel12BitOrig(im, 128).getMsg(), "cannot debayer: image size 6x1 is below 2x2");
        EXPECT_EQ(im[1](0, 1), 9);
    }
}
