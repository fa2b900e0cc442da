#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/Img.h"

namespace colour {

// A video transfer curve: a linear segment of slope blackGain up to the break point x0 and a power
// segment whiteGain * x^gamma - b above it, b chosen so that the two meet at x0, with
// e = 1 / (gamma - 1): x0 = (blackGain / (gamma * whiteGain))^e, b = whiteGain * x0^gamma -
// blackGain * x0, y0 = blackGain * x0 (the break point on the video side).
struct VideoCurve {
    VideoCurve(double gamma, double blackGain, double whiteGain);

    // Linear light to video for v in 0 ... 1.
    double toVideo(double v) const;
    // Video to linear light, the inverse.
    double toLinear(double v) const;

    double gamma;
    double blackGain;
    double whiteGain;
    double x0;
    double b;
    double y0;
};

// The 65536 entries: f(i / 65535) * 65535 in the chosen direction, limited to 0 ... 65535 (a NaN
// gives 0), + 0.5 truncated.
void buildVideoTable(const VideoCurve& curve, bool toVideo, std::vector<std::uint16_t>& table);

// Every sample of planes [0, planes) replaced by table[sample]; rows and columns of plane 0.
void applyTable(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes,
                const std::vector<std::uint16_t>& table);

} // namespace colour
