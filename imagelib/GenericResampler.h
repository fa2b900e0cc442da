#pragma once
// Down-sampling with an interpolation filter (methods 2..10): each destination sample is the mean of a
// horizontal and a vertical four-tap interpolation at the nearest source sample.

#include <cstdint>
#include <memory>

#include "imagelib/InterpolationFunction.h"
#include "imagelib/Resampler.h"

namespace Orvik {

// Kernel on plain memory (strides in bytes); scales finite and above 0, source not empty. Source
// positions beyond the source are clamped to its last row or column.
void genericDownsamplePlane(uint16_t* dst, long dstBps, long dstRows, long dstCols, const uint16_t* src, long srcBps,
                            long srcRows, long srcCols, double scaleY, double scaleX, const InterpolationFunction& f);

template <typename T>
class GenericResampler : public Resampler<T> {
public:
    // Picks the filter of the method; another number logs an error and leaves no filter, and
    // resample then fails.
    explicit GenericResampler(int32_t method);
    using Resampler<T>::resample;
    ErrorValue resample(matrix<T>& dst, const matrix<T>& src) override;

    int32_t method() const { return mMethod; }
    const InterpolationFunction* filter() const { return mFilter.get(); }

private:
    ErrorValue downsample(matrix<T>& dst, const matrix<T>& src);

    int32_t mMethod;
    std::unique_ptr<InterpolationFunction> mFilter;
};

extern template class GenericResampler<unsigned short>;

} // namespace Orvik
