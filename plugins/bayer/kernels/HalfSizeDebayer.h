#pragma once
// Debayers that turn each 2 x 2 quad of the mosaic into colour without looking at other quads.
// Output pixel (y, x) of a half-size kernel comes from the quad of input rows 2y, 2y + 1 and columns
// 2x, 2x + 1: Gr (2y, 2x), R (2y, 2x + 1), B (2y + 1, 2x), Gb (2y + 1, 2x + 1).
//
// The view kernels write out rows [0, out.rows()) from input rows [0, 2 * out.rows()); a stripe of output
// rows [s, s + n) is the call with out.sliceRows(s, n) and in.sliceRows(2s, 2n). They assume the sizes
// the image-level operations check.

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {

// Per-call constants of the gain kernel, in single precision: each colour is scaled about the data
// offset and rounded, (v - o) * g + o + 0.5, with the two greens averaged.
struct BilinearConstants {
    float gR, gG, gB; // gains
    float aR, aG, aB; // (1 - g) * o + 0.5
    float hG;         // gG / 2
    static BilinearConstants make(const double gains[3], int dataOffset);
};

void debayerBilinear(const RgbViews& out, const ConstPlaneView& in, const BilinearConstants& k);
void debayerHalfSize(const RgbViews& out, const ConstPlaneView& in);

// How the half-size green of DebayerSeparate is made, decided once per call from weight and flag.
struct SeparateGreen {
    enum Mode { Average, TakeGr, TakeGb, Weighted, AlternateGrFirst, AlternateGbFirst };
    Mode mode = Average;
    int wi = 0; // weight * 8192 for Weighted
    // Error value for a weight the flag does not allow; the message is the caller's.
    static ErrorValue choose(double weight, bool alternating, SeparateGreen& result);
};

// firstRowParity: parity of out's first row within the frame, so that the alternating modes keep their
// pattern whatever row a stripe starts on. Every output row is written, an odd last row included.
void debayerSeparate(const RgbViews& out, const ConstPlaneView& in, const SeparateGreen& green, int firstRowParity);

// Full-size output: each quad's red, Gr and blue painted into all four of its pixels. An odd last row or
// column repeats the last whole quad beside it; an image without a whole quad is set to 0.
void debayerVerySimple(const RgbViews& out, const ConstPlaneView& in);

// Image-level operations: size and plane checks, then the view kernel over the whole output. Failures
// are returned and leave the output untouched.
ErrorValue debayerBilinear(Image16& out, const Image16& in, const double gains[3], int dataOffset);
ErrorValue debayerHalfSize(Image16& out, const Image16& in);
ErrorValue debayerSeparate(Image16& out, const Image16& in, double weight, bool alternating);
ErrorValue debayerVerySimple(Image16& out, const Image16& in);

} // namespace BayerKernels
