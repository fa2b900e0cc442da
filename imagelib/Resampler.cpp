/*
 * Runs a resampler's one-plane method over each plane of an image in turn and stops at the first
 * failure, which is logged once and returned with the plane number in front.
 */
#include "imagelib/Resampler.h"

#include "foundation/Logger.h"

namespace Orvik {

namespace {
Vexa::DummyLogReplacement sLog;
}

template <typename T>
Resampler<T>::Resampler()
    : scaleX(1.0), scaleY(1.0), mAllocator(Vexa::Memory::StandardMemAllocator().clone()) {}

template <typename T>
Resampler<T>::~Resampler() {}

template <typename T>
ErrorValue Resampler<T>::resample(img<T>& dst, const img<T>& src) {
    ErrorValue err;
    if (dst.numPlanes() != src.numPlanes()) {
        err = ErrorValue("src and dst image differ in number of colors.");
    } else {
        // Two images without planes skip the loop and count as success.
        for (int32_t i = 0; i < src.numPlanes(); ++i) {
            err = resample(dst[i], src[i]);
            if (err.isError()) {
                err.prependMsg("Resampling color %d failed", static_cast<int>(i));
                // Planes before the failing one have already been written to dst.
                break;
            }
        }
    }
    if (err.isError()) {
        err.prependMsg("Failed to resample images.");
        sLog.logError(err.getMsg());
    }
    return err;
}

template <typename T>
ErrorValue BicubicResampler<T>::resample(matrix<T>&, const matrix<T>&) {
    if (this->scaleX >= 1.0) return ErrorValue("upsampling not yet implemented");
    ErrorValue err("not yet implemented");
    err.prependMsg("Failed to downsample image using bi-cubic interpolation");
    sLog.logError(err.getMsg());
    return err;
}

// The template bodies are in this source file, so the extern declarations in the header rely on
// these instantiations; another sample type needs its own pair.
template class Resampler<unsigned short>;
template class BicubicResampler<unsigned short>;

} // namespace Orvik
