#include "plugins/scaling/paste/PastePlacement.h"

#include <algorithm>
#include <cstring>

#include "foundation/ErrorValue.h"

namespace paste {

namespace {

// First index and count of the part of [0, size) that an image of length n starting at offset
// covers, in destination coordinates; count < 1 when nothing is covered.
void span(int size, int n, int offset, int& first, int& count) {
    first = std::max(offset, 0);
    // In 64 bits: offsets and sizes come from messages and may be near the int limits.
    const long long last = std::min<long long>(size - 1LL, n + static_cast<long long>(offset) - 1);
    const long long c = last - first + 1;
    count = c < 1 ? 0 : static_cast<int>(c);
}

void checkHolds(const Orvik::matrix<unsigned short>& m, const Orvik::AOI& a, const char* what) {
    if (a.row0 < 0 || a.col0 < 0 || a.row0 + static_cast<long long>(a.rows) > m.rows() ||
        a.col0 + static_cast<long long>(a.cols) > m.cols()) {
        throw ErrorValue("%s plane of %dx%d does not hold the area %s", what, m.rows(), m.cols(),
                         a.toString().c_str());
    }
}

}  // namespace

Placement place(int H, int W, int h, int w, int x, int y) {
    Placement p;
    if (H < 1 || W < 1 || h < 1 || w < 1) return p;
    int r0, rows, c0, cols;
    span(H, h, y, r0, rows);
    span(W, w, x, c0, cols);
    if (rows < 1 || cols < 1) return p;
    p.destination = Orvik::AOI(r0, rows, c0, cols);
    // The placed image's part: destination index minus offset.
    p.source = Orvik::AOI(r0 - y, rows, c0 - x, cols);
    return p;
}

void copyPlaced(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const Placement& placement) {
    if (placement.empty()) return;
    const Orvik::AOI& s = placement.source;
    const Orvik::AOI& d = placement.destination;
    for (int p = 0; p < in.numPlanes() && p < out.numPlanes(); ++p) {
        checkHolds(in[p], s, "input");
        checkHolds(out[p], d, "output");
        for (int k = 0; k < s.rows; ++k)
            std::memcpy(out[p].row(d.row0 + k) + d.col0, in[p].row(s.row0 + k) + s.col0,
                        static_cast<size_t>(s.cols) * sizeof(unsigned short));
    }
}

void blendPlaced(const Orvik::matrix<unsigned short>& src, Orvik::matrix<unsigned short>& dst,
                 const Placement& placement, double blend) {
    if (placement.empty()) return;
    const Orvik::AOI& s = placement.source;
    const Orvik::AOI& d = placement.destination;
    checkHolds(src, s, "second input");
    checkHolds(dst, d, "output");
    const double keep = 1.0 - blend;
    for (int k = 0; k < s.rows; ++k) {
        const unsigned short* a = src.row(s.row0 + k) + s.col0;
        unsigned short* o = dst.row(d.row0 + k) + d.col0;
        for (int j = 0; j < s.cols; ++j) {
            const double v = a[j] * blend + o[j] * keep;
            o[j] = v < 0.0 ? 0 : v >= 65535.5 ? 65535 : static_cast<unsigned short>(v + 0.5);
        }
    }
}

}  // namespace paste
