#pragma once
// Full-size in-place debayer steps on planes that each start out holding the same mosaic.
//
// A debayer is a green step, which completes plane 1 (writing colour sites only, so the green sites it
// reads are still the mosaic), then the red/blue step, which completes planes 0 and 2 from the finished
// green plane with a rule that interpolates one colour from two same-colour neighbours. Samples at their
// own sites are never written. The first and last two rows and columns follow border rules, so a stripe
// processed alone needs 4 rows of context above and below to match an undivided run.
//
// All steps need at least 2 rows and 2 columns (the callers check); sizes are meant to be even.

#include <cstdint>
#include <cstring>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {

// Error value for an image the full-size steps cannot work on (fewer than 2 rows or columns), else none.
ErrorValue checkFullSize(int rows, int cols);

// Fills the colour sites of row y of the green plane from their left and right neighbours; the last
// (red rows) or first (blue rows) colour site copies its one green neighbour.
void fillGreenRow(const PlaneView& g, int y);
// fillGreenRow on rows 0, 1, H-2, H-1, then the colour sites of columns 0/1 and W-2/W-1 of every other
// row from the greens above and below.
void fillGreenBorder(const PlaneView& g);

// Green steps. threshold: below it (K30: |Hg - Vg|; NearestRel: both gradient sums) the four
// neighbours are averaged, otherwise the pair along the smoother direction.
void interpolateGreenK30(const PlaneView& g, int threshold);
// c: the mosaic the second differences of the centre's own colour are read from (plane 0).
void interpolateGreenNearestRel(const ConstPlaneView& c, const PlaneView& g, int threshold);
// The same for 12-bit samples: a horizontal or vertical pair mean is limited to 0..4095.
void interpolateGreen12Bit(const ConstPlaneView& c, const PlaneView& g, int threshold);
// The same choice, with the second differences read from the green plane itself as the pass leaves it,
// and the horizontal green differences kept in a three-row buffer. Throws ErrorValue when the buffer
// cannot be allocated.
void interpolateGreenNearestRelFast(const PlaneView& g, int threshold);

// Rules of the red/blue step: cA, cB the two same-colour neighbours, gA, gB their greens, g the
// centre's green.
struct K30Rule {
    // The colour mean corrected by the green difference, damped towards high green levels.
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        const int gM = (gA + gB + 1) >> 1;
        const int cS = cA + cB;
        const int64_t d = g - gM;
        // 196608 = 3 * 65536; the product needs 64 bits; >> 37 floors (arithmetic shift).
        const int64_t t = (d * (196608 - gA - gB) * cS) >> 37;
        return clampSample(t + ((cS + 1) >> 1));
    }
};

struct NearestRelRule {
    // The ratio taken from the neighbour whose green is nearer the centre's (a tie takes the second).
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        const int dA = gA > g ? gA - g : g - gA;
        const int dB = gB > g ? gB - g : g - gB;
        const int64_t e = dA < dB ? (static_cast<int64_t>(g + 1) * cA) / (gA + 1)
                                  : (static_cast<int64_t>(g + 1) * cB) / (gB + 1);
        const int cS = cA + cB;
        const int64_t v = ((cS >> 1) + e) >> 1;
        return static_cast<uint16_t>(v > 65535 ? 65535 : v);
    }
};

// The NearestRel rule for 12-bit samples: results limited to 0..4095. The product is taken in 64 bits,
// so samples beyond 12 bits give a defined (clamped) result instead of an overflow.
struct NearestRel12BitRule {
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        const int dA = gA > g ? gA - g : g - gA;
        const int dB = gB > g ? gB - g : g - gB;
        const int64_t e = dA < dB ? (static_cast<int64_t>(g + 1) * cA) / (gA + 1)
                                  : (static_cast<int64_t>(g + 1) * cB) / (gB + 1);
        const int cS = cA + cB;
        return clamp12(((cS >> 1) + e) >> 1);
    }
};

// The red/blue step: horizontal pass (red on red rows, blue on blue rows), blue row 0 copied from row 1,
// vertical pass (red on blue rows, blue on red rows), red row H-1 copied from row H-2.
template <typename Rule>
void interpolateRedBlue(const PlaneView& r, const ConstPlaneView& g, const PlaneView& b, Rule rule) {
    const int H = r.rows, W = r.cols;
    for (int y = 0; y < H; ++y) {
        const uint16_t* gy = g.row(y);
        if ((y & 1) == 0) {
            uint16_t* ry = r.row(y);
            for (int x = 2; x < W - 1; x += 2)
                ry[x] = rule(ry[x - 1], ry[x + 1], gy[x - 1], gy[x + 1], gy[x]);
            ry[0] = ry[1];
        } else {
            uint16_t* by = b.row(y);
            for (int x = 1; x < W - 1; x += 2)
                by[x] = rule(by[x - 1], by[x + 1], gy[x - 1], gy[x + 1], gy[x]);
            by[W - 1] = by[W - 2];
        }
    }
    std::memmove(b.row(0), b.row(1), sizeof(uint16_t) * static_cast<size_t>(W));
    for (int y = 1; y <= H - 2; ++y) {
        const PlaneView& p = (y & 1) ? r : b;
        const uint16_t* above = p.row(y - 1);
        const uint16_t* below = p.row(y + 1);
        uint16_t* out = p.row(y);
        const uint16_t* gA = g.row(y - 1);
        const uint16_t* gB = g.row(y + 1);
        const uint16_t* g0 = g.row(y);
        for (int x = 0; x < W; ++x)
            out[x] = rule(above[x], below[x], gA[x], gB[x], g0[x]);
    }
    std::memmove(r.row(H - 1), r.row(H - 2), sizeof(uint16_t) * static_cast<size_t>(W));
}

// Whole debayers on views of the three planes (each holding the mosaic on entry). They assume a size
// that checkFullSize accepts.
void debayerK30(const RgbViews& planes, int threshold);
void debayerNearestRel(const RgbViews& planes, int threshold);
void debayerNearestRelFast(const RgbViews& planes, int threshold);

// Planes 1 and 2 become copies of plane 0. Returns "CopyBayerToRGB failed" in front of the cause.
ErrorValue copyBayerToRgb(Image16& image);
// out: 3 planes of (H + 8) x (W + 8) with the default alignment; plane 0 the mosaic of bayer's plane 0
// inside a 4-pixel border mirrored about the first and last row and column (which keeps the phase).
// Needs at least 5 rows and 5 columns. Returns "ExpandBorder4Pixel failed" in front of the cause.
ErrorValue expandBorder4Pixel(const Image16& bayer, Image16& out, const Vexa::Memory::MemAllocator& allocator);

} // namespace BayerKernels
