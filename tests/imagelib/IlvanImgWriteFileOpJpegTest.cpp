#include "imagelib/IlvanImgWriteFileOpJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "JpegReadBack.h"
#include "PlaneFixture.h"
#include "foundation/LogCapture.h"

using namespace Orvik;
using testutil::makeImage;

namespace {
std::string tempBase(const char* name) { return testing::TempDir() + name; }

// Four 8x8 blocks of one value each (a JPEG block is 8x8: flat blocks survive quality 100 exactly).
void fillBlocks(testutil::Plane16& p, const unsigned short v[4]) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) p(r, c) = v[(r / 8) * 2 + c / 8];
}
} // namespace

TEST(IlvanImgWriteFileOpJpeg, FileNames) {
    IlvanImgWriteFileOpJpeg<unsigned short> op;
    EXPECT_EQ(op.fileExtension(), "jpg");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"pic", "pic.jpg"}, {"frame.jpg", "frame.jpg"}, {"a.JPG", "a.JPG.jpg"}, {"jpg", "jpg.jpg"},
                 {".jpg", ".jpg"},   {"", ".jpg"},               {"a.jpg.", "a.jpg..jpg"}};
    for (const auto& c : cases) EXPECT_EQ(op.checkFileExtension(c.in), c.out) << c.in;
}

TEST(IlvanImgWriteFileOpJpeg, WritesHighBytesOfEachPlane) {
    const unsigned short grey[4] = {0x12FF, 0x3400, 0xAB80, 0xFFFF};
    const struct {
        int planes;
        bool greyPicture;
    } cases[] = {{1, true}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        auto im = makeImage(c.planes, 16, 16, 0);
        for (int p = 0; p < c.planes; ++p) fillBlocks(im[p], grey);
        if (!c.greyPicture) {
            // Flat colour: chroma is subsampled over 16x16, so colour blocks would bleed.
            im[0].fill(0xC0AA);
            im[1].fill(0x8000);
            im[2].fill(0x4000);
        }
        IlvanImgWriteFileOpJpeg<unsigned short> op;
        op.image = &im;
        op.quality = 100;
        const std::string base = tempBase("op_write");
        const ErrorValue e = op.write(base);
        ASSERT_FALSE(e.isError()) << e.getMsg();
        const testutil::DecodedJpeg d = testutil::readJpeg(base + ".jpg");
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.width, 16);
        ASSERT_EQ(d.height, 16);
        for (int r = 0; r < 16; ++r) {
            for (int x = 0; x < 16; ++x) {
                const unsigned char* px = &d.pixels[(r * 16 + x) * 3];
                const int hi = grey[(r / 8) * 2 + x / 8] >> 8;
                if (c.greyPicture) {
                    ASSERT_EQ(px[0], hi) << r << "," << x;
                    ASSERT_EQ(px[1], hi);
                    ASSERT_EQ(px[2], hi);
                } else {
                    // Colour goes through YCbCr: one or two steps of rounding.
                    ASSERT_NEAR(px[0], 0xC0, 2) << c.planes << " " << r << "," << x;
                    ASSERT_NEAR(px[1], 0x80, 2);
                    ASSERT_NEAR(px[2], 0x40, 2);
                }
            }
        }
        std::remove((base + ".jpg").c_str());
    }
}

TEST(IlvanImgWriteFileOpJpeg, FailuresAreChainedAndLoggedOnce) {
    auto two = makeImage(2, 8, 8, 0), three = makeImage(3, 8, 8, 0);
    const std::string good = tempBase("op_fail");
    const struct {
        testutil::Image16* image;
        std::string file;
        int quality;
        std::string msg;
    } cases[] = {
        {&two, good, 100, "failed to write JPEG file '" + good + "'\n  - unsupported number of channels for JPEG."},
        {nullptr, good, 100, "failed to write JPEG file '" + good + "'\n  - unsupported number of channels for JPEG."},
        {&three, "/nonexistent-dir/t", 100,
         "failed to write JPEG file '/nonexistent-dir/t'\n  - Failed to open file '/nonexistent-dir/t.jpg'.\n  - "
         "failed to open Jpeg file '/nonexistent-dir/t.jpg'"},
        {&three, good, 101, "failed to write JPEG file '" + good + "'\n  - invalid jpeg quality value 101 (must be 0..100)"},
        {&three, good, -1, "failed to write JPEG file '" + good + "'\n  - invalid jpeg quality value -1 (must be 0..100)"},
    };
    for (const auto& c : cases) {
        auto& capture = testutil::globalCapture();
        IlvanImgWriteFileOpJpeg<unsigned short> op;
        op.image = c.image;
        op.quality = c.quality;
        const ErrorValue e = op.write(c.file);
        EXPECT_TRUE(e.isError());
        EXPECT_EQ(e.getMsg(), c.msg);
        int logged = 0;
        for (const auto& l : capture.bodies()) logged += l == " ERR: IlvanImgWriteFileOpJpeg::" + c.msg + "\n";
        EXPECT_EQ(logged, 1) << c.msg;
    }
    std::remove((good + ".jpg").c_str());
}
