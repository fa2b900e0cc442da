#pragma once
// Resampling along rows with GSL's interpolation routines (methods 11..14): linear through the two
// neighbours of the nearest sample, or polynomial, cubic-spline or Akima interpolation through the 3
// or 5 samples around it. Rows are taken by nearest neighbour.

#include <cstdint>
#include <memory>

#include <gsl/gsl_interp.h>

#include "imagelib/Resampler.h"

namespace Orvik {

template <typename T>
class gslResampler : public Resampler<T> {
public:
    // 11 linear (2 samples), 12 polynomial (3), 13 cubic spline (3), 14 Akima (5); another number
    // logs a warning and takes linear.
    explicit gslResampler(int32_t method);
    ~gslResampler() override;
    using Resampler<T>::resample;
    // Destination samples whose stencil lies inside the source and away from the destination border
    // (one sample for 2 and 3 samples, two for 5) are interpolated; all others take the nearest
    // source sample, so every destination sample is written.
    ErrorValue resample(matrix<T>& dst, const matrix<T>& src) override;

    uint32_t sampleCount() const { return mSamples; }
    const gsl_interp_type* interpolationType() const { return mType; }

private:
    struct InterpDeleter {
        void operator()(gsl_interp* p) const { gsl_interp_free(p); }
    };
    struct AccelDeleter {
        void operator()(gsl_interp_accel* p) const { gsl_interp_accel_free(p); }
    };

    uint32_t mSamples;
    const gsl_interp_type* mType;
    std::unique_ptr<gsl_interp, InterpDeleter> mInterp;
    std::unique_ptr<gsl_interp_accel, AccelDeleter> mAccel;
};

extern template class gslResampler<unsigned short>;

} // namespace Orvik
