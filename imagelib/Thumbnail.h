#pragma once
// The small preview image of a rendered frame.

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"

namespace Orvik {

// Scales src (3 or more planes) so that its longer side becomes `size` pixels, into 3 planes (4 when
// src has 4 or more). The thumbnail is sized here; on failure it is left empty and the error logged.
ErrorValue createThumbnail(img<unsigned short>& thumb, int32_t size, const img<unsigned short>& src);

} // namespace Orvik
