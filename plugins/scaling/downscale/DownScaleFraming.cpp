/*
 * Cuts or blackens 16-bit pictures by a rectangle that may reach past the picture's edges.
 * cropImage allocates the new image and fills it through copyWindow, while blackenOutsideBox works
 * in place. Sums of offset and size are formed in long long, so that large values cannot overflow
 * an int.
 */
#include "plugins/scaling/downscale/DownScaleFraming.h"

#include <algorithm>
#include <cstring>

namespace DownScaleFraming {

ErrorValue copyWindow(const Orvik::img<unsigned short>& src, Orvik::img<unsigned short>& dst, int x0, int y0,
                      int width, int height)
{
    if (dst.width() != width || dst.height() != height) return ErrorValue("Output image has wrong size.");
    const int W = src.width();
    const int H = src.height();
    // Any planes dst has beyond those of src are left untouched.
    const int planes = std::min(src.numPlanes(), dst.numPlanes());
    // Columns of the window that lie inside src: c in [cBegin, cEnd).
    const long long cBegin = std::min<long long>(std::max<long long>(-static_cast<long long>(x0), 0), width);
    // With W = 100 and width 50, x0 = 80 gives [0, 20), then 30 zeros; x0 = -10 gives [10, 50). At
    // x0 = 120 the end would be -20 and is raised to cBegin, leaving an all-zero row.
    const long long cEnd = std::max<long long>(std::min<long long>(static_cast<long long>(W) - x0, width), cBegin);
    for (int p = 0; p < planes; ++p) {
        for (int r = 0; r < height; ++r) {
            unsigned short* d = dst[p].row(r);
            const long long y = static_cast<long long>(y0) + r;
            if (y < 0 || y >= H) {
                std::fill(d, d + width, 0);
                continue;
            }
            const unsigned short* s = src[p].row(static_cast<int>(y));
            std::fill(d, d + cBegin, 0);
            if (cEnd > cBegin) std::memcpy(d + cBegin, s + x0 + cBegin, static_cast<size_t>(cEnd - cBegin) * 2);
            std::fill(d + cEnd, d + width, 0);
        }
    }
    return ErrorValue();
}

ErrorValue cropImage(Orvik::img<unsigned short>& image, int x0, int y0, int width, int height,
                     const Vexa::Memory::MemAllocator& allocator)
{
    try {
        if (width < 1 || height < 1) return ErrorValue("invalid crop window %d x %d", width, height);
        Orvik::img<unsigned short> cropped(image.numPlanes(), height, width, Orvik::ImgAlignment(64, 16, 0, 8, 1),
                                           allocator);
        ErrorValue err = copyWindow(image, cropped, x0, y0, width, height);
        if (err.isError()) return err;
        // Done last, so a failed allocation or copy leaves the caller's image as it was.
        image.map(cropped);
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

void blackenOutsideBox(Orvik::img<unsigned short>& image, int x0, int y0, int width, int height)
{
    const int W = image.width();
    const int H = image.height();
    const long long boxLeft = std::min<long long>(std::max(x0, 0), W);
    // Keeps boxLeft <= boxRight <= W, so both fills stay within the row. With W = 100, x0 = 90 and
    // width 20 the box is [90, 100); a negative width makes it empty and blackens the row.
    const long long boxRight = std::min<long long>(std::max<long long>(static_cast<long long>(x0) + width, boxLeft), W);
    for (int p = 0; p < image.numPlanes(); ++p) {
        for (int r = 0; r < H; ++r) {
            unsigned short* d = image[p].row(r);
            if (r < y0 || static_cast<long long>(r) >= static_cast<long long>(y0) + height) {
                std::fill(d, d + W, 0);
                continue;
            }
            std::fill(d, d + boxLeft, 0);
            std::fill(d + boxRight, d + W, 0);
        }
    }
}

}  // namespace DownScaleFraming
