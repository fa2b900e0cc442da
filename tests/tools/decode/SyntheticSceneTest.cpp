// The simulated sensor: its 12-bit codes are the exact inverse of the graph's expansion curve, and
// it records a grey as the camera does, red and blue below green by the white-balance gains.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/curves/nodes/QLutNodeBase.h"
#include "tools/decode/SyntheticScene.h"

TEST(SyntheticScene, CodesInvertTheGraphsExpansion) {
    QLutNodeBase qlut(ElementIdHashedString("QLut12to16", "QLut12to16"), false);
    ASSERT_TRUE(qlut.generateLut());
    const unsigned short* expansion = qlut.getGenerator().getLut()->channel(0);
    ASSERT_NE(expansion, nullptr);
    for (int code = 0; code < 4096; ++code) {
        ASSERT_EQ(KorvaneTools::expand12Bit(static_cast<std::uint16_t>(code)), expansion[code]) << code;
        ASSERT_EQ(KorvaneTools::compressTo12Bit(expansion[code]), code);
    }
    // Between two expansions the nearer one wins; beyond the ends, the end codes.
    const struct {
        double linear;
        int code;
    } cases[] = {{-5.0, 0},      {0.4, 0},       {1023.0, 1023}, {1024.9, 1024},  {1025.1, 1025},
                 {2048.0, 1536}, {2051.0, 1536}, {2051.5, 1537}, {65503.0, 4095}, {70000.0, 4095},
                 {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(KorvaneTools::compressTo12Bit(c.linear), c.code) << c.linear;
}

TEST(SyntheticScene, GreyRecordsDividedByTheGainsOfTheLight) {
    for (double cct : {3200.0, 5600.0}) {
        const KorvaneTools::SensorModel sensor = KorvaneTools::sensorModel(cct, 0.0);
        // A camera records grey with red and blue below green.
        EXPECT_NEAR(sensor.gains[1], 1.0, 1e-9) << cct;
        EXPECT_GT(sensor.gains[0], 1.0) << cct;
        EXPECT_GT(sensor.gains[2], 1.0) << cct;
        const std::vector<std::uint16_t> mosaic = KorvaneTools::recordScene(
            4, 2, sensor, [](std::uint32_t, std::uint32_t, double rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0.5; });
        // G R / B G; the signal above black, times the gain of its site's colour, is the grey's
        // within the codes' step.
        const int site[4] = {1, 0, 2, 1};
        for (int i = 0; i < 4; ++i) {
            const int y = i / 2, x = i % 2;
            const double signal = KorvaneTools::expand12Bit(mosaic[y * 4 + x]) - KorvaneTools::kSceneBlack;
            EXPECT_NEAR(signal * sensor.gains[site[i]], 0.5 * KorvaneTools::kSceneWhite, 0.01 * KorvaneTools::kSceneWhite)
                << cct << " K, site " << i;
        }
    }
}
