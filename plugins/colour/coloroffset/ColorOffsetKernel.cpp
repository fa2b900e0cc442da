#include "plugins/colour/coloroffset/ColorOffsetKernel.h"

#include <algorithm>

namespace colour {

void applyColourOffsets(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const int offsets[3]) {
    const int height = in.height();
    const int width = in.width();
    const int planes = std::min(in.numPlanes(), 3);
    for (int p = 0; p < planes; ++p) {
        // Any offset beyond +-65535 gives the same clamped samples as +-65536; limited so, the sum
        // stays a defined int for every offset.
        const int d = std::max(-65536, std::min(offsets[p], 65536));
        for (int r = 0; r < height; ++r) {
            const unsigned short* s = in[p].row(r);
            unsigned short* o = out[p].row(r);
            for (int c = 0; c < width; ++c)
                o[c] = static_cast<unsigned short>(std::min(std::max(s[c] + d, 0), 65535));
        }
    }
}

} // namespace colour
