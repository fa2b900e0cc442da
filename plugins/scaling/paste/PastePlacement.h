#pragma once
// Where a placed image of h x w lands in a destination of H x W when its first row and column go
// to row y and column x (either may be negative): the part of the destination it covers and the part
// of the placed image that covers it, of equal size. Both are the empty area (four zeros) when the
// two do not meet or either image is empty.

#include "imagelib/AOI.h"
#include "imagelib/Img.h"

namespace paste {

struct Placement {
    Orvik::AOI source;       // in the placed image
    Orvik::AOI destination;  // in the destination
    bool empty() const { return destination.rows < 1 || destination.cols < 1; }
};

Placement place(int H, int W, int h, int w, int x, int y);

// Copies the source area of every plane of in onto the destination area of the same plane of out.
// Empty placements copy nothing. Throws ErrorValue when a plane of either image does not hold its
// area (planes of other sizes than plane 0).
void copyPlaced(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const Placement& placement);

// Blends src's source area into dst's destination area: v = s * blend + d * (1 - blend) in double,
// stored as 0 below 0, 65535 from 65535.5 on, else v + 0.5 truncated. Throws ErrorValue when a plane
// does not hold its area.
void blendPlaced(const Orvik::matrix<unsigned short>& src, Orvik::matrix<unsigned short>& dst,
                 const Placement& placement, double blend);

}  // namespace paste
