// Whole decodes of a synthetic frame through the public interface, over the processing versions,
// debayering methods, colour spaces and encodings, downscale and proxy settings, and the three
// destination layouts. A node type of the decode missing from the build fails every case.
#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <korvane/Korvane.h>

#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/HalfSizeDebayer.h"
#include "plugins/curves/nodes/Cevrav3NodeBase.h"
#include "plugins/curves/nodes/CurveLutKernel.h"
#include "plugins/curves/nodes/QLutNodeBase.h"
#include "tests/api/ApiTestSupport.h"

using Korvane::KorvaneDecoderSettings;
using KorvaneTest::ScopedEnv;

namespace {

// The pinned hashes of the settings table belong to this frame size, and so does the width
// expected in SpecialRenderTarget, so changing either number means finding those values again.
constexpr int kWidth = 360, kHeight = 180;

// Planar rows hand the decoder an empty image, which it allocates itself; Rgb and Bgr rows map the
// image onto a buffer that the test owns.
enum class Layout { Planar, Rgb, Bgr };

// The table fills this struct by position, so a field that is moved or inserted shifts the meaning
// of every row. The last field ties a row to one exact picture.
struct Case {
    double version;
    Korvane::CameraType camera;
    Korvane::DeBayeringMode mode;
    Korvane::ColorSpace space;
    Korvane::ColorEncoding encoding;
    double downscale;
    double aspect;
    int proxy;  // 0: off, else the proxy factor
    Layout layout;
    bool nearestRel;
    std::uint64_t picture;  // hash of the developed samples (pictureHash); 0 prints the value found
};

// FNV-1a over every sample, channel by channel, row by row: any changed sample changes it.
std::uint64_t pictureHash(const Korvane::RgbImageData& image) {
    // The start value, the multiplier and the order of the loops are all part of the pinned
    // hashes; changing one of them invalidates every row. The product wraps modulo 2^64, which is
    // well defined for an unsigned type.
    std::uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c) {
                // Reading through pix hides the memory layout, so a planar and an interleaved
                // image with equal samples hash alike. The dimensions are not mixed in and need a
                // check of their own.
                const unsigned v = image.pix(k, r, c);
                // The low byte goes in first, then the high byte. Taking them by mask and shift
                // rather than from memory keeps the hash independent of the machine's byte order.
                h = (h ^ (v & 0xFF)) * 1099511628211ull;
                h = (h ^ (v >> 8)) * 1099511628211ull;
            }
    return h;
}

// Gives the text that SCOPED_TRACE adds to each failure inside a row. Layout is a scoped enum and
// does not convert to int by itself, hence its cast; the other enums go through as they are.
std::string describe(const Case& c) {
    char text[200];
    std::snprintf(text, sizeof text, "version %.1f camera %d mode %d space %d encoding %d downscale %.2f aspect %.1f proxy %d layout %d nearest %d",
                  c.version, c.camera, c.mode, c.space, c.encoding, c.downscale, c.aspect, c.proxy,
                  static_cast<int>(c.layout), c.nearestRel);
    return text;
}

// Highest minus lowest sample of a channel, and the largest difference between two channels.
void spread(const Korvane::RgbImageData& image, int& range, int& chroma) {
    range = 0;
    chroma = 0;
    for (int k = 0; k < 3; ++k) {
        // The limits start afresh for each channel. The range is therefore the widest single
        // channel, and a constant offset between channels does not count as contrast.
        int lo = 65535, hi = 0;
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c) {
                const int v = image.pix(k, r, c);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                // Only channel 0 is compared with channel 1, so one pass over the first channel is
                // enough. Channel 2 enters the range but not the chroma.
                if (k == 0) chroma = std::max(chroma, std::abs(v - static_cast<int>(image.pix(1, r, c))));
            }
        range = std::max(range, hi - lo);
    }
}

class DecodeAcceptance : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing node type is
        // reported by name once per test instead of as a series of failing decodes.
        ASSERT_EQ(KorvaneTest::missingNodeTypes(), "") << "node types not in this build";
    }
};

}  // namespace

