/*
 * Scales samples about an offset in double precision and rounds the limited result to 16 bits.
 */
#include "plugins/colour/gain/GainKernel.h"

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

void applyGain(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes, double factor,
               int offset) {
    const int height = in.height();
    const int width = in.width();
    // With offset 0 the general form gives the same doubles as s * factor.
    const double o = offset;
    for (int p = 0; p < planes; ++p) {
        const Orvik::matrix<unsigned short>& src = in[p];
        Orvik::matrix<unsigned short>& dst = out[p];
        for (int r = 0; r < height; ++r) {
            const unsigned short* s = src.row(r);
            unsigned short* d = dst.row(r);
            // With offset 200 and factor 2, 1000 becomes 800 * 2 + 200 = 1800. Limiting precedes
            // the 0.5, so the largest sum, 65535.5, still truncates to 65535.
            for (int c = 0; c < width; ++c)
                d[c] = static_cast<unsigned short>(colourframe::limitToSampleRange((s[c] - o) * factor + o) + 0.5);
        }
    }
}

} // namespace colour
