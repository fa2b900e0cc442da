#include "plugins/curves/nodes/CurveLutKernel.h"

#include <cstring>

namespace curves {

namespace {

// Eight samples are read, then their eight entries, and the eight results are stored at once: the
// loads of a group do not wait for its stores, and in place every sample is read before it is
// overwritten. The compiler builds the group's 16-byte store from the entries in registers, which
// takes fewer instructions per sample than a store (or a shift and an or) per entry.
template <bool Shifted>
void applyRow(const std::uint16_t* src, std::uint16_t* dst, int cols, const std::uint16_t* table, unsigned shift) {
    constexpr int kGroup = 8;
    int c = 0;
    for (; c + kGroup <= cols; c += kGroup) {
        unsigned s[kGroup];
        for (int i = 0; i < kGroup; ++i) s[i] = Shifted ? unsigned(src[c + i]) >> shift : src[c + i];
        std::uint16_t d[kGroup];
        for (int i = 0; i < kGroup; ++i) d[i] = table[s[i]];
        std::memcpy(dst + c, d, sizeof d);
    }
    for (; c < cols; ++c) dst[c] = table[Shifted ? unsigned(src[c]) >> shift : src[c]];
}

template <bool Shifted>
void applyRows(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const std::uint16_t* table,
               unsigned shift, int firstRow, int endRow) {
    const int cols = in.width();
    for (int p = 0; p < in.numPlanes(); ++p) {
        const Orvik::matrix<unsigned short>& src = in[p];
        Orvik::matrix<unsigned short>& dst = out[p];
        for (int r = firstRow; r < endRow; ++r) applyRow<Shifted>(src.row(r), dst.row(r), cols, table, shift);
    }
}

}  // namespace

void applyCurveTable(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                     const std::uint16_t* table, unsigned shift, int firstRow, int endRow) {
    if (firstRow < 0) firstRow = 0;
    if (endRow > in.height()) endRow = in.height();
    if (firstRow >= endRow) return;
    // Chosen once per call: the full-depth table (the usual case) has no shift in its inner loop.
    if (shift == 0) {
        applyRows<false>(in, out, table, 0, firstRow, endRow);
    } else {
        applyRows<true>(in, out, table, shift, firstRow, endRow);
    }
}

}  // namespace curves
