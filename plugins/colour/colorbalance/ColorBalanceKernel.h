#pragma once

#include "imagelib/Img.h"

namespace colour {

// Throws an ErrorValue when one of planes 1 .. planes - 1 of in has fewer rows or columns than
// plane 0: the colour kernels walk every plane they read over plane 0's size.
void checkColourPlaneSizes(const Orvik::img<unsigned short>& in, int planes);

// Rows [firstRow, endRow) of one plane, columns 0 .. width - 1, scaled about the black level:
// out = (s - offset) * gain + offset + 0.5 in double, truncated toward zero and limited to
// 0 ... 65535. dst may share src's memory.
void scaleRowsAboutOffset(const Orvik::matrix<unsigned short>& src, Orvik::matrix<unsigned short>& dst, int firstRow,
                          int endRow, int width, double gain, int offset);

// Planes 0 .. min(planes, 3) - 1, rows [firstRow, endRow) of plane 0's size: plane p scaled by
// gains[p] (red, green, blue) about the black level as above.
void applyChannelGains(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const double gains[3],
                       int offset, int firstRow, int endRow);

} // namespace colour