// Inside the loop a failed ASSERT leaves the whole test, while a failed EXPECT goes on to the next
// row. Errors of setup or read therefore end the run, but one run can list every picture whose
// hash has changed.
TEST_F(DecodeAcceptance, EverySettingsFamilyGivesAPicture) {
    using namespace Korvane;
    const Case cases[] = {
        // version 3: both debayering modes, every colour space its encodings allow, every downscale
        {3.0, ELVON, AMC1, ITU709, Video, 1.0, 1.0, 0, Layout::Planar, false, 0xee359a4e126c27d1ull},
        {3.0, ELVON, Camera, P3, Video, 1.4, 1.0, 0, Layout::Rgb, false, 0xa0517949a1ec7607ull},
        {3.0, ELVON, AMC1, WideGamut, Cevra, 1.25, 1.0, 0, Layout::Bgr, false, 0x470059e0c8301516ull},
        {3.0, ELVON, Camera, Film, Cevra, 1.5, 1.0, 0, Layout::Planar, false, 0x1620ae25f86ad98full},
        {3.0, ELVON, AMC1, CameraNative, Cevra, 2.0, 1.0, 0, Layout::Planar, false, 0xa35e3aa4c93a9d28ull},
        {3.0, ELVON, Camera, ITU709, Video, 3.0, 1.0, 0, Layout::Planar, false, 0xcccf068eb5fce518ull},
        {3.0, ELVON, AMC1, ITU709, Video, 3.75, 1.0, 0, Layout::Rgb, false, 0x2d43925658932170ull},
        {3.0, ELVON, AMC1, ITU709, Video, 1.5, 2.0, 0, Layout::Planar, false, 0x673f58feb1805139ull},
        {3.0, ELVON, AMC1, ITU709, Video, 1.0, 1.0, 0, Layout::Planar, true, 0x35f9de554125ea42ull},
        // proxies: the half-size bilinear path and the averaging path
        {3.0, ELVON, AMC1, ITU709, Video, 1.0, 1.0, 2, Layout::Planar, false, 0x68ef7d1a4c42c226ull},
        {3.0, ELVON, Camera, WideGamut, Cevra, 1.5, 1.0, 3, Layout::Bgr, false, 0x6ddd7b2628116e81ull},
        // version 4
        {4.0, ELVON, AMC1, ITU709, Video, 1.0, 1.0, 0, Layout::Planar, false, 0x6594c8e5c5c3fb12ull},
        {4.0, ELVON, Camera, P3, Video, 2.0, 1.0, 0, Layout::Rgb, false, 0x863311f43a1579f4ull},
        {4.0, ELVON, AMC1, Film, Cevra, 1.0, 1.0, 0, Layout::Planar, false, 0xa2c23dfa7075adb0ull},
        {4.0, ELVON, AMC1, CameraNative, Cevra, 1.4, 1.0, 2, Layout::Planar, false, 0x457539739fc889dcull},
        {4.0, ELVON, Camera, WideGamut, Cevra, 1.0, 1.0, 3, Layout::Planar, false, 0xbddde3401b9e9cf0ull},
        // version 1, the newer and an older camera
        {1.0, ELVON, AMC1, ITU709, Video, 1.0, 1.0, 0, Layout::Planar, false, 0x39ba8598abd88e0dull},
        {1.0, ELVON, Camera, CameraNative, Cevra, 1.5, 1.0, 0, Layout::Bgr, false, 0xe9e6f2bf5f041ea5ull},
        {1.0, K31, AMC1, P3, Video, 1.0, 1.0, 2, Layout::Planar, false, 0x4f5e4fd77be6d33full},
        {1.0, K31, Camera, ITU709, Video, 2.0, 1.0, 0, Layout::Rgb, false, 0xd70f75cf72bbe591ull},
    };
    // Stays set for the whole table, for the rows of versions 1 and 3 as well, and goes back to
    // its former state when the test ends.
    ScopedEnv v4("KORVANE_SDK_ENABLE_PROCV4", "1");
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(kWidth, kHeight);
    // One decoder serves all rows, so each setup has to replace everything the row before it left
    // behind; a leftover setting would show up as a wrong hash.
    Korvane::KorvaneImageDecoder decoder;
    decoder.setNumCpus(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c));
        // A null value unsets the variable, so a setting in the developer's own shell cannot
        // change the rows that expect it to be off. It has to be in place before setup and read,
        // and is undone at the end of each row.
        ScopedEnv nearest("KORVANE_DEBAYER_NEAREST_REL", c.nearestRel ? "1" : nullptr);
        KorvaneDecoderSettings s;
        ASSERT_FALSE(s.setCameraType(c.camera).isError());
        ASSERT_FALSE(s.setProcessingSettingsVersion(c.version).isError());
        s.setDeBayeringMode(c.mode);
        s.setColorSpace(c.space);
        s.setColorEncoding(c.encoding);
        s.setISO(400);
        s.setDownsamplingSetting(c.downscale, c.aspect, 100);
        s.setProxyMode(c.proxy != 0);
        // With the proxy off the factor keeps its default, so those rows also depend on the proxy
        // mode alone switching it off.
        if (c.proxy != 0) s.setProxyFactor(c.proxy);
        const Korvane::ErrorValue set = decoder.setup(s);
        ASSERT_FALSE(set.isError()) << set.getMsg();
        int w = 0, h = 0;
        // The final size depends on the settings, so it is asked for after setup. It sizes the
        // caller's buffer below and is checked against the image after the read.
        ASSERT_FALSE(decoder.getFinalDimensions(kWidth, kHeight, w, h).isError());

        // Declared before the image, and so destroyed after it, because an interleaved image
        // writes into this memory.
        std::vector<unsigned short> buffer;
        Korvane::RgbImageData image;
        if (c.layout != Layout::Planar) {
            // The cast comes first so that the whole product is computed in size_t. Three samples
            // per pixel and no row padding make the buffer exactly as large as the mapping needs.
            buffer.assign(static_cast<size_t>(w) * h * 3, 0);
            // map takes the height before the width, and the buffer size in samples, not bytes.
            ASSERT_FALSE(image.map(buffer.data(), buffer.size(), h, w, c.layout == Layout::Rgb ? "RGB" : "BGR", 0).isError());
        }
        const Korvane::ErrorValue err = decoder.read(image, frame.data(), frame.size());
        ASSERT_FALSE(err.isError()) << err.getMsg();
        EXPECT_EQ(image.width(), w);
        EXPECT_EQ(image.height(), h);
        int range = 0, chroma = 0;
        spread(image, range, chroma);
        // These two floors do not depend on the pinned hash. When a hash changes, they tell a
        // picture that has merely shifted from one that is black, flat or colourless.
        EXPECT_GT(range, 8000) << "a flat picture";
        EXPECT_GT(chroma, 2000) << "no colour";
        // The message prints the found hash in the form the table uses, so it can be copied into
        // the row once the new picture is known to be right.
        EXPECT_EQ(pictureHash(image), c.picture) << std::hex << "0x" << pictureHash(image) << "ull";
    }
}

