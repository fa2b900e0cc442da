/*
 * Derives the curve's break point and offset once, samples the curve into a table, and maps image
 * samples through that table.
 */
#include "plugins/colour/videocurve/VideoCurveKernel.h"

#include <cmath>

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

VideoCurve::VideoCurve(double g, double s, double a) : gamma(g), blackGain(s), whiteGain(a) {
    // Solves for the x at which both segments have the same slope. Example: gamma 0.45, blackGain
    // 4.5 and whiteGain 1.099 give x0 of about 0.018, y0 of about 0.081 and b of about 0.099, so
    // toVideo(1) is about 1.
    const double e = 1.0 / (gamma - 1.0);
    x0 = std::pow(blackGain / (gamma * whiteGain), e);
    b = whiteGain * std::pow(x0, gamma) - blackGain * x0;
    y0 = blackGain * x0;
}

double VideoCurve::toVideo(double v) const {
    return v <= x0 ? blackGain * v : whiteGain * std::pow(v, gamma) - b;
}

double VideoCurve::toLinear(double v) const {
    return v <= y0 ? v / blackGain : std::pow((v + b) / whiteGain, 1.0 / gamma);
}

void buildVideoTable(const VideoCurve& curve, bool toVideo, std::vector<std::uint16_t>& table) {
    table.resize(65536);
    for (int i = 0; i < 65536; ++i) {
        const double v = i / 65535.0;
        const double y = (toVideo ? curve.toVideo(v) : curve.toLinear(v)) * 65535.0;
        // Limiting comes first so that the truncation works as rounding to nearest.
        table[static_cast<size_t>(i)] = colourframe::truncateToSample(colourframe::limitToSampleRange(y) + 0.5);
    }
}

void applyTable(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes,
                const std::vector<std::uint16_t>& table) {
    const int height = in.height();
    const int width = in.width();
    // A 16-bit sample cannot index past the 65536 entries, so the loop needs no range test.
    const std::uint16_t* t = table.data();
    for (int p = 0; p < planes; ++p) {
        for (int r = 0; r < height; ++r) {
            const unsigned short* s = in[p].row(r);
            unsigned short* d = out[p].row(r);
            for (int c = 0; c < width; ++c)
                d[c] = t[s[c]];
        }
    }
}

} // namespace colour
