#pragma once
// Copies the engine's output image into the caller's RGB image: planar, interleaved RGB or
// interleaved BGR. An empty destination is allocated planar; any other must have exactly the
// source's size, so that nothing is written past the host's buffers.
#include <korvane/KorvaneTypes.h>

#include "imagelib/Img.h"

namespace KorvanePrivate {

Korvane::ErrorValue copyImageData(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst);

}  // namespace KorvanePrivate
