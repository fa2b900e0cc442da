/*
 * Turns very dark and very bright pixels grey. For each pixel a weighted luma selects a grey
 * share, and that share blends the three samples toward the luma.
 */
#include "plugins/colour/highlightdesaturation/HighlightDesaturationKernel.h"

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

// The tests run from dark to bright, and each relies on the earlier ones having failed. If dark
// equals low, a luma that passed the first test cannot be below low, so that ramp is skipped.
double desaturationFactor(double luma, const DesaturationSettings& s) {
    if (luma < s.dark)
        return 1.0;
    if (luma < s.low)
        return (s.low - luma) / (s.low - s.dark);
    if (luma <= s.mid)
        return 0.0;
    // With mid 0.85 and high 0.95 a luma of 0.9 gives 0.05 / 0.1 = 0.5.
    if (luma < s.high)
        return (luma - s.mid) / (s.high - s.mid);
    return 1.0;
}

void applyHighlightDesaturation(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                const DesaturationSettings& settings) {
    const int height = in.height();
    const int width = in.width();
    // The luma is on a 0 ... 1 scale with full scale 65536, not 65535.
    const double wr = settings.red / 65536.0;
    const double wg = settings.green / 65536.0;
    const double wb = settings.blue / 65536.0;
    for (int r = 0; r < height; ++r) {
        const unsigned short* s0 = in[0].row(r);
        const unsigned short* s1 = in[1].row(r);
        const unsigned short* s2 = in[2].row(r);
        unsigned short* d0 = out[0].row(r);
        unsigned short* d1 = out[1].row(r);
        unsigned short* d2 = out[2].row(r);
        for (int c = 0; c < width; ++c) {
            // All three samples are copied before the first write, which is what lets out share
            // in's memory.
            const double red = s0[c], green = s1[c], blue = s2[c];
            const double luma = red * wr + green * wg + blue * wb;
            const double f = desaturationFactor(luma, settings);
            // Multiplying by 65536 takes the luma back to sample units: at f 0.5 and luma 0.9,
            // grey is 29491.2, and a red of 65000 becomes 61991.
            const double grey = f * luma * 65536.0;
            const double keep = 1.0 - f;
            d0[c] = static_cast<unsigned short>(colourframe::limitToSampleRange(keep * red + grey) + 0.5);
            d1[c] = static_cast<unsigned short>(colourframe::limitToSampleRange(keep * green + grey) + 0.5);
            d2[c] = static_cast<unsigned short>(colourframe::limitToSampleRange(keep * blue + grey) + 0.5);
        }
    }
}

} // namespace colour