// A frame of several stripes per thread develops to the same samples on every thread count, at the
// library's default settings and at full size; the hashes pin the pictures themselves.
TEST_F(DecodeAcceptance, LargerFramesDevelopTheSameOnEveryThreadCount) {
    struct Big {
        double downscale;
        Korvane::ColorSpace space;
        Korvane::ColorEncoding encoding;
        std::uint64_t picture;
    } cases[] = {
        {1.4, Korvane::ITU709, Korvane::Video, 0x7b793fde685ec0e0ull},
        {1.0, Korvane::ITU709, Korvane::Video, 0x7b622e452438b8fcull},
        {1.0, Korvane::CameraNative, Korvane::Cevra, 0xbb89422f482108a9ull},
    };
    const int width = 1152, height = 648;
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(width, height);
    // hardware_concurrency may return 0 when the count is unknown; the floor of 2 still gives a
    // run on several threads.
    const int all = std::max(2u, std::thread::hardware_concurrency());
    for (const Big& c : cases) {
        // Every thread count is held against the same constant, so equality between the counts
        // follows without keeping the pictures.
        for (int threads : {1, 3, all}) {
            SCOPED_TRACE("downscale " + std::to_string(c.downscale) + " space " + std::to_string(c.space) + " threads " +
                         std::to_string(threads));
            // A new decoder for each run, so no threads or buffers carry over from the previous
            // count.
            Korvane::KorvaneImageDecoder decoder;
            decoder.setNumCpus(threads);
            KorvaneDecoderSettings s;
            s.setColorSpace(c.space);
            s.setColorEncoding(c.encoding);
            // The 1.4 row leaves the setter uncalled and so tests the library's own default. The
            // exact comparison works because both sides come from the same literal.
            if (c.downscale != 1.4) s.setDownsamplingSetting(c.downscale, 1.0, 100);
            const Korvane::ErrorValue set = decoder.setup(s);
            ASSERT_FALSE(set.isError()) << set.getMsg();
            Korvane::RgbImageData image;
            const Korvane::ErrorValue err = decoder.read(image, frame.data(), frame.size());
            ASSERT_FALSE(err.isError()) << err.getMsg();
            EXPECT_EQ(pictureHash(image), c.picture) << std::hex << "0x" << pictureHash(image) << "ull";
        }
    }
}

