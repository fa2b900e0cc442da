#pragma once
// Separable four-tap reduction to half size: destination sample m lies at source position 2m + 0.5
// and takes the source samples 2m-1 .. 2m+2 with the taps of a BC-spline at -1.5, -0.5, 0.5, 1.5.

#include <cstdint>

#include "imagelib/Resampler.h"

namespace Orvik {

// Kernel on plain memory (strides in bytes). Source indices beyond the edges are clamped to the edge
// sample, so every destination sample is written from source samples only. Both passes store their
// results clamped to 0..65535. The destination may have any size; the source must not be empty.
void reduceBy2Plane(uint16_t* dst, long dstBps, long dstRows, long dstCols, const uint16_t* src, long srcBps,
                    long srcRows, long srcCols, const double taps[4]);

template <typename T>
class BicubicReduceBy2 : public BicubicResampler<T> {
public:
    BicubicReduceBy2() {
        this->scaleX = 0.5;
        this->scaleY = 0.5;
    }
    using Resampler<T>::resample;
    // "scale must be 0.5" unless scaleX is exactly 0.5.
    ErrorValue resample(matrix<T>& dst, const matrix<T>& src) override;

private:
    ErrorValue reduceBy2(matrix<T>& dst, const matrix<T>& src);
};

extern template class BicubicReduceBy2<unsigned short>;

} // namespace Orvik
