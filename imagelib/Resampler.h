#pragma once
// Base of the resamplers: scales (destination over source size, below 1 down-samples) and the
// allocator for temporaries. Resamplers write into destinations that the caller has allocated in
// their final size, and return their errors instead of throwing.

#include <memory>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "imagelib/Matrix.h"

namespace Orvik {

template <typename T>
class Resampler {
public:
    // Allocator: a clone of a plain heap allocator; both scales 1.0.
    Resampler();
    virtual ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // One plane.
    virtual ErrorValue resample(matrix<T>& dst, const matrix<T>& src) = 0;
    // Plane by plane through the virtual one; failures are logged once and returned.
    ErrorValue resample(img<T>& dst, const img<T>& src);

    Vexa::Memory::MemAllocator& allocator() { return *mAllocator; }

    double scaleX;
    double scaleY;

private:
    std::unique_ptr<Vexa::Memory::MemAllocator> mAllocator;
};

// Bi-cubic resampling in general is not available; BicubicReduceBy2 does the one case there is.
template <typename T>
class BicubicResampler : public Resampler<T> {
public:
    BicubicResampler() : B(0.0), C(0.5) {}
    using Resampler<T>::resample;
    ErrorValue resample(matrix<T>& dst, const matrix<T>& src) override;

    double B;
    double C;
};

extern template class Resampler<unsigned short>;
extern template class BicubicResampler<unsigned short>;

} // namespace Orvik