// Interleaved and planar results of one decode hold the same samples.
TEST_F(DecodeAcceptance, LayoutsHoldTheSameSamples) {
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(kWidth, kHeight);
    Korvane::KorvaneImageDecoder decoder;
    KorvaneDecoderSettings s;
    s.setDownsamplingSetting(1.0, 1.0, 100);
    ASSERT_FALSE(decoder.setup(s).isError());
    Korvane::RgbImageData planar;
    ASSERT_FALSE(decoder.read(planar, frame.data(), frame.size()).isError());
    std::vector<unsigned short> rgb(kWidth * kHeight * 3), bgr(kWidth * kHeight * 3);
    Korvane::RgbImageData a, b;
    ASSERT_FALSE(a.map(rgb.data(), rgb.size(), kHeight, kWidth, "RGB", 0).isError());
    ASSERT_FALSE(b.map(bgr.data(), bgr.size(), kHeight, kWidth, "BGR", 0).isError());
    ASSERT_FALSE(decoder.read(a, frame.data(), frame.size()).isError());
    ASSERT_FALSE(decoder.read(b, frame.data(), frame.size()).isError());
    // Steps of 7 and 5 are odd, so the visited rows and columns alternate between even and odd and
    // all four positions of the 2 x 2 sensor mosaic are covered.
    for (int r = 0; r < kHeight; r += 7)
        for (int c = 0; c < kWidth; c += 5)
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(rgb[(r * kWidth + c) * 3 + k], planar.pix(k, r, c));
                // Only the order within a pixel is reversed. At r 7, c 5 the pixel starts at (7 *
                // 360 + 5) * 3 = 7575, so red is at rgb[7575] and at bgr[7577].
                ASSERT_EQ(bgr[(r * kWidth + c) * 3 + 2 - k], planar.pix(k, r, c));
            }
    // The 16-bit data type develops the same samples as the packed one.
    const std::vector<std::uint8_t> frame16 = KorvaneTest::sceneFrame(kWidth, kHeight, KorvaneTools::kDataType16Bit);
    Korvane::RgbImageData from16;
    ASSERT_FALSE(decoder.read(from16, frame16.data(), frame16.size()).isError());
    for (int r = 0; r < kHeight; r += 3)
        for (int c = 0; c < kWidth; c += 3)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(from16.pix(k, r, c), planar.pix(k, r, c));
}

