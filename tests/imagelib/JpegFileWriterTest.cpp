/*
 * Writes small single-colour images from 16-bit planes to JPEG files in the temporary directory
 * and decodes them again to compare pixels. A writer is opened, given a quality, handed row
 * pointers for each channel and closed before the file is read back. The remaining tests cover the
 * accepted quality range and how failures in opening, in the device and in libjpeg reach the
 * caller.
 */
#include "imagelib/JpegFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "JpegReadBack.h"

namespace {

// Owns one buffer per channel together with the row pointers that writeRgb takes. The pointers
// lead into these buffers, so the vectors must not be resized, and a copied object would still
// point into the original.
struct RgbRows {
    RgbRows(int rows, int cols, uint16_t r, uint16_t g, uint16_t b)
        : rs(rows * cols, r), gs(rows * cols, g), bs(rows * cols, b) {
        for (int y = 0; y < rows; ++y) {
            rp.push_back(&rs[y * cols]);
            gp.push_back(&gs[y * cols]);
            bp.push_back(&bs[y * cols]);
        }
    }
    std::vector<uint16_t> rs, gs, bs;
    std::vector<const uint16_t*> rp, gp, bp;
};

// TempDir() ends in a path separator, so the name can simply be appended.
std::string tempPath(const char* name) { return testing::TempDir() + name; }

} // namespace

TEST(JpegFileWriter, WritesHighBytesAndReadsBack) {
    const std::string path = tempPath("writer_grey.jpg");
    // Only the high byte is written: 0x12FF must come out as 0x12, where rounding would give 0x13.
    RgbRows rows(16, 24, 0x12FF, 0x12FF, 0x12FF);
    JpegFileWriter w;
    EXPECT_EQ(w.quality(), 88);
    ASSERT_FALSE(w.open(path, "wb").isError());
    ASSERT_FALSE(w.setQuality(100).isError());
    const ErrorValue out = w.writeRgb(rows.rp.data(), rows.gp.data(), rows.bp.data(), 16, 24);
    ASSERT_FALSE(out.isError()) << out.getMsg();
    // Close before reading, so that buffered data has reached the file.
    ASSERT_FALSE(w.close().isError());

    const testutil::DecodedJpeg d = testutil::readJpeg(path);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 24);
    EXPECT_EQ(d.height, 16);
    EXPECT_EQ(d.components, 3);
    // Equal channels leave the colour differences neutral and the image is flat, so at quality 100
    // the value can be expected back exactly.
    for (unsigned char v : d.pixels) ASSERT_EQ(v, 0x12);
    std::remove(path.c_str());
}

TEST(JpegFileWriter, ColourChannelsKeepTheirOrder) {
    const std::string path = tempPath("writer_colour.jpg");
    // Three clearly different high bytes, so that swapped channels fall far outside the tolerance
    // of 2. The low bytes are to be dropped.
    RgbRows rows(8, 8, 0xC0AA, 0x4011, 0x80FF);
    JpegFileWriter w;
    w.setOptimizeCoding(true);
    ASSERT_FALSE(w.open(path, "w").isError());  // binary is added
    ASSERT_FALSE(w.setQuality(100).isError());
    const ErrorValue out = w.writeRgb(rows.rp.data(), rows.gp.data(), rows.bp.data(), 8, 8);
    ASSERT_FALSE(out.isError()) << out.getMsg();
    ASSERT_FALSE(w.close().isError());
    const testutil::DecodedJpeg d = testutil::readJpeg(path);
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.pixels.size(), 8u * 8u * 3u);
    // Colour conversion to YCbCr and back may move a value by one or two.
    EXPECT_NEAR(d.pixels[0], 0xC0, 2);
    EXPECT_NEAR(d.pixels[1], 0x40, 2);
    EXPECT_NEAR(d.pixels[2], 0x80, 2);
    std::remove(path.c_str());
}

TEST(JpegFileWriter, QualityRange) {
    JpegFileWriter w;
    const struct {
        int q;
        bool error;
        int kept;
    } cases[] = {{101, true, 88}, {-1, true, 88}, {0, false, 0}, {100, false, 100}};
    for (const auto& c : cases) {
        const ErrorValue e = w.setQuality(c.q);
        EXPECT_EQ(e.isError(), c.error) << c.q;
        if (c.error) {
            EXPECT_EQ(e.getMsg(), "invalid jpeg quality value " + std::to_string(c.q) + " (must be 0..100)");
        }
        EXPECT_EQ(w.quality(), c.kept) << c.q;
    }
}

TEST(JpegFileWriter, FailuresAreReported) {
    RgbRows rows(4, 4, 0x8000, 0x8000, 0x8000);
    ErrorValue out;
    {
        JpegFileWriter w;
        out = w.writeRgb(rows.rp.data(), rows.gp.data(), rows.bp.data(), 4, 4);
        EXPECT_EQ(out.getMsg(), "no open file");
    }
    {
        JpegFileWriter w;
        const ErrorValue e = w.open("/nonexistent-dir/x.jpg", "wb");
        EXPECT_EQ(e.getMsg(), "failed to open Jpeg file '/nonexistent-dir/x.jpg'");
        // A failed open must not leave the writer looking open.
        EXPECT_FALSE(w.isOpen());
    }
    {
        // A device that accepts the open but no data: the write must fail, not report success.
        JpegFileWriter w;
        // /dev/full is a Linux device on which every write fails for lack of space.
        ASSERT_FALSE(w.open("/dev/full", "wb").isError());
        out = w.writeRgb(rows.rp.data(), rows.gp.data(), rows.bp.data(), 4, 4);
        const ErrorValue closed = w.close();
        EXPECT_TRUE(out.isError() || closed.isError());
        // Output may sit in a buffer until it is flushed, but the error has to come from writeRgb
        // itself and not first from close().
        EXPECT_EQ(out.getMsg().rfind("jpeg error writting file: ", 0), 0u) << out.getMsg();
    }
    {
        // libjpeg's own checks come back through the error handler, with the library's text.
        const std::string path = tempPath("writer_huge.jpg");
        JpegFileWriter w;
        ASSERT_FALSE(w.open(path, "wb").isError());
        // The row really holds 16 samples. The test relies on libjpeg refusing the width of 70000
        // before any sample is read.
        std::vector<const uint16_t*> rp(1, rows.rs.data());
        out = w.writeRgb(rp.data(), rp.data(), rp.data(), 1, 70000);  // wider than JPEG allows
        EXPECT_EQ(out.getMsg().rfind("jpeg error writting file: Maximum supported image dimension is", 0), 0u)
            << out.getMsg();
        std::remove(path.c_str());
    }
}
