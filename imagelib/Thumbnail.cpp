/*
 * Fits an image into a square of the given size, keeping its proportions, by scaling each plane
 * with Resample(). Failures inside are thrown and caught in the same function, so they share one
 * path that logs, empties the thumbnail and returns the error.
 */
#include "imagelib/Thumbnail.h"

#include <algorithm>

#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"
#include "imagelib/Resample.h"

namespace Orvik {

namespace {
Vexa::DummyLogReplacement sLog;
}

ErrorValue createThumbnail(img<unsigned short>& thumb, int32_t size, const img<unsigned short>& src) {
    ErrorValue result;
    const Vexa::Memory::StandardMemAllocator heap;
    try {
        if (src.numPlanes() < 3)
            throw ErrorValue("Hi-res image needs at least 3 color channels to create a thumbnail image.");
        if (size < 1) throw ErrorValue("invalid thumbnail size %d (must be at least 1)", static_cast<int>(size));
        const int32_t w = src.width(), h = src.height();
        // Source pixels per thumbnail pixel: 4000x3000 at size 160 gives 25, so the result is
        // 160x120 and the scale 0.04. A factor above 100 puts the scale below the 0.01 that
        // Resample() accepts, and the call fails there.
        const double factor = static_cast<double>(std::max(w, h)) / size;
        // Both sides are tested before they are converted: an empty or very thin image gives a side
        // of 0 (or a division by 0) and is refused.
        const double twd = factor > 0.0 ? w / factor : 0.0, thd = factor > 0.0 ? h / factor : 0.0;
        if (!(twd >= 1.0) || !(thd >= 1.0))
            throw ErrorValue("image of %dx%d is too small for a thumbnail of size %d (a side would be 0)",
                             static_cast<int>(w), static_cast<int>(h), static_cast<int>(size));
        const int32_t tw = static_cast<int32_t>(twd), th = static_cast<int32_t>(thd);
        // Planes after the fourth are ignored.
        const int32_t planes = src.numPlanes() >= 4 ? 4 : 3;
        sLog.logDebug("thumb : pixmapFactor %f : size %dx%d -> %dx%d", factor, static_cast<int>(w),
                      static_cast<int>(h), static_cast<int>(tw), static_cast<int>(th));
        thumb.adjust(planes, th, tw, ImgAlignment(), heap);
        for (int32_t p = 0; p < planes; ++p) {
            ErrorValue e = Resample(thumb[p], src[p], 1.0 / factor, 1.0 / factor, 0.0, 0.0, 1);
            if (e.isError()) {
                e.prependMsg("called by %s:%d", "IlvanImgThumbnail", __LINE__);
                throw e;
            }
        }
    } catch (const ErrorValue& e) {
        result = e;
    } catch (const std::bad_alloc&) {
        result = ErrorValue("bad alloc");
    }
    if (result.isError()) {
        sLog.logError("failed to create thumbnail image: %s", result.getMsg().c_str());
        // An error thrown while emptying is dropped, so that the caller gets the one that made the
        // thumbnail fail.
        try {
            thumb.adjust(0, 0, 0, ImgAlignment(), heap);
        } catch (const ErrorValue&) {
        }
    }
    return result;
}

} // namespace Orvik
