/*
 * Converts each pixel to hue, lightness and saturation, multiplies the saturation and rebuilds the
 * three samples through hlsValue. Pixels are independent of each other, and no state is kept
 * between calls.
 */
#include "plugins/colour/saturation/SaturationKernel.h"

#include <algorithm>
#include <cmath>

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {
namespace {

// Takes the place of 1.0 in the lightness formulas; s itself stays a plain ratio.
const double kFull = 65535.0;
const double kPiThird = 1.0471975511965976;
const double kPi = 3.141592653589793;
const double kTwoPiThirds = 2.0943951023931953;
const double kFourPiThirds = 4.1887902047863905;
const double kTwoPi = 6.283185307179586;

} // namespace

// Climbs from p to q over the first sixth of the circle, holds q up to pi, falls back to p by 4 pi
// / 3 and stays there.
double hlsValue(double p, double q, double x) {
    if (x < 0.0 || x >= kTwoPi) {
        x = std::fmod(x, kTwoPi);
        // fmod keeps the sign of x. Adding 2 pi to a tiny negative remainder can round to exactly
        // 2 pi, which the next test catches.
        if (x < 0.0)
            x += kTwoPi;
        if (x == kTwoPi)
            return p;
    }
    if (x < kPiThird)
        return p + (q - p) * x / kPiThird;
    if (x < kPi)
        return q;
    if (x < kFourPiThirds)
        return p + (q - p) * (kFourPiThirds - x) / kPiThird;
    return p;
}

void applySaturation(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, double factor) {
    const int height = in.height();
    const int width = in.width();
    for (int row = 0; row < height; ++row) {
        const unsigned short* inR = in[0].row(row);
        const unsigned short* inG = in[1].row(row);
        const unsigned short* inB = in[2].row(row);
        unsigned short* outR = out[0].row(row);
        unsigned short* outG = out[1].row(row);
        unsigned short* outB = out[2].row(row);
        for (int col = 0; col < width; ++col) {
            // All three samples are read before any is written, which is what allows out to share
            // in's memory.
            const double r = inR[col];
            const double g = inG[col];
            const double b = inB[col];
            const double mx = std::max(std::max(r, g), b);
            const double mn = std::min(std::min(r, g), b);
            const double l = (mx + mn) * 0.5;
            double s = 0.0;
            double h = 0.0;
            // Grey has no hue, and delta would be a zero divisor.
            if (mx != mn) {
                const double delta = mx - mn;
                s = l < kFull * 0.5 ? delta / (mx + mn) : delta / (2.0 * kFull - mx - mn);
                double hue;
                if (r == mx)
                    hue = (g - b) / delta;
                else if (g == mx)
                    hue = 2.0 + (b - r) / delta;
                else
                    hue = 4.0 + (r - g) / delta;
                h = hue * kPiThird;
                if (h < 0.0)
                    h += kTwoPi;
            }
            // Only the upper end is limited. A negative factor makes m2 smaller than m1, which
            // gives the opposite hue.
            s = s * factor;
            if (s > 1.0)
                s = 1.0;
            double vr, vg, vb;
            if (s == 0.0) {
                vr = vg = vb = l;
            } else {
                const double m2 = l <= kFull * 0.5 ? (s + 1.0) * l : s * kFull + l - l * s;
                const double m1 = 2.0 * l - m2;
                // Red and blue read the same ramp a third of a circle either side of green.
                // Example with factor 1.5: (40000, 20000, 20000) has l = 30000 and s = 1/3, scaled
                // to 0.5, so m2 = 45000, m1 = 15000 and the result is about (45000, 15000, 15000).
                vr = hlsValue(m1, m2, h + kTwoPiThirds);
                vg = hlsValue(m1, m2, h);
                vb = hlsValue(m1, m2, h - kTwoPiThirds);
            }
            outR[col] = colourframe::truncateToSample(vr);
            outG[col] = colourframe::truncateToSample(vg);
            outB[col] = colourframe::truncateToSample(vb);
        }
    }
}

} // namespace colour
