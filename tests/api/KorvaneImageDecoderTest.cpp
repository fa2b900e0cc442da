// The image decoder's read flow on memory buffers, its final dimensions and its copies.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <korvane/Korvane.h>

#include "tests/api/ApiTestSupport.h"

using Korvane::ErrorValue;
using Korvane::KorvaneDecoderSettings;
using Korvane::KorvaneImageDecoder;
using KorvaneTest::headerOnlyFrame;

namespace {

const char* const kTooSmall = "Input file is too small, please check your input data!";

}  // namespace

TEST(KorvaneImageDecoder, EveryReadRefusesInputBelowOneHeader) {
    KorvaneImageDecoder decoder;
    std::vector<std::uint8_t> buffer(4095, 0);
    Korvane::RawImageMetadata meta;
    Korvane::RgbImageData image;
    EXPECT_STREQ(decoder.read(meta, buffer.data(), buffer.size()).getMsg(), kTooSmall);
    EXPECT_STREQ(decoder.read(image, buffer.data(), buffer.size()).getMsg(), kTooSmall);
    EXPECT_STREQ(decoder.read(meta, image, buffer.data(), buffer.size()).getMsg(), kTooSmall);
    EXPECT_STREQ(decoder.read(image, nullptr, 8192).getMsg(), kTooSmall);
    EXPECT_EQ(image.width(), 0);
}

TEST(KorvaneImageDecoder, InvalidSettingsComeBeforeTheSize) {
    KorvaneImageDecoder decoder;
    KorvaneDecoderSettings s;
    s.setISO(5);
    EXPECT_TRUE(decoder.setup(s).isError());
    Korvane::RgbImageData image;
    std::vector<std::uint8_t> buffer(10, 0);
    const ErrorValue err = decoder.read(image, buffer.data(), buffer.size());
    EXPECT_TRUE(err.isError());
    EXPECT_STRNE(err.getMsg(), kTooSmall);
}

// Size and type checks, all made from the header before the engine or a frame buffer exist.
TEST(KorvaneImageDecoder, HeaderSizeChecks) {
    struct Case {
        std::uint32_t width, height, type;
        std::size_t dataBytes;
        const char* message;
    } cases[] = {
        {2880, 1620, 1, 2880 * 1620 * 3 / 2 - 1,
         "Input file is too small, expected 2880 * 1620 x 12 bpp + 4096 bytes of header = 7002496 bytes instead of "
         "7002495. Please check your input data!"},
        {64, 32, 2, 64 * 32 * 2 - 2,
         "Input file is too small, expected 64 * 32 x 16 bpp + 4096 bytes of header = 8192 bytes instead of 8190. "
         "Please check your input data!"},
        {64, 32, 4, 64 * 32 * 2, "VEXA_IT_BAYER16BIT not implemented yet !"},
        {64, 32, 9, 64 * 32 * 2, "Unknown data type 9!"},
        // A 4 KB file never asks for the frame its header claims.
        {16384, 16384, 1, 0,
         "Input file is too small, expected 16384 * 16384 x 12 bpp + 4096 bytes of header = 402657280 bytes instead "
         "of 4096. Please check your input data!"},
        {16385, 2, 1, 0, "Image size 16385 x 2 in the header is outside the supported range 1 .. 16384"},
        {0, 2, 1, 0, "Image size 0 x 2 in the header is outside the supported range 1 .. 16384"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 2, 0,
         "Image size 4294967295 x 4294967295 in the header is outside the supported range 1 .. 16384"},
    };
    KorvaneImageDecoder decoder;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> frame = headerOnlyFrame(c.width, c.height, c.type, c.dataBytes);
        Korvane::RgbImageData image;
        EXPECT_STREQ(decoder.read(image, frame.data(), frame.size()).getMsg(), c.message);
        EXPECT_EQ(image.width(), 0);
    }
    // A header length beyond the input.
    const std::vector<std::uint8_t> far = headerOnlyFrame(8, 8, 1, 96, 0x7FFFFFF0u);
    Korvane::RgbImageData image;
    const ErrorValue err = decoder.read(image, far.data(), far.size());
    EXPECT_TRUE(err.isError());
    EXPECT_NE(std::string(err.getMsg()).find("2147483632 bytes of header"), std::string::npos) << err.getMsg();
}

