#pragma once

#include "imagelib/Img.h"

namespace colour {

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
