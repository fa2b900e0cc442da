#include "plugins/colour/brightness/BrightnessKernel.h"

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

void applyBrightness(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int planes,
                     double brightness, int offset) {
    const int height = in.height();
    const int width = in.width();
    // With offset 0 the general form gives the same doubles as s * b + 0.5: no case split needed.
    const double o = offset;
    for (int p = 0; p < planes; ++p) {
        const Orvik::matrix<unsigned short>& src = in[p];
        Orvik::matrix<unsigned short>& dst = out[p];
        for (int r = 0; r < height; ++r) {
            const unsigned short* s = src.row(r);
            unsigned short* d = dst.row(r);
            for (int c = 0; c < width; ++c)
                d[c] = colourframe::truncateToSample((s[c] - o) * brightness + o + 0.5);
        }
    }
}

} // namespace colour