TEST(KorvaneImageDecoder, MetadataRead) {
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(32, 16);
    KorvaneImageDecoder decoder;
    Korvane::RawImageMetadata meta;
    ASSERT_FALSE(decoder.read(meta, frame.data(), frame.size()).isError());
    EXPECT_EQ(meta.vexaFileHeader().imageWidth(), 32u);
    EXPECT_EQ(meta.vexaFileHeader().imageHeight(), 16u);
}

TEST(KorvaneImageDecoder, FinalDimensions) {
    struct Case {
        bool proxy;
        int proxyFactor;
        double factor, aspect;
        int w, h;
    } cases[] = {
        {false, 2, 1.4, 1.0, 2048, 1152}, {false, 2, 1.4, 2.0, 2048, 576}, {true, 2, 1.0, 1.0, 1440, 810},
        {false, 2, 0.0, 1.0, 2880, 1620}, {false, 2, 1.25, 1.0, 2304, 1296}, {false, 2, 1.5, 1.0, 1920, 1080},
        {false, 2, 2.0, 1.0, 1440, 810},  {false, 2, 3.0, 1.0, 960, 540},    {false, 2, 3.75, 1.0, 768, 432},
        {true, 3, 1.5, 1.0, 640, 360},
    };
    for (const Case& c : cases) {
        KorvaneImageDecoder decoder;
        KorvaneDecoderSettings s;
        s.setProxyMode(c.proxy);
        s.setProxyFactor(c.proxyFactor);
        s.setDownsamplingSetting(c.factor, c.aspect, 100);
        decoder.Korvane::KorvaneDecoder::setup(s);
        int w = 0, h = 0;
        ASSERT_FALSE(decoder.getFinalDimensions(2880, 1620, w, h).isError());
        EXPECT_EQ(w, c.w) << c.factor;
        EXPECT_EQ(h, c.h) << c.factor;
    }
    KorvaneImageDecoder decoder;
    KorvaneDecoderSettings s;
    s.setDownsamplingSetting(1.3, 1.0, 100);
    decoder.Korvane::KorvaneDecoder::setup(s);
    int w = 7, h = 9;
    EXPECT_STREQ(decoder.getFinalDimensions(2880, 1620, w, h).getMsg(), "getFinalDimensions: Unknown factor 1.300000");
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

TEST(KorvaneImageDecoder, SettingsAndCpus) {
    KorvaneImageDecoder decoder;
    KorvaneDecoderSettings s;
    s.setISO(800);
    decoder.Korvane::KorvaneDecoder::setup(s);
    KorvaneDecoderSettings out;
    EXPECT_FALSE(decoder.getSetup(out).isError());
    EXPECT_EQ(out.getISO(), 800);
    // Refused settings are kept too, and getSetup reports the refusal.
    s.setISO(5);
    EXPECT_TRUE(decoder.Korvane::KorvaneDecoder::setup(s).isError());
    EXPECT_TRUE(decoder.getSetup(out).isError());
    EXPECT_EQ(out.getISO(), 5);
}

// Copies never share the engine: each deletes only its own (AddressSanitizer reports a double delete).
TEST(KorvaneImageDecoder, CopiesStartWithoutAnEngine) {
    KorvaneDecoderSettings s;
    s.setColorEncoding(Korvane::Cevra);
    s.setColorSpace(Korvane::WideGamut);
    auto original = std::make_unique<KorvaneImageDecoder>();
    original->setNumCpus(2);  // creates the engine
    original->setup(s);
    KorvaneImageDecoder copy(*original);
    KorvaneImageDecoder assigned;
    assigned.setNumCpus(3);
    assigned = *original;
    original.reset();
    KorvaneDecoderSettings out;
    EXPECT_FALSE(copy.getSetup(out).isError()) << copy.getSetup(out).getMsg();
    EXPECT_EQ(out.getColorEncoding(), Korvane::Cevra);
    const ErrorValue a = copy.setup(s), b = assigned.setup(s);
    EXPECT_EQ(a.isError(), b.isError());
    EXPECT_FALSE(a.isError()) << a.getMsg();
    Korvane::KorvaneImageReader reader;
    Korvane::KorvaneImageReader readerCopy(reader);
    readerCopy = reader;
}

// An engine that fails to start is not kept: the next setup starts a new one. The curve-table
// request of the first engine start in a process (here to a folder that cannot exist) makes the
// start fail; only that first start looks at it, so the case runs in a fresh process of its own
// (the test program started again for this test alone), whatever ran before it here.
TEST(KorvaneImageDecoder, EngineThatFailedToStartIsReplaced) {
    // Exit codes of the fresh process.
    enum { kAsExpected = 0, kFirstStartKept = 1, kSecondSetupFailed = 2 };
    // Nothing before the fresh process's statement may start an engine (the plug-in check does):
    // the body up to here runs there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto expected = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == kAsExpected; };
    EXPECT_EXIT(
        {
            KorvaneTest::ScopedEnv tables("KORVANE_SDK_WRITE_CURVE_TABLES", "/proc/korvane-no-such-folder/table-");
            KorvaneDecoderSettings s;
            int code = kAsExpected;
            {
                KorvaneImageDecoder decoder;
                const ErrorValue first = decoder.setup(s);
                const ErrorValue second = decoder.setup(s);
                if (!first.isError()) {
                    std::fprintf(stderr, "the first engine start did not fail\n");
                    code = kFirstStartKept;
                } else if (second.isError()) {
                    std::fprintf(stderr, "the second setup failed: %s\n", second.getMsg());
                    code = kSecondSetupFailed;
                }
            }
            std::fflush(stderr);
            std::_Exit(code);
        },
        expected, "");
}

// Burnt-in gains divide the desired ones: 0 and non-numbers are refused before any graph exists.
TEST(KorvaneImageDecoder, BurntInGainsOfZeroOrNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double gains[][3] = {{0.0, 1.0, 1.0}, {1.0, 0.0, 1.0}, {1.0, 1.0, 0.0}, {nan, 1.0, 1.0}, {1.0, inf, 1.0}};
    for (const auto& g : gains) {
        KorvaneDecoderSettings s;
        s.setBurntInWhiteBalance(g[0], g[1], g[2]);
        const ErrorValue err = s.validate();
        EXPECT_TRUE(err.isError()) << g[0] << " " << g[1] << " " << g[2];
        EXPECT_NE(std::string(err.getMsg()).find("burnt in whitebalance"), std::string::npos) << err.getMsg();
    }
    KorvaneDecoderSettings ok;
    ok.setBurntInWhiteBalance(2.0, 1.0, 0.5);
    EXPECT_FALSE(ok.validate().isError());
}

// One decoder develops frame after frame into the same buffers: each picture is the one a fresh
// decoder makes of that frame, never a leftover of the frame before.
TEST(KorvaneImageDecoder, FramesInARowDevelopEachOnItsOwn) {
    if (!KorvaneTest::missingNodeTypes().empty()) GTEST_SKIP() << "needs every node plug-in";
    const std::vector<std::uint8_t> scene = KorvaneTest::sceneFrame(64, 32);
    const std::vector<std::uint8_t> black =
        headerOnlyFrame(64, 32, KorvaneTools::kDataType12BitPacked, 64 * 32 * 3 / 2);
    auto develop = [](KorvaneImageDecoder& decoder, const std::vector<std::uint8_t>& frame) {
        Korvane::RgbImageData image;
        const ErrorValue err = decoder.read(image, frame.data(), frame.size());
        EXPECT_FALSE(err.isError()) << err.getMsg();
        std::vector<unsigned short> samples;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) samples.push_back(image.pix(c, y, x));
        return samples;
    };
    KorvaneImageDecoder fresh, reused;
    ASSERT_FALSE(fresh.setup(KorvaneDecoderSettings()).isError());
    ASSERT_FALSE(reused.setup(KorvaneDecoderSettings()).isError());
    const std::vector<unsigned short> sceneAlone = develop(fresh, scene);
    const std::vector<unsigned short> first = develop(reused, scene);
    const std::vector<unsigned short> second = develop(reused, black);
    const std::vector<unsigned short> third = develop(reused, scene);
    EXPECT_EQ(first, sceneAlone);
    EXPECT_NE(second, first);
    EXPECT_EQ(third, sceneAlone);
}
