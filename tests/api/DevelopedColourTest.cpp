// The colour of developed pictures, measured through the public reader: white-balance gains land on
// the photosites of their colour on every processing version and proxy path.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <korvane/Korvane.h>

#include "tests/api/ApiTestSupport.h"

using Korvane::KorvaneDecoderSettings;
using KorvaneTest::ScopedEnv;

namespace {

struct Mean {
    double rgb[3] = {0, 0, 0};
};

// Mean of each channel over the middle half of the picture (clear of the borders' filters).
Mean centreMean(const Korvane::RgbImageData& image) {
    Mean m;
    const int r0 = image.height() / 4, r1 = image.height() - r0;
    const int c0 = image.width() / 4, c1 = image.width() - c0;
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) sum += image.pix(k, r, c);
        m.rgb[k] = sum / (static_cast<double>(r1 - r0) * (c1 - c0));
    }
    return m;
}

// A decode of the frame; fails the test on an error.
Korvane::RgbImageData develop(Korvane::KorvaneImageReader& reader, const KorvaneDecoderSettings& s,
                              const std::vector<std::uint8_t>& frame) {
    Korvane::RgbImageData image;
    const Korvane::ErrorValue set = reader.setup(s);
    EXPECT_FALSE(set.isError()) << set.getMsg();
    const Korvane::ErrorValue err = reader.read(image, frame.data(), frame.size());
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return image;
}

std::vector<std::uint8_t> flatFrame(std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    KorvaneTools::FrameSpec desc;
    desc.width = width;
    desc.height = height;
    return KorvaneTools::makeFrame(desc, KorvaneTools::makePattern(width, height, KorvaneTools::Pattern::Flat, level));
}

// Camera-native log pictures: no colour matrix between the gains and the result.
KorvaneDecoderSettings nativeLog(double version, int proxy) {
    KorvaneDecoderSettings s;
    s.setProcessingSettingsVersion(version);
    s.setColorSpace(Korvane::CameraNative);
    s.setColorEncoding(Korvane::Cevra);
    s.setDownsamplingSetting(1.0, 1.0, 100);
    s.setProxyMode(proxy != 0);
    if (proxy != 0) s.setProxyFactor(proxy);
    return s;
}

}  // namespace

// A gain of 2 in one channel brightens that channel of a flat grey and leaves the other two; at
// 2000 K the temperature's gains lift blue most and red least.
TEST(DevelopedColour, GainsBrightenTheirOwnChannel) {
    ScopedEnv v4("KORVANE_SDK_ENABLE_PROCV4", "1");
    const std::vector<std::uint8_t> frame = flatFrame(96, 48, 800);
    Korvane::KorvaneImageReader reader;
    reader.setNumCpus(2);
    static const char* const kChannel[3] = {"red", "green", "blue"};
    for (double version : {1.0, 3.0, 4.0})
        for (int proxy : {0, 2, 3}) {
            SCOPED_TRACE("version " + std::to_string(version) + " proxy " + std::to_string(proxy));
            KorvaneDecoderSettings s = nativeLog(version, proxy);
            s.setWhiteBalance(1.0, 1.0, 1.0, false);
            const Mean unity = centreMean(develop(reader, s, frame));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(unity.rgb[k], unity.rgb[1], 0.01 * unity.rgb[1]) << kChannel[k] << " at gains 1, 1, 1";
            for (int boosted = 0; boosted < 3; ++boosted) {
                double gains[3] = {1.0, 1.0, 1.0};
                gains[boosted] = 2.0;
                s.setWhiteBalance(gains[0], gains[1], gains[2], false);
                const Mean m = centreMean(develop(reader, s, frame));
                for (int k = 0; k < 3; ++k) {
                    if (k == boosted)
                        EXPECT_GE(m.rgb[k], 1.05 * unity.rgb[k]) << kChannel[k] << " gain 2";
                    else
                        EXPECT_NEAR(m.rgb[k], unity.rgb[k], 0.01 * unity.rgb[k])
                            << kChannel[k] << " with the " << kChannel[boosted] << " gain 2";
                }
            }
            KorvaneDecoderSettings warm = nativeLog(version, proxy);
            ASSERT_FALSE(warm.setAdoptedWhite(Korvane::planck, 2000.0, 0.0, false).isError());
            const Mean m = centreMean(develop(reader, warm, frame));
            EXPECT_GT(m.rgb[2], m.rgb[1]) << "2000 K";
            EXPECT_GT(m.rgb[1], m.rgb[0]) << "2000 K";
        }
}
