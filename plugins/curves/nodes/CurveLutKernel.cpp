#include "plugins/curves/nodes/CurveLutKernel.h"

namespace curves {

namespace {

// Four samples are read before four are stored: the loads of a group do not wait for its stores,
// and in place every sample is read before it is overwritten.
template <bool Shifted>
void applyRow(const std::uint16_t* src, std::uint16_t* dst, int cols, const std::uint16_t* table, unsigned shift) {
    int c = 0;
    for (; c + 4 <= cols; c += 4) {
        const unsigned s0 = src[c], s1 = src[c + 1], s2 = src[c + 2], s3 = src[c + 3];
        const std::uint16_t d0 = table[Shifted ? s0 >> shift : s0];
        const std::uint16_t d1 = table[Shifted ? s1 >> shift : s1];
        const std::uint16_t d2 = table[Shifted ? s2 >> shift : s2];
        const std::uint16_t d3 = table[Shifted ? s3 >> shift : s3];
        dst[c] = d0;
        dst[c + 1] = d1;
        dst[c + 2] = d2;
        dst[c + 3] = d3;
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
