// The colour of developed pictures, measured through the public reader: white-balance gains land on
// the photosites of their colour on every processing version and proxy path, and the synthetic
// scene that the simulated sensor records develops to its own greys and hues.
#include <algorithm>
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

// Mean of each channel over rows r0 .. r1 - 1 and columns c0 .. c1 - 1.
Mean boxMean(const Korvane::RgbImageData& image, int r0, int r1, int c0, int c1) {
    Mean m;
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) sum += image.pix(k, r, c);
        m.rgb[k] = sum / (static_cast<double>(r1 - r0) * (c1 - c0));
    }
    return m;
}

// Mean of each channel over the middle half of the picture (clear of the borders' filters).
Mean centreMean(const Korvane::RgbImageData& image) {
    const int r0 = image.height() / 4, c0 = image.width() / 4;
    return boxMean(image, r0, image.height() - r0, c0, image.width() - c0);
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

namespace {

constexpr int kSceneWidth = 360, kSceneHeight = 180;

// Mean of each channel over a window of the developed picture given in the scene's coordinates
// (fractions of the width and height), so that any downscale or proxy maps it.
Mean windowMean(const Korvane::RgbImageData& image, double u0, double u1, double v0, double v1) {
    const int c0 = static_cast<int>(u0 * image.width()), c1 = static_cast<int>(u1 * image.width());
    const int r0 = static_cast<int>(v0 * image.height()), r1 = static_cast<int>(v1 * image.height());
    return boxMean(image, r0, r1, c0, c1);
}

// The largest difference between two channels, relative to their mean.
double chromaSpread(const Mean& m) {
    const double lo = std::min({m.rgb[0], m.rgb[1], m.rgb[2]}), hi = std::max({m.rgb[0], m.rgb[1], m.rgb[2]});
    return (hi - lo) / ((m.rgb[0] + m.rgb[1] + m.rgb[2]) / 3.0);
}

struct SpaceCase {
    Korvane::ColorSpace space;
    Korvane::ColorEncoding encoding;
    double tolerance;  // 1 % without a matrix, 2 % where the space applies one
};

}  // namespace

// The scene's greys develop grey: the white bar and the grey ramp at the default settings and in
// every colour space and encoding pair the settings accept, on the processings whose colour science
// the scene is recorded with.
TEST(DevelopedColour, SceneGreysDevelopGrey) {
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(kSceneWidth, kSceneHeight);
    const SpaceCase cases[] = {
        {Korvane::ITU709, Korvane::Video, 0.02},     {Korvane::P3, Korvane::Video, 0.02},
        {Korvane::CameraNative, Korvane::Cevra, 0.01}, {Korvane::WideGamut, Korvane::Cevra, 0.02},
        {Korvane::Film, Korvane::Cevra, 0.02},
    };
    ScopedEnv v4("KORVANE_SDK_ENABLE_PROCV4", "1");
    Korvane::KorvaneImageReader reader;
    reader.setNumCpus(2);
    std::vector<KorvaneDecoderSettings> settings(1);  // the defaults first
    std::vector<double> tolerance(1, 0.02);
    for (double version : {3.0, 4.0})
        for (const SpaceCase& c : cases) {
            KorvaneDecoderSettings s;
            s.setProcessingSettingsVersion(version);
            s.setColorSpace(c.space);
            s.setColorEncoding(c.encoding);
            ASSERT_FALSE(s.validate().isError()) << c.space;
            settings.push_back(s);
            tolerance.push_back(c.tolerance);
        }
    for (std::size_t i = 0; i < settings.size(); ++i) {
        SCOPED_TRACE("version " + std::to_string(settings[i].getProcessingSettingsVersion()) + " colour space " +
                     std::to_string(settings[i].getColorSpace()) + " encoding " +
                     std::to_string(settings[i].getColorEncoding()));
        const Korvane::RgbImageData image = develop(reader, settings[i], frame);
        // The white bar: the first eighth of the top third.
        const Mean white = windowMean(image, 0.02, 0.105, 0.05, 0.28);
        EXPECT_LE(chromaSpread(white), tolerance[i]) << "white bar " << white.rgb[0] << " " << white.rgb[1] << " " << white.rgb[2];
        // The grey ramp, left half of the middle third (scene grey 2u), from 0.1 to 0.9.
        for (double u = 0.05; u < 0.46; u += 0.1) {
            const Mean grey = windowMean(image, u, u + 0.01, 0.4, 0.6);
            EXPECT_LE(chromaSpread(grey), tolerance[i])
                << "ramp at " << 2 * u << ": " << grey.rgb[0] << " " << grey.rgb[1] << " " << grey.rgb[2];
        }
    }
}

namespace {

// Hue angle in degrees (0 red, 120 green, 240 blue) in the plane across the grey axis.
double hueDegrees(const double rgb[3]) {
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double h = std::atan2(std::sqrt(3.0) * (g - b), 2.0 * r - g - b) * 180.0 / 3.141592653589793;
    return h < 0 ? h + 360.0 : h;
}

double hueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

// The colour bars develop to their own colours in every accepted colour space and encoding pair:
// the scene's lit channels stay above its unlit ones, the six hues keep their order round the
// colour circle and, where the space's matrices take the camera's colours back to the scene's,
// each lies near the scene's hue (the encodings bend hues, the narrower spaces clip the widest
// colours).
TEST(DevelopedColour, BarsKeepTheirOrderAndHue) {
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(kSceneWidth, kSceneHeight);
    // The colour bars after the white one: the scene's channels at 0.9 (1) and at 0.1 (0), and the
    // scene's hue.
    const struct {
        const char* name;
        int lit[3];
        double hue;
    } bars[6] = {{"yellow", {1, 1, 0}, 60},   {"cyan", {0, 1, 1}, 180}, {"green", {0, 1, 0}, 120},
                 {"magenta", {1, 0, 1}, 300}, {"red", {1, 0, 0}, 0},    {"blue", {0, 0, 1}, 240}};
    Korvane::KorvaneImageReader reader;
    reader.setNumCpus(2);
    const std::pair<Korvane::ColorSpace, Korvane::ColorEncoding> spaces[] = {
        {Korvane::ITU709, Korvane::Video}, {Korvane::P3, Korvane::Video}, {Korvane::CameraNative, Korvane::Cevra},
        {Korvane::WideGamut, Korvane::Cevra}, {Korvane::Film, Korvane::Cevra}};
    for (const auto& space : spaces) {
        SCOPED_TRACE("colour space " + std::to_string(space.first));
        KorvaneDecoderSettings s;
        s.setColorSpace(space.first);
        s.setColorEncoding(space.second);
        const Korvane::RgbImageData image = develop(reader, s, frame);
        double hue[6];
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(bars[i].name);
            const double u = (i + 1) / 8.0;
            const Mean m = windowMean(image, u + 0.02, u + 0.105, 0.05, 0.28);
            for (int lit = 0; lit < 3; ++lit)
                for (int unlit = 0; unlit < 3; ++unlit)
                    if (bars[i].lit[lit] && !bars[i].lit[unlit]) EXPECT_GT(m.rgb[lit], m.rgb[unlit] + 4000);
            hue[i] = hueDegrees(m.rgb);
            if (space.first != Korvane::CameraNative) EXPECT_LT(hueDistance(hue[i], bars[i].hue), 40.0) << hue[i];
        }
        // Round the circle from red: red, yellow, green, cyan, blue, magenta.
        const int circle[6] = {4, 0, 2, 1, 5, 3};
        for (int j = 1; j < 6; ++j) {
            const double from = std::fmod(hue[circle[j - 1]] - hue[circle[0]] + 360.0, 360.0);
            const double to = std::fmod(hue[circle[j]] - hue[circle[0]] + 360.0, 360.0);
            EXPECT_LT(from, to) << bars[circle[j - 1]].name << " before " << bars[circle[j]].name;
        }
    }
}

// A flat grey field develops without a pixel-to-pixel pattern: the gains of the temperature land
// on their own photosites, so neighbouring greens differ no more than in a decode of equal codes
// at gains 1, 1, 1 (a 2 x 2 grid of misplaced gains shows as hundreds of levels).
TEST(DevelopedColour, FlatGreyFieldHasNoPattern) {
    const std::uint32_t width = 128, height = 64;
    // Mean |G(x) - G(x + 1)| over the middle half of the picture.
    const auto texture = [](const Korvane::RgbImageData& image) {
        double sum = 0;
        int n = 0;
        for (int r = image.height() / 4; r < image.height() * 3 / 4; ++r)
            for (int c = image.width() / 4; c < image.width() * 3 / 4; ++c, ++n)
                sum += std::abs(static_cast<int>(image.pix(1, r, c)) - static_cast<int>(image.pix(1, r, c + 1)));
        return sum / n;
    };
    Korvane::KorvaneImageReader reader;
    reader.setNumCpus(2);
    KorvaneDecoderSettings unity;
    unity.setDownsamplingSetting(1.0, 1.0, 100);
    unity.setWhiteBalance(1.0, 1.0, 1.0, false);
    const double reference = texture(develop(reader, unity, flatFrame(width, height, 800)));

    KorvaneDecoderSettings byTemperature;
    byTemperature.setDownsamplingSetting(1.0, 1.0, 100);
    KorvaneTools::FrameSpec desc;
    desc.width = width;
    desc.height = height;
    const std::vector<std::uint8_t> grey = KorvaneTools::makeFrame(
        desc, KorvaneTools::recordScene(width, height, KorvaneTools::sensorModel(),
                                        [](std::uint32_t, std::uint32_t, double rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0.25; }));
    const double flat800 = texture(develop(reader, byTemperature, flatFrame(width, height, 800)));
    const double recorded = texture(develop(reader, byTemperature, grey));
    EXPECT_LE(flat800, reference + 2.0) << "equal codes";
    EXPECT_LE(recorded, reference + 2.0) << "a recorded grey";
}
