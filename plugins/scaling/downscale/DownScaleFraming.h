#pragma once
// Framing of a downscaled picture: crop to a window or blacken everything outside a box.

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"

namespace DownScaleFraming {

// dst (exactly width x height, else "Output image has wrong size." and nothing written) receives, in
// every plane of src, sample (y0 + r, x0 + c) of src where that lies inside src, else 0.
ErrorValue copyWindow(const Orvik::img<unsigned short>& src, Orvik::img<unsigned short>& dst, int x0, int y0,
                      int width, int height);
// Replaces image by its window (x0, y0, width, height) in a new image of the same plane count,
// alignment (64, 16, 0, 8, 1) and the allocator. On an error image is unchanged.
ErrorValue cropImage(Orvik::img<unsigned short>& image, int x0, int y0, int width, int height,
                     const Vexa::Memory::MemAllocator& allocator);
// Sets to 0 every sample outside the box [x0, x0 + width) x [y0, y0 + height); the size stays.
void blackenOutsideBox(Orvik::img<unsigned short>& image, int x0, int y0, int width, int height);

}  // namespace DownScaleFraming