// Frames far smaller than a sensor's either develop or fail with a message; none may crash.
TEST_F(DecodeAcceptance, TinyFramesDevelopOrFailCleanly) {
    // The same decoder goes through all sizes, so a read that fails is followed by another read on
    // the same object.
    Korvane::KorvaneImageDecoder decoder;
    decoder.setNumCpus(2);
    KorvaneDecoderSettings s;
    s.setDownsamplingSetting(1.5, 1.0, 100);
    ASSERT_FALSE(decoder.setup(s).isError());
    // The sizes include frames smaller than one 2 x 2 mosaic cell, single rows and columns, and
    // odd dimensions.
    for (const auto& size : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 1}, {1, 5}, {5, 3}, {8, 2}, {17, 9}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(size.first, size.second);
        Korvane::RgbImageData image;
        const Korvane::ErrorValue err = decoder.read(image, frame.data(), frame.size());
        // A read that returns an error is an accepted outcome here; the width is compared only
        // when it succeeds.
        if (!err.isError()) {
            int w = 0, h = 0;
            decoder.getFinalDimensions(size.first, size.second, w, h);
            EXPECT_EQ(image.width(), w);
        }
    }
}

// The half-size proxy of a camera-native log picture, pixel for pixel against its kernels called
// one after the other: the 12-to-16-bit table, the bilinear half-size debayer with the white balance
// and the data offset, the logarithmic curve (the resize at 1:1 leaves the samples).
TEST_F(DecodeAcceptance, HalfSizeProxyMatchesItsKernelChain) {
    const int width = 64, height = 32;
    // The mosaic is kept because both sides start from it: packed into a frame for the decoder,
    // and as plain samples for the kernels.
    const std::vector<std::uint16_t> mosaic = KorvaneTools::makeScene(width, height);
    KorvaneTools::FrameSpec desc;
    desc.width = width;
    desc.height = height;
    const std::vector<std::uint8_t> frame = KorvaneTools::makeFrame(desc, mosaic);

    Korvane::KorvaneImageDecoder decoder;
    KorvaneDecoderSettings s;
    s.setColorEncoding(Korvane::Cevra);
    s.setColorSpace(Korvane::CameraNative);
    s.setProxyMode(true);
    s.setProxyFactor(2);
    s.setDownsamplingSetting(1.0, 1.0, 100);
    s.setISO(400);
    // These gains must equal the array given to debayerBilinear below, since the comparison at the
    // end has no tolerance.
    s.setWhiteBalance(1.25, 1.0, 1.5, false);
    ASSERT_FALSE(decoder.setup(s).isError());
    Korvane::RgbImageData decoded;
    const Korvane::ErrorValue err = decoder.read(decoded, frame.data(), frame.size());
    ASSERT_FALSE(err.isError()) << err.getMsg();

    const Orvik::ImgAlignment alignment(64, 16, 0, 8, 1);
    Vexa::Memory::StandardMemAllocator allocator;
    // img takes planes, rows, columns, so the height comes before the width. The mosaic is a
    // single plane until the debayer makes three of it.
    Orvik::img<unsigned short> raw(1, height, width, alignment, allocator), linear(1, height, width, alignment, allocator);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) raw.plane(0)(r, c) = mosaic[r * width + c];
    QLutNodeBase qlut(ElementIdHashedString("QLut12to16", "QLut12to16"), false);
    // The table has to be generated before getLut is used on the next line; the same order holds
    // for the Cevrav3 node further down.
    qlut.generateLut();
    curves::applyCurveTable(raw, linear, qlut.getGenerator().getLut()->channel(0), 0, 0, height);

    Orvik::img<unsigned short> rgb(3, height / 2, width / 2, alignment, allocator);
    const double gains[3] = {1.25, 1.0, 1.5};
    // The gains act on linear samples, before the logarithmic curve. Swapping the two steps would
    // give other values, because the curve is not linear.
    ASSERT_FALSE(BayerKernels::debayerBilinear(rgb, linear, gains, 256).isError());

    // The node gets no parameters here, so the table it builds by default has to be the one the
    // settings above lead the decoder to.
    Cevrav3NodeBase cevra(ElementIdHashedString("Cevrav3", "Cevrav3"));
    cevra.generateLut();
    Orvik::img<unsigned short> encoded(3, height / 2, width / 2, alignment, allocator);
    // The one table of channel 0 serves all three planes.
    curves::applyCurveTable(rgb, encoded, cevra.getGenerator().getLut()->channel(0), 0, 0, height / 2);

    // Fatal, because the loops below index both pictures with these dimensions: 32 x 16 for the 64
    // x 32 frame.
    ASSERT_EQ(decoded.width(), width / 2);
    ASSERT_EQ(decoded.height(), height / 2);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < height / 2; ++r)
            for (int c = 0; c < width / 2; ++c)
                ASSERT_EQ(decoded.pix(k, r, c), encoded.plane(k)(r, c)) << "channel " << k << " at " << r << ", " << c;
}

