#include "plugins/colour/coloroffset/ColorOffsetKernel.h"

#include <algorithm>
#include <cstdint>

namespace colour {

void applyColourOffsets(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const int offsets[3]) {
    const int height = in.height();
    const int width = in.width();
    const int planes = std::min(in.numPlanes(), 3);
    for (int p = 0; p < planes; ++p) {
        // 64-bit sums: any int offset, however large, stays defined.
        const std::int64_t d = offsets[p];
        for (int r = 0; r < height; ++r) {
            const unsigned short* s = in[p].row(r);
            unsigned short* o = out[p].row(r);
            for (int c = 0; c < width; ++c)
                o[c] = static_cast<unsigned short>(std::min<std::int64_t>(std::max<std::int64_t>(s[c] + d, 0), 65535));
        }
    }
}

} // namespace colour
