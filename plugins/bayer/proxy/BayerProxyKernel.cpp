/*
 * Shrinks a mosaic while keeping its colour pattern, by building each 2 x 2 output quad from
 * same-coloured input samples. subsample copies one input quad, while reduce averages factor x
 * factor samples per colour site. Both expect an output no larger than the input sides divided by
 * the factor, and leave an odd last row or column unwritten.
 */
#include "plugins/bayer/proxy/BayerProxyKernel.h"

#include <cstdint>

namespace BayerProxy {

void subsample(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, int factor) {
    const int h = out.rows(), w = out.cols();
    for (int y = 0; y < h - 1; y += 2) {
        // y is even, so factor * y is even too and the colour phase holds: factor 3 and y = 2 read
        // rows 6 and 7.
        const unsigned short* in0 = in.row(factor * y);
        const unsigned short* in1 = in.row(factor * y + 1);
        unsigned short* out0 = out.row(y);
        unsigned short* out1 = out.row(y + 1);
        for (int x = 0; x < w - 1; x += 2) {
            const int fx = factor * x;
            out0[x] = in0[fx];
            out0[x + 1] = in0[fx + 1];
            out1[x] = in1[fx];
            out1[x + 1] = in1[fx + 1];
        }
    }
}

namespace {

template <typename Divide>
void reduceWith(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, int factor,
                Divide divide) {
    const int h = out.rows(), w = out.cols();
    for (int y = 0; y < h - 1; y += 2) {
        for (int x = 0; x < w - 1; x += 2) {
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    // Factors up to 256 cannot overflow: 256 * 256 * 65535 still fits in 32 bits.
                    uint32_t sum = 0;
                    for (int i = 0; i < factor; ++i) {
                        // Steps of 2 stay on one colour: factor 2, y = 2, a = 1 reads rows 5 and
                        // 7. The last row read is factor * (y + 2) - 1, which is inside the input.
                        const unsigned short* row = in.row(factor * y + 2 * i + a);
                        for (int j = 0; j < factor; ++j) sum += row[factor * x + 2 * j + b];
                    }
                    out.row(y + a)[x + b] = static_cast<unsigned short>(divide(sum));
                }
        }
    }
}

} // namespace

void reduce(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, int factor) {
    const uint32_t count = static_cast<uint32_t>(factor) * static_cast<uint32_t>(factor);
    // True for powers of two: factor 4 gives 16 and a shift by 4, while factor 3 gives 9 and
    // divides. Both forms round down.
    if ((count & (count - 1)) == 0) {
        int shift = 0;
        while ((1u << shift) < count) ++shift;
        reduceWith(out, in, factor, [shift](uint32_t s) { return s >> shift; });
    } else {
        reduceWith(out, in, factor, [count](uint32_t s) { return s / count; });
    }
}

} // namespace BayerProxy
