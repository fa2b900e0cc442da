/*
 * Scales image planes about a black level: applyChannelGains pairs each colour plane with its gain
 * and runs the row loop on it. No state is kept between calls, so an image can be processed in
 * separate row ranges.
 */
#include "plugins/colour/colorbalance/ColorBalanceKernel.h"

#include <algorithm>

#include "plugins/colour/frame/SampleRounding.h"

namespace colour {

void scaleRowsAboutOffset(const Orvik::matrix<unsigned short>& src, Orvik::matrix<unsigned short>& dst, int firstRow,
                          int endRow, int width, double gain, int offset) {
    // With offset 0 the general form gives the same doubles as s * gain + 0.5: no case split needed.
    const double o = offset;
    for (int r = firstRow; r < endRow; ++r) {
        const unsigned short* s = src.row(r);
        unsigned short* d = dst.row(r);
        // With offset 200, sample 1000 and gain 1.5 give 1400.5, stored as 1400; sample 100 and
        // gain 3 give -99.5, stored as 0.
        for (int c = 0; c < width; ++c)
            d[c] = colourframe::truncateToSample((s[c] - o) * gain + o + 0.5);
    }
}

void applyChannelGains(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const double gains[3],
                       int offset, int firstRow, int endRow) {
    // gains has three entries, so a fourth plane must not index it.
    const int planes = std::min(in.numPlanes(), 3);
    for (int p = 0; p < planes; ++p)
        scaleRowsAboutOffset(in[p], out[p], firstRow, endRow, in.width(), gains[p], offset);
}

} // namespace colour
