#pragma once
// Light views of 16-bit sample planes for the debayer kernels: a first sample, a row stride in bytes
// and a size. A view of rows [first, first + count) of a plane is the same view moved down, so every
// kernel that takes views runs on any range of rows the caller cuts (stripes of a frame).
//
// Every kernel assumes one fixed mosaic phase: green at (even row, even column) and (odd, odd), red at
// (even, odd), blue at (odd, even). Even rows are red rows, odd rows blue rows.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"
#include "imagelib/Matrix.h"

namespace BayerKernels {

using Image16 = Orvik::img<unsigned short>;
using Plane16 = Orvik::matrix<unsigned short>;

template <typename T>
struct PlaneViewT {
    T* data = nullptr;
    ptrdiff_t stride = 0; // bytes from one row to the next
    int rows = 0;
    int cols = 0;

    T* row(int y) const {
        using Byte = typename std::conditional<std::is_const<T>::value, const unsigned char, unsigned char>::type;
        return reinterpret_cast<T*>(reinterpret_cast<Byte*>(data) + stride * static_cast<ptrdiff_t>(y));
    }
    T& at(int y, int x) const { return row(y)[x]; }
    // The view of rows [first, first + count); the caller keeps the range inside the view.
    PlaneViewT sliceRows(int first, int count) const { return PlaneViewT{row(first), stride, count, cols}; }
};

using PlaneView = PlaneViewT<uint16_t>;
using ConstPlaneView = PlaneViewT<const uint16_t>;

inline PlaneView viewOf(Plane16& plane) {
    return PlaneView{plane.data(), plane.bps(), plane.rows(), plane.cols()};
}
inline ConstPlaneView viewOf(const Plane16& plane) {
    return ConstPlaneView{plane.data(), plane.bps(), plane.rows(), plane.cols()};
}
inline ConstPlaneView asConst(const PlaneView& v) { return ConstPlaneView{v.data, v.stride, v.rows, v.cols}; }

// Planes 0, 1, 2 (red, green, blue) of one image, all of one size.
struct RgbViews {
    PlaneView r, g, b;
    int rows() const { return r.rows; }
    int cols() const { return r.cols; }
    RgbViews sliceRows(int first, int count) const {
        return RgbViews{r.sliceRows(first, count), g.sliceRows(first, count), b.sliceRows(first, count)};
    }
};

// Plane c of an image; throws the ErrorValue "color <c> does not exist" when the image has fewer planes.
inline Plane16& color(Image16& image, int c) {
    if (c < 0 || c >= image.numPlanes())
        throw ErrorValue("color %d does not exist", c);
    return image[c];
}
inline const Plane16& color(const Image16& image, int c) {
    if (c < 0 || c >= image.numPlanes())
        throw ErrorValue("color %d does not exist", c);
    return image[c];
}

inline uint16_t clampSample(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }
inline uint16_t clamp12(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 4095 ? 4095 : v)); }

} // namespace BayerKernels
