#pragma once
// The NearestRel debayer for 12-bit samples (0..4095), in place on an image whose three planes each hold
// the mosaic: plane 0 becomes red, plane 1 green, plane 2 blue. It differs from the 16-bit NearestRel
// only in limiting the directional greens and the red/blue results to 4095.

#include "foundation/ErrorValue.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

// Green step, then red/blue step. Fails, touching nothing, on an image below 2 x 2; throws the
// ErrorValue "color <n> does not exist" for an image with too few planes (after the green step when
// only plane 2 is missing).
ErrorValue DebayerNearestRel12BitOrig(BayerKernels::Image16& image, int threshold);

// Fills the colour sites of one row of plane 1 from their left and right greens.
void FillGreenRow12Bit(BayerKernels::Image16& image, int row);
// Rows 0, 1, H-2, H-1 and the side columns of plane 1.
void FillGreenBorder12Bit(BayerKernels::Image16& image);
// Completes plane 1; the second differences come from plane 0.
void InterpolateGreen12Bit(BayerKernels::Image16& image, int threshold);
// Completes planes 0 and 2 from the finished plane 1.
void InterpolateRedBlue12Bit(BayerKernels::Image16& image);
