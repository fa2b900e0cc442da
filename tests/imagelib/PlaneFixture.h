/*
 * Builds 16-bit planes and images with known contents on the standard allocator and default
 * alignment; a plane takes its values from a function of row and column or from one fill value.
 */
#pragma once
// Small images and planes for the resampler tests.

#include <cstdint>
#include <functional>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "imagelib/Matrix.h"

namespace testutil {

using Plane16 = Orvik::matrix<unsigned short>;
using Image16 = Orvik::img<unsigned short>;

inline Plane16 makePlane(int rows, int cols, const std::function<unsigned short(int, int)>& value) {
    // The allocator is a temporary: the plane's memory is released through a clone, which outlives
    // this statement.
    Plane16 p(rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) p(r, c) = value(r, c);
    return p;
}

inline Plane16 makePlane(int rows, int cols, unsigned short fill) {
    return makePlane(rows, cols, [fill](int, int) { return fill; });
}

inline Image16 makeImage(int planes, int rows, int cols, unsigned short fill) {
    Image16 im(planes, rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int p = 0; p < planes; ++p) im[p].fill(fill);
    return im;
}

} // namespace testutil
