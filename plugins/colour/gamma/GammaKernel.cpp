/*
 * Applies a power curve to each sample in normalised units, so 0 and 65535 map to themselves for a
 * positive gamma.
 */
#include "plugins/colour/gamma/GammaKernel.h"

#include <cmath>

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

void applyGamma(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes, double gamma) {
    const int height = in.height();
    const int width = in.width();
    for (int p = 0; p < planes; ++p) {
        for (int r = 0; r < height; ++r) {
            const unsigned short* s = in[p].row(r);
            unsigned short* d = out[p].row(r);
            // With gamma 2 a sample of 32768 gives 16384.25, stored as 16384.
            for (int c = 0; c < width; ++c)
                d[c] = colourframe::truncateToSample(std::pow(s[c] / 65535.0, gamma) * 65535.0);
        }
    }
}

} // namespace colour