// A special render target shows an inner node's picture; one that the graph does not hold falls
// back to the settings' target.
TEST_F(DecodeAcceptance, SpecialRenderTarget) {
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(kWidth, kHeight);
    // Both cases share these settings, so only the environment variables can cause a difference in
    // width.
    KorvaneDecoderSettings s;  // downscale 1.4 by default
    struct Case {
        const char* type;
        const char* name;
        // The inner node is rendered before the resize and keeps 360 columns. The fallback gives
        // 360 * 32 / 45 = 256: the 1.4 setting acts as 45/32, while 360 / 1.4 would be 257.
        // Multiplying first matters, as 32 / 45 alone is 0 in integers.
        int width;
    } cases[] = {{"debayering", "debayering", kWidth}, {"debayering", "NoSuchNode", kWidth * 32 / 45}};
    for (const Case& c : cases) {
        // Both variables are set before the decoder exists and outlive it, so construction, setup
        // and read all see the same values.
        ScopedEnv type("KORVANE_SPECIAL_RENDERTARGET_TYPE", c.type);
        ScopedEnv name("KORVANE_SPECIAL_RENDERTARGET_NAME", c.name);
        Korvane::KorvaneImageDecoder decoder;
        ASSERT_FALSE(decoder.setup(s).isError());
        Korvane::RgbImageData image;
        const Korvane::ErrorValue err = decoder.read(image, frame.data(), frame.size());
        ASSERT_FALSE(err.isError()) << err.getMsg();
        EXPECT_EQ(image.width(), c.width) << c.name;
    }
}

// Decoders are independent: two on two threads at once give the pictures each gives alone.
TEST_F(DecodeAcceptance, TwoDecodersOnTwoThreads) {
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(kWidth, kHeight);
    KorvaneDecoderSettings video, log;
    log.setColorEncoding(Korvane::Cevra);
    log.setColorSpace(Korvane::WideGamut);
    Korvane::RgbImageData alone[2], together[2];
    const KorvaneDecoderSettings* settings[2] = {&video, &log};
    // The reference pictures are made one after the other, before any thread starts, so a failed
    // ASSERT here cannot leave a running thread behind. They use the default thread count, the
    // later ones two threads each.
    for (int i = 0; i < 2; ++i) {
        Korvane::KorvaneImageDecoder decoder;
        ASSERT_FALSE(decoder.setup(*settings[i]).isError());
        ASSERT_FALSE(decoder.read(alone[i], frame.data(), frame.size()).isError());
    }
    // Each thread writes only its own element of results and together, so no lock is needed; the
    // main thread reads them after the join.
    Korvane::ErrorValue results[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            Korvane::KorvaneImageDecoder decoder;
            decoder.setNumCpus(2);
            results[i] = decoder.setup(*settings[i]);
            // Repeated reads make the two decoders more likely to overlap, and from the second on
            // they write into an image that already has its memory. The loop stops at the first
            // error, so that error is the one kept for the check below.
            for (int n = 0; n < 3 && !results[i].isError(); ++n)
                results[i] = decoder.read(together[i], frame.data(), frame.size());
        });
    // The join comes before any assertion, because returning with a joinable std::thread would end
    // the program.
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(results[i].isError()) << results[i].getMsg();
        ASSERT_EQ(together[i].width(), alone[i].width());
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < alone[i].height(); r += 5)
                for (int c = 0; c < alone[i].width(); c += 5)
                    ASSERT_EQ(together[i].pix(k, r, c), alone[i].pix(k, r, c)) << i;
    }
}
