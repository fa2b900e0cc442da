#pragma once
// Small planes and images for the downsampling tests, from formulas that a reference script
// evaluates the same way.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "imagelib/Matrix.h"

namespace scalingtest {

using Plane16 = Orvik::matrix<unsigned short>;
using Image16 = Orvik::img<unsigned short>;
using Values = std::vector<int>;

inline Plane16 makePlane(int rows, int cols, const std::function<int(int, int)>& value)
{
    Plane16 p(rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) p(r, c) = static_cast<unsigned short>(value(r, c));
    return p;
}

// A step from 3000 to 50000 at column 7 with a small ripple.
inline int edge(int r, int c) { return (c >= 7 ? 50000 : 3000) + ((r * 31 + c * 17) % 13) * 500; }
// The same, turned by a quarter: the step at row 7.
inline int edgeT(int r, int c) { return edge(c, r); }
// Samples all over the 16-bit range.
inline int noise(int r, int c) { return (r * 7919 + c * 6151 + r * c * 131) % 65536; }

// Plane p of the image is value(r, c) + 1000 p, folded into 16 bits.
inline Image16 makeImage(int planes, int rows, int cols, const std::function<int(int, int)>& value)
{
    Image16 im(planes, rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) im[p](r, c) = static_cast<unsigned short>((value(r, c) + 1000 * p) % 65536);
    return im;
}

inline Values values(const Plane16& p)
{
    Values v;
    for (int r = 0; r < p.rows(); ++r)
        for (int c = 0; c < p.cols(); ++c) v.push_back(p(r, c));
    return v;
}

inline bool samePixels(const Image16& a, const Image16& b)
{
    if (a.numPlanes() != b.numPlanes() || a.width() != b.width() || a.height() != b.height()) return false;
    for (int p = 0; p < a.numPlanes(); ++p)
        if (values(a[p]) != values(b[p])) return false;
    return true;
}

}  // namespace scalingtest
