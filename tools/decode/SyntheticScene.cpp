#include "tools/decode/SyntheticScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace KorvaneTools {

namespace {

// The default 12-to-16-bit expansion: segments of the 16-bit range ending at these values, the
// k-th with a step of 2^k, each code standing for the truncated mean of the values of its step.
constexpr std::uint32_t kSegmentEnds[7] = {1023, 2047, 4095, 8191, 16383, 32767, 65535};

std::array<std::uint16_t, 4096> expansionTable() {
    std::array<std::uint16_t, 4096> table{};
    std::uint32_t start = 0, code = 0;
    for (int k = 0; k < 7; ++k) {
        const std::uint32_t step = 1u << k;
        for (std::uint32_t v = start; v + step - 1 <= kSegmentEnds[k] && code < 4096; v += step, ++code)
            table[code] = static_cast<std::uint16_t>((2 * v + step - 1) / 2);  // mean of v .. v + step - 1
        start = kSegmentEnds[k] + 1;
    }
    return table;
}

const std::array<std::uint16_t, 4096>& expansion() {
    static const std::array<std::uint16_t, 4096> table = expansionTable();
    return table;
}

// Inverse of a 3 x 3 row-major matrix (the camera matrices are far from singular).
void invert3x3(const double m[9], double inv[9]) {
    const double c00 = m[4] * m[8] - m[5] * m[7], c01 = m[5] * m[6] - m[3] * m[8], c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    inv[0] = c00 / det;
    inv[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    inv[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inv[3] = c01 / det;
    inv[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    inv[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    inv[6] = c02 / det;
    inv[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    inv[8] = (m[0] * m[4] - m[1] * m[3]) / det;
}

}  // namespace

std::uint16_t expand12Bit(std::uint16_t code) { return expansion()[code & 0xFFFu]; }

std::uint16_t compressTo12Bit(double linear) {
    const std::array<std::uint16_t, 4096>& table = expansion();
    if (!(linear > table.front())) return 0;
    if (linear >= table.back()) return 4095;
    // The expansion rises strictly: the first code at or above the value, or the one before it.
    std::size_t lo = 0, hi = table.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (table[mid] < linear ? lo : hi) = mid;
    }
    return static_cast<std::uint16_t>(linear - table[lo] <= table[hi] - linear ? lo : hi);
}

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

std::vector<std::uint16_t> recordScene(std::uint32_t width, std::uint32_t height, const SensorModel& sensor,
                                       const SceneLight& light) {
    double toCamera[9];
    invert3x3(sensor.cameraMatrix, toCamera);
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height);
    double rgb[3];
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            light(x, y, rgb);
            // G R / B G: red on even rows and odd columns, blue on odd rows and even columns.
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 1 : 0) : (x % 2 == 0 ? 2 : 1);
            const double* row = toCamera + 3 * channel;
            const double camera = row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2];
            // Light the sensor cannot record below black stays at black.
            const double signal = std::max(0.0, camera / sensor.gains[channel]);
            samples[static_cast<std::size_t>(y) * width + x] = compressTo12Bit(kSceneBlack + signal * kSceneWhite);
        }
    }
    return samples;
}

}  // namespace KorvaneTools
