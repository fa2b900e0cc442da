/*
 * Derives the weights to apply and uses them to write one grey value per pixel into three planes.
 */
#include "plugins/colour/monochrome/MonochromeKernel.h"

#include "foundation/ErrorValue.h"
#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

MonochromeWeights effectiveMonochromeWeights(double red, double green, double blue, bool normalize) {
    if (!normalize)
        return MonochromeWeights{red, green, blue};
    const double sum = (green + red) + blue;
    // Negative weights can cancel out: 1, -1 and 0 are refused, but only when normalising. Without
    // it they are used as given.
    if (sum == 0.0)
        throw ErrorValue("monochrome weights (%f, %f, %f) sum to zero and cannot be normalized", red, green, blue);
    // Weights 2, 1, 1 become 0.5, 0.25, 0.25, so equal samples keep their level.
    return MonochromeWeights{red / sum, green / sum, blue / sum};
}

void applyMonochrome(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                     const MonochromeWeights& weights) {
    const int height = in.height();
    const int width = in.width();
    for (int r = 0; r < height; ++r) {
        const unsigned short* red = in[0].row(r);
        const unsigned short* green = in[1].row(r);
        const unsigned short* blue = in[2].row(r);
        unsigned short* d0 = out[0].row(r);
        unsigned short* d1 = out[1].row(r);
        unsigned short* d2 = out[2].row(r);
        for (int c = 0; c < width; ++c) {
            // With weights 0.2126, 0.7152, 0.0722 a pixel of 10000, 20000, 30000 gives 14304 +
            // 2126 + 2166 = 18596.
            const double v = (green[c] * weights.green + red[c] * weights.red) + blue[c] * weights.blue;
            // Limiting comes before the 0.5 is added, so the largest value cast is 65535.5, which
            // truncates to 65535 and does not wrap.
            const unsigned short grey = static_cast<unsigned short>(colourframe::limitToSampleRange(v) + 0.5);
            d0[c] = grey;
            d1[c] = grey;
            d2[c] = grey;
        }
    }
}

} // namespace colour
