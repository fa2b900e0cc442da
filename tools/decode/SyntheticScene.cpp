#include "tools/decode/SyntheticScene.h"

#include <cmath>

namespace KorvaneTools {

namespace {

// Black level and the highest code a scene value of 1 reaches (headroom for white balance gains).
constexpr double kBlack = 16.0;
constexpr double kWhite = 2400.0;

}  // namespace

void sceneColour(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, double rgb[3]) {
    const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
    const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
    if (v < 1.0 / 3.0) {
        // Eight colour bars: white, yellow, cyan, green, magenta, red, blue, black.
        static const double kBars[8][3] = {{0.9, 0.9, 0.9}, {0.9, 0.9, 0.1}, {0.1, 0.9, 0.9}, {0.1, 0.9, 0.1},
                                           {0.9, 0.1, 0.9}, {0.9, 0.1, 0.1}, {0.1, 0.1, 0.9}, {0.02, 0.02, 0.02}};
        const int bar = static_cast<int>(u * 8.0) > 7 ? 7 : static_cast<int>(u * 8.0);
        for (int k = 0; k < 3; ++k) rgb[k] = kBars[bar][k];
    } else if (v < 2.0 / 3.0) {
        // Left half a grey ramp, right half a hue sweep, both smooth.
        if (u < 0.5) {
            rgb[0] = rgb[1] = rgb[2] = u * 2.0;
        } else {
            const double h = (u - 0.5) * 2.0 * 6.283185307179586;
            rgb[0] = 0.5 + 0.4 * std::cos(h);
            rgb[1] = 0.5 + 0.4 * std::cos(h - 2.0943951023931953);
            rgb[2] = 0.5 + 0.4 * std::cos(h + 2.0943951023931953);
        }
    } else {
        // A checkerboard of 8-pixel squares with a bright disc: hard edges in both directions.
        const bool check = ((x / 8) + (y / 8)) % 2 == 0;
        const double cx = width * 0.75, cy = height * (5.0 / 6.0), radius = height / 8.0;
        const double dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy < radius * radius) {
            rgb[0] = 0.95, rgb[1] = 0.6, rgb[2] = 0.2;
        } else {
            const double level = check ? 0.7 : 0.1;
            rgb[0] = rgb[1] = rgb[2] = level;
        }
    }
}

std::vector<std::uint16_t> makeScene(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height);
    double rgb[3];
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            sceneColour(x, y, width, height, rgb);
            // G R / B G: red on even rows and odd columns, blue on odd rows and even columns.
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 1 : 0) : (x % 2 == 0 ? 2 : 1);
            const double value = kBlack + rgb[channel] * (kWhite - kBlack);
            samples[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint16_t>(std::lround(value));
        }
    }
    return samples;
}

}  // namespace KorvaneTools
