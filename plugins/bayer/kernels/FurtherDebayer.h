#pragma once
// Further in-place debayers of the kernel interface: a 12-bit NearestRel with green crosstalk correction
// and red/blue sharpening, a debayer steered by the colour samples' own second differences, and the
// sparse "filter pattern" image. Same plane roles and mosaic phase as the full-size debayers.

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {

// Factor of the green crosstalk correction: row = class of the local red-minus-blue difference
// (steps of 128), column = class of the green imbalance Gr - Gb (steps of 32). 0 outside the table.
double crosstalkFactor(int row, int column);

// Corrects both greens of every inner quad by their imbalance and the local red-minus-blue difference;
// results limited to 0..4095. Reads the mosaic from plane 0, Gr from plane 1 and Gb from plane 2 (both
// still the mosaic), writes plane 1.
void correctGreenCrosstalk(const RgbViews& planes);
// Adds a cored, compressed green high-pass to red and blue of every inner pixel (0..4095), and limits
// the green there to 4095.
void sharpenRedBlue12Bit(const RgbViews& planes);
// Green step choosing by the colour's second differences alone (plane 0 holds the mosaic).
void interpolateGreenLaplacian(const RgbViews& planes, int threshold);

// Colour difference rule: the colour mean minus half the green curvature, clamped to 0..65535.
struct DifferenceRule {
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        return clampSample(static_cast<int64_t>((cA + cB) / 2) - (gA + gB - 2 * g) / 2);
    }
};

// Image-level operations (sizes below 2 x 2 fail and leave the image untouched; too few planes throw).
ErrorValue debayerSharpened12Bit(Image16& image, int threshold, bool crosstalkCorrection);
ErrorValue debayerLaplacian(Image16& image, int threshold);
// Every pixel keeps only its own filter colour; the other two planes become 0 there.
ErrorValue clearUnsampledColors(Image16& image);

} // namespace BayerKernels
